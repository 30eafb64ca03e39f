/*
 * Loads a plug-in module, obtains an effect from its exported main and drives it through the
 * record's dispatcher. Calls the effect makes back to the host are added to one process-wide
 * state, which also holds the version answer. The library must stay loaded until its effects are
 * closed.
 */
#include "tests/support/vst_host.h"

#include <cstring>

#include "platform/dynamic_library.h"

namespace testhost {

HostState& hostState() {
  static HostState state;
  return state;
}

VstIntPtr VSTCALLBACK recordingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                    void* ptr, float opt) {
  (void)effect;
  (void)ptr;
  HostState& state = hostState();
  // Calls of all instances share this list, which grows until a test clears it.
  state.calls.push_back({opcode, index, value, opt});
  return opcode == audioMasterVersion ? state.versionAnswer : 0;
}

std::string pluginFileIn(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + "Tonmark" + platform::libraryFileSuffix();
}

bool PluginLibrary::load(const std::string& path) {
  // Keeps the reason of an earlier failure from surviving a load that succeeds.
  error_.clear();
  return open(path, error_);
}

AEffect* PluginLibrary::callMain(audioMasterCallback host) const {
  using MainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);
  void* address = symbol("main");
  if (address == nullptr) return nullptr;
  return reinterpret_cast<MainProc>(address)(host);
}

VstIntPtr Effect::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) const {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Effect::close() {
  if (effect_ == nullptr) return;
  dispatch(effClose);
  // Makes a second close, such as the destructor's, do nothing. The dispatcher must not be used
  // afterwards.
  effect_ = nullptr;
}

std::string Effect::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) const {
  char buffer[256];
  // With no zeros beyond the marker's own, a missing terminator shows: "abc" written without one
  // reads as "abctouched>".
  std::memset(buffer, 'x', sizeof buffer);
  std::strcpy(buffer, kUntouched);
  dispatch(opcode, index, value, buffer);
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

std::vector<char> Effect::chunk(bool isPreset) const {
  void* data = nullptr;
  VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
  if (data == nullptr || size <= 0) return {};
  const char* bytes = static_cast<const char*>(data);
  // The bytes belong to the effect, so they are copied before another call can change them.
  return std::vector<char>(bytes, bytes + size);
}

VstIntPtr Effect::setChunk(const std::vector<char>& data, bool isPreset) const {
  std::vector<char> copy = data;  // the host's own buffer, as a host passes it
  return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                  copy.empty() ? nullptr : copy.data());
}

void Effect::start(float sampleRate, VstInt32 blockSize) const {
  dispatch(effOpen);
  // The rate travels in opt and the block size in value; both are sent before the resume.
  dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
  dispatch(effSetBlockSize, 0, blockSize);
  dispatch(effMainsChanged, 0, 1);
}

}  // namespace testhost
