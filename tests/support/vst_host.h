#pragma once
// The VST 2 host of the tests: loads a built plug-in library as a host does
// (through the tools' host, tools/common/vst_host.h), calls its "main" with a
// host callback that records every call, and drives the effect only through
// the AEffect record and its dispatcher, never by linking the effect's
// classes.

#include <string>
#include <vector>

#include "tools/common/vst_host.h"
#include "vst/aeffect.h"

namespace testhost {

// What the host callback has been told, in order, and what it answers.
struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
};

struct HostState {
  VstIntPtr versionAnswer = 2400;  // the answer to audioMasterVersion
  std::vector<HostCall> calls;     // every call, the version queries included
};

// The state of the host callback below (one host per process is enough for
// tests).
HostState& hostState();

// Records the call in hostState() and answers the version query with
// hostState().versionAnswer, everything else with 0.
VstIntPtr VSTCALLBACK recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void* ptr, float opt);

// The file name of the plug-in module inside a plug-in folder
// ("Tonmark.so", "Tonmark.dll"), joined to folder.
std::string pluginFileIn(const std::string& folder);

// One loaded plug-in library (the tools' host's, which also gives loaded()
// and symbol()); unloaded by the destructor.
class PluginLibrary : public vsthost::PluginLibrary {
 public:
  // Loads the library as named; false with the system's reason in error().
  bool load(const std::string& path);
  void unload() { close(); }
  const std::string& error() const { return error_; }

  // Calls the exported "main" with the host callback; null when the library
  // or the export is missing, or when main gives null.
  AEffect* callMain(audioMasterCallback host = recordingHost) const;

 private:
  std::string error_;
};

// One effect instance, driven through its AEffect record; closed (and so
// deleted by the plug-in) by the destructor unless close() ran.
class Effect {
 public:
  explicit Effect(AEffect* effect) : effect_(effect) {}
  ~Effect() { close(); }
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  AEffect* record() const { return effect_; }
  explicit operator bool() const { return effect_ != nullptr; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const;
  void close();

  // A text query (names, labels, displays, strings) into a buffer prefilled
  // with a marker, so an untouched buffer reads as kUntouched.
  static constexpr const char* kUntouched = "<untouched>";
  std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) const;

  void setParameter(VstInt32 index, float value) const { effect_->setParameter(effect_, index, value); }
  float getParameter(VstInt32 index) const { return effect_->getParameter(effect_, index); }
  void setProgram(VstInt32 program) const { dispatch(effSetProgram, 0, program); }
  VstInt32 program() const { return static_cast<VstInt32>(dispatch(effGetProgram)); }
  std::string programName() const { return text(effGetProgramName); }
  std::string parameterDisplay(VstInt32 index) const { return text(effGetParamDisplay, index); }

  // The chunk's bytes, copied out of the effect.
  std::vector<char> chunk(bool isPreset) const;
  VstIntPtr setChunk(const std::vector<char>& data, bool isPreset) const;

  // Switches the effect on at a sample rate and block size, as a host does
  // before the first block.
  void start(float sampleRate, VstInt32 blockSize) const;

 private:
  AEffect* effect_;
};

}  // namespace testhost
