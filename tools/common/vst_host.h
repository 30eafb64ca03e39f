#pragma once
// The VST 2 host of the tools and the tests: loads an effect library and
// drives an effect instance through its record and dispatcher only, as a
// DAW does. Nothing here knows which effect it hosts. tonmark-render and
// tonmark-probe are built on it, and so is the tests' host
// (tests/support/vst_host.h).

#include <memory>
#include <string>
#include <vector>

#include "vst/aeffect.h"

namespace vsthost {

class PluginInstance;

// One loaded effect library. Instances created from it must be destroyed
// before the library.
class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // Loads the library and finds its entry point ("VSTPluginMain", else
  // "main"). False with a message when either fails.
  bool load(const std::string& path, std::string& error);
  // Only loads the library (path as given); false with the system's reason.
  bool open(const std::string& path, std::string& reason);
  void close();
  bool loaded() const { return library_ != nullptr; }
  // An export of the loaded library, or null.
  void* symbol(const char* name) const;

  // Calls the entry point with this host's callback, checks the record it
  // returns and opens the effect (effOpen). Null with a message on failure.
  std::unique_ptr<PluginInstance> createInstance(std::string& error) const;

  const std::string& path() const { return path_; }

 private:
  using EntryPoint = AEffect*(VSTCALLBACK*)(audioMasterCallback);
  void* library_ = nullptr;
  EntryPoint entry_ = nullptr;
  std::string path_;
};

// One open effect. Destroying it switches the effect off if it is on and
// closes it (effClose), which deletes the effect.
class PluginInstance {
 public:
  explicit PluginInstance(AEffect* effect);
  ~PluginInstance();
  PluginInstance(const PluginInstance&) = delete;
  PluginInstance& operator=(const PluginInstance&) = delete;

  AEffect* effect() const { return effect_; }
  int numInputs() const { return effect_->numInputs; }
  int numOutputs() const { return effect_->numOutputs; }
  int numParams() const { return effect_->numParams; }
  int numPrograms() const { return effect_->numPrograms; }
  uint32_t uniqueId() const { return static_cast<uint32_t>(effect_->uniqueID); }
  bool programsAreChunks() const { return (effect_->flags & effFlagsProgramChunks) != 0; }
  VstInt32 flags() const { return effect_->flags; }
  VstInt32 version() const { return effect_->version; }
  int vstVersion();
  int category();

  std::string effectName();
  std::string productString();
  std::string vendorString();
  int vendorVersion();

  std::string parameterName(int index);
  std::string parameterDisplay(int index);
  std::string parameterLabel(int index);
  float parameter(int index);
  void setParameter(int index, float value);

  int program();
  void setProgram(int program);
  std::string programName();
  void setProgramName(const std::string& name);
  // The name of any program; falls back to switching programs for effects
  // that do not answer effGetProgramNameIndexed.
  std::string programNameIndexed(int program);

  // A program (isPreset) or bank chunk for effects that keep chunks.
  void setChunk(const std::vector<uint8_t>& chunk, bool isPreset);

  // The state changes a host makes before and after processing.
  void setSampleRate(float rate);
  void setBlockSize(int frames);
  void resume();   // switch on
  void suspend();  // switch off
  bool isOn() const { return on_; }
  float sampleRate() const { return sampleRate_; }
  int blockSize() const { return blockSize_; }

  // One block; the outputs are overwritten. Effects without replacing
  // processing get cleared outputs and their accumulating call.
  void process(float** inputs, float** outputs, int frames);

 private:
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  std::string text(VstInt32 opcode, VstInt32 index);

  AEffect* effect_;
  bool on_ = false;
  float sampleRate_ = 44100.0f;
  int blockSize_ = 512;
};

// The callback this host gives every effect (it names itself
// "tonmark-render"). Exposed for tests that create an effect in-process and
// want the same host answers.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt);

// The interface version this host announces.
constexpr VstIntPtr kHostVstVersion = 2400;

}  // namespace vsthost
