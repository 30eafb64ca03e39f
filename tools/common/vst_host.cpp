/*
 * Loads an effect library, creates effects through its entry point and drives them through the
 * AEffect record. Control also runs backwards: an effect calls hostCallback, which finds its
 * PluginInstance through the record's user field and answers from the rate and block size stored
 * there. That field is therefore set before effOpen and cleared before effClose. An instance calls
 * code inside the library, so the library has to stay loaded until the instance is gone.
 */
#include "tools/common/vst_host.h"

#include <cstring>

#include "platform/dynamic_library.h"

namespace vsthost {

namespace {

// Effects write names into buffers the interface promises to be small, and
// some write more than promised: every buffer handed out is this large.
constexpr std::size_t kTextBuffer = 512;

// Longer text is cut to capacity - 1 characters, and the last byte is set because strncpy adds no
// terminator when it cuts.
void copyText(void* ptr, const char* text, std::size_t capacity) {
  if (ptr == nullptr || capacity == 0) return;
  std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
  static_cast<char*>(ptr)[capacity - 1] = '\0';
}

}  // namespace

// The user field must be null or point to a PluginInstance, since the cast is unchecked. With no
// instance, as when the effect passes a null record from its entry point, the rate and block size
// fall back to 44100 and 512, the same defaults a new instance has.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                   void* ptr, float opt) {
  (void)index;
  (void)value;
  (void)opt;
  // The host's own record of the effect, once the instance is set up.
  const PluginInstance* instance =
      effect != nullptr ? static_cast<const PluginInstance*>(effect->user) : nullptr;
  switch (opcode) {
    case audioMasterVersion: return kHostVstVersion;
    case audioMasterCurrentId: return effect != nullptr ? effect->uniqueID : 0;
    case audioMasterGetSampleRate:
      return instance != nullptr ? static_cast<VstIntPtr>(instance->sampleRate()) : 44100;
    case audioMasterGetBlockSize: return instance != nullptr ? instance->blockSize() : 512;
    case audioMasterGetVendorString: copyText(ptr, "Tonmark", kVstMaxVendorStrLen); return 1;
    case audioMasterGetProductString: copyText(ptr, "tonmark-render", kVstMaxProductStrLen); return 1;
    case audioMasterGetVendorVersion: return 1000;
    case audioMasterGetLanguage: return 1;  // English
    default: return 0;  // automation, idle, time info, canDo: nothing to answer offline
  }
}

PluginLibrary::~PluginLibrary() { close(); }

// Closes the previous library first. The entry point stays null, so createInstance refuses to work
// after open alone; load is what sets it.
bool PluginLibrary::open(const std::string& path, std::string& reason) {
  close();
  path_ = path;
  library_ = platform::loadLibrary(path, &reason);
  return library_ != nullptr;
}

void PluginLibrary::close() {
  platform::freeLibrary(library_);
  library_ = nullptr;
  // The address lies inside the library just released. Clearing it makes createInstance report an
  // error instead of calling it.
  entry_ = nullptr;
}

void* PluginLibrary::symbol(const char* name) const { return platform::librarySymbol(library_, name); }

bool PluginLibrary::load(const std::string& path, std::string& error) {
  std::string reason;
  // A bare file name means the file in the current folder, not a search of
  // the system's library path.
  const std::string file = path.find_first_of("/\\") == std::string::npos ? "./" + path : path;
  const bool opened = open(file, reason);
  // open stored the path with "./" in front; this restores the caller's spelling for path() and
  // for later messages.
  path_ = path;
  if (!opened) {
    error = "cannot load the plug-in '" + path + "': " + reason;
    return false;
  }
  void* entry = symbol("VSTPluginMain");
  // "main" is the older name of the entry point and is tried only when the first is not exported.
  if (entry == nullptr) entry = symbol("main");
  if (entry == nullptr) {
    error = "'" + path + "' is not a VST 2 plug-in: it exports neither VSTPluginMain nor main";
    close();
    return false;
  }
  entry_ = reinterpret_cast<EntryPoint>(entry);
  return true;
}

std::unique_ptr<PluginInstance> PluginLibrary::createInstance(std::string& error) const {
  if (entry_ == nullptr) {
    error = "no plug-in loaded";
    return nullptr;
  }
  AEffect* effect = entry_(&hostCallback);
  if (effect == nullptr) {
    error = "the plug-in '" + path_ + "' did not create an effect";
    return nullptr;
  }
  // Nothing is sent to the effect here: without the right magic number and a dispatcher there is
  // no usable way to call effClose.
  if (effect->magic != kEffectMagic || effect->dispatcher == nullptr) {
    error = "the plug-in '" + path_ + "' returned something that is not a VST 2 effect";
    return nullptr;
  }
  // Later code uses these counts as loop limits, so negative or absurd ones are refused. No
  // PluginInstance exists yet to close the effect, so this branch and the next send effClose
  // themselves.
  if (effect->numInputs < 0 || effect->numOutputs < 0 || effect->numParams < 0 ||
      effect->numPrograms < 0 || effect->numInputs > 64 || effect->numOutputs > 64) {
    error = "the plug-in '" + path_ + "' announces impossible channel, parameter or program counts";
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return nullptr;
  }
  // process relies on this check: at least one of the two functions is there.
  if (effect->processReplacing == nullptr && effect->process == nullptr) {
    error = "the plug-in '" + path_ + "' has no processing function";
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return nullptr;
  }
  // From here on the instance is responsible for closing the effect.
  return std::make_unique<PluginInstance>(effect);
}

PluginInstance::PluginInstance(AEffect* effect) : effect_(effect) {
  // Set before effOpen, because the effect may call the host while it opens and should then get
  // this instance's answers.
  effect_->user = this;
  dispatch(effOpen);
}

PluginInstance::~PluginInstance() {
  if (on_) suspend();
  // Cleared before effClose, so a callback made while closing gets the defaults and does not reach
  // a half-destroyed instance.
  effect_->user = nullptr;
  dispatch(effClose);
}

VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginInstance::text(VstInt32 opcode, VstInt32 index) {
  // Zeroed first, so an effect that writes nothing gives an empty string. The last byte is set
  // again after the call in case the effect filled the whole buffer.
  char buffer[kTextBuffer] = {};
  dispatch(opcode, index, 0, buffer);
  buffer[kTextBuffer - 1] = '\0';
  return buffer;
}

std::string PluginInstance::effectName() { return text(effGetEffectName, 0); }
std::string PluginInstance::productString() { return text(effGetProductString, 0); }
std::string PluginInstance::vendorString() { return text(effGetVendorString, 0); }
int PluginInstance::vendorVersion() { return static_cast<int>(dispatch(effGetVendorVersion)); }
int PluginInstance::vstVersion() { return static_cast<int>(dispatch(effGetVstVersion)); }
int PluginInstance::category() { return static_cast<int>(dispatch(effGetPlugCategory)); }

std::string PluginInstance::parameterName(int index) { return text(effGetParamName, index); }
std::string PluginInstance::parameterDisplay(int index) { return text(effGetParamDisplay, index); }
std::string PluginInstance::parameterLabel(int index) { return text(effGetParamLabel, index); }
float PluginInstance::parameter(int index) { return effect_->getParameter(effect_, index); }
void PluginInstance::setParameter(int index, float value) { effect_->setParameter(effect_, index, value); }

int PluginInstance::program() { return static_cast<int>(dispatch(effGetProgram)); }
void PluginInstance::setProgram(int program) { dispatch(effSetProgram, 0, program); }
std::string PluginInstance::programName() { return text(effGetProgramName, 0); }

void PluginInstance::setProgramName(const std::string& name) {
  // Hosts keep program names within the promised length.
  char buffer[kVstMaxProgNameLen + 1] = {};
  // The buffer has one byte more than is copied, so it stays terminated even when a long name is
  // cut.
  std::strncpy(buffer, name.c_str(), kVstMaxProgNameLen);
  dispatch(effSetProgramName, 0, 0, buffer);
}

std::string PluginInstance::programNameIndexed(int program) {
  char buffer[kTextBuffer] = {};
  // Zero means the effect did not answer the opcode.
  if (dispatch(effGetProgramNameIndexed, program, 0, buffer) != 0) {
    buffer[kTextBuffer - 1] = '\0';
    return buffer;
  }
  // The fallback really switches the effect to the other program and back, so the order matters:
  // the current number must be read before the first switch.
  const int current = this->program();
  setProgram(program);
  std::string name = programName();
  setProgram(current);
  return name;
}

void PluginInstance::setChunk(const std::vector<uint8_t>& chunk, bool isPreset) {
  // The effect may keep the pointer only for the call; a copy it can write
  // to, since the interface passes it as non-const.
  std::vector<uint8_t> copy = chunk;
  // The index tells a single program (1) from a bank (0). The copy lives until the call returns,
  // and an empty chunk is passed as null with size 0.
  dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
           copy.empty() ? nullptr : copy.data());
}

void PluginInstance::setSampleRate(float rate) {
  // Stored before the call, so an effect that asks the host for the rate while handling it gets
  // the new one. setBlockSize keeps the same order.
  sampleRate_ = rate;
  dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginInstance::setBlockSize(int frames) {
  blockSize_ = frames;
  dispatch(effSetBlockSize, 0, frames);
}

void PluginInstance::resume() {
  dispatch(effMainsChanged, 0, 1);
  // Remembered so that the destructor switches the effect off before closing it.
  on_ = true;
}

void PluginInstance::suspend() {
  dispatch(effMainsChanged, 0, 0);
  on_ = false;
}

void PluginInstance::process(float** inputs, float** outputs, int frames) {
  // Both the function and the flag are required here. Each channel buffer must hold at least the
  // given number of frames.
  if (effect_->processReplacing != nullptr && (effect_->flags & effFlagsCanReplacing) != 0) {
    effect_->processReplacing(effect_, inputs, outputs, frames);
    return;
  }
  // The accumulating call adds to what the outputs hold, so they start at silence. On this path
  // the inputs must not share memory with the outputs, or they would be cleared before the effect
  // reads them.
  for (int c = 0; c < effect_->numOutputs; ++c) std::memset(outputs[c], 0, sizeof(float) * std::size_t(frames));
  if (effect_->process != nullptr) {
    effect_->process(effect_, inputs, outputs, frames);
  } else {
    // Reached when an effect has the replacing function without the flag and offers no
    // accumulating one.
    effect_->processReplacing(effect_, inputs, outputs, frames);
  }
}

}  // namespace vsthost
