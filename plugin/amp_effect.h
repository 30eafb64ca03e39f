#pragma once
// The effect object the host sees: eleven parameters, sixteen programs kept
// as chunks, the amplifier chain, and the default bank read at construction
// from "default.fxb" beside the plug-in library.
//
// One allocation holds everything (the chain's work buffer and tables, the
// programs), so nothing on the audio path allocates. It is large: always
// create it with new.
//
// Threads: setParameter, getParameter and setProgram may come from any
// thread at once (automation on the audio thread, the editor on the GUI
// thread). The stored values, the program slots and the current program are
// read and written as single atomic words, and after the last of several
// changes of one parameter at once the chain holds the value getParameter
// returns. Values are stored as given (getParameter and the chunks give back
// exactly what was set); the chain makes them usable for the sound.

#include <atomic>

#include "dsp/amp_chain.h"
#include "platform/plugin_places.h"
#include "plugin/editor_factory.h"
#include "plugin/program_record.h"
#include "vst/audio_effect_x.h"

class AmpEffect : public AudioEffectX {
 public:
  static constexpr VstInt32 kUniqueId = fourCharCode('a', '7', 'f', '6');
  static constexpr VstInt32 kNumPrograms = 16;
  static constexpr VstInt32 kNumParams = dsp::kNumParams;
  static constexpr VstInt32 kProgramChunkSize = static_cast<VstInt32>(sizeof(ProgramRecord));
  static constexpr VstInt32 kBankChunkSize = kProgramChunkSize * kNumPrograms;

  // editorFactory makes the editor (the module's entry passes
  // createAmpEditor); null gives an effect without one. places: the plug-in
  // folder the default bank is read from and the editor finds its skins in,
  // and the settings store (the module's entry passes its own,
  // PluginPlaces::ofThisModule(); no folder: no default bank).
  AmpEffect(audioMasterCallback audioMaster, EditorFactory editorFactory, platform::PluginPlaces places);
  ~AmpEffect() override;

  // Parameters: stored in the current program and as the current value,
  // applied to the chain at once, then shown to the editor.
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;

  // Programs and chunks. Names are kept to 31 characters; the host is given
  // at most kVstMaxProgNameLen bytes of one, terminator included.
  VstInt32 getProgram() override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;

  // Audio.
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setSampleRate(float newSampleRate) override;
  void resume() override;

  // What the effect announces.
  bool getEffectName(char* name) override;
  bool getProductString(char* text) override;
  bool getVendorString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 getPlugCategory() override;

  // Where this effect's files are; its editor is made with them.
  const platform::PluginPlaces& places() const { return places_; }

  // Reads "default.fxb" in the plug-in folder into the programs, if it
  // is there; reports a file it cannot use in a "Preset loader" message.
  void loadDefaultBank();

  // Loads a bank file's bytes as loadDefaultBank does with the file's
  // contents (the bank loader proper, open to tests and tools).
  void loadBank(const unsigned char* data, size_t size);

  // For tests and tools.
  const ProgramRecord& programRecord(VstInt32 index) const { return programs[index]; }
  dsp::AmpChain& chain() { return chain_; }

 private:
  // The chain's part of resume, from the stored values.
  void resumeChain();

  // The current program index and a program's value slot, as atomic words.
  std::atomic_ref<VstInt32> currentProgram() { return std::atomic_ref<VstInt32>(curProgram); }
  std::atomic_ref<float> slot(VstInt32 program, VstInt32 index) {
    return std::atomic_ref<float>(programs[program].values[index]);
  }

  const platform::PluginPlaces places_;
  std::atomic<float> storedValues_[kNumParams];  // by parameter index
  dsp::AmpChain chain_;
  // What getChunk hands the host: a copy of the programs made at the call,
  // so the host's reading never meets another thread's writing.
  ProgramRecord chunk_[kNumPrograms];
  ProgramRecord programs[kNumPrograms];
};
