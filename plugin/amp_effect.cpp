#include "plugin/amp_effect.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "plugin/parameters.h"

namespace {

constexpr const char* kEffectName = "Velkora Tonmark";
constexpr const char* kVendorName = "Velkora";

// A NUL-terminated copy of at most size - 1 bytes, also from a name that
// arrived in a chunk without its terminator. A cut never splits a UTF-8
// sequence.
void copyName(char* to, const char* from, size_t size = ProgramRecord::kNameSize) {
  size_t n = 0;
  while (n < ProgramRecord::kNameSize - 1 && n < size - 1 && from[n] != 0) ++n;
  if (n < ProgramRecord::kNameSize - 1 && from[n] != 0) {
    while (n > 0 && (static_cast<unsigned char>(from[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(to, from, n);
  to[n] = 0;
}

uint32_t bitsOf(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

}  // namespace

AmpEffect::AmpEffect(audioMasterCallback audioMaster, EditorFactory editorFactory, platform::PluginPlaces places)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams), places_(std::move(places)) {
  for (std::atomic<float>& v : storedValues_) v.store(0.0f, std::memory_order_relaxed);
  std::memset(programs, 0, sizeof programs);
  std::memset(chunk_, 0, sizeof chunk_);
  setNumInputs(2);
  setNumOutputs(2);
  setUniqueID(kUniqueId);
  canMono(true);
  canProcessReplacing(true);
  programsAreChunks(true);
  loadDefaultBank();
  setProgram(0);
  // Ready to play before the host's first setSampleRate and resume: the
  // chain starts at 44100 Hz, and this resume sets its glides and room
  // straight to program 0, as the host's resume would.
  resumeChain();
  // Last, so the changes above notify no editor. Without one the
  // has-editor flag stays clear.
  setEditor(editorFactory.make(this));
}

AmpEffect::~AmpEffect() = default;

void AmpEffect::setParameter(VstInt32 index, float value) {
  if (index < 0 || index >= kNumParams) return;
  slot(currentProgram().load(std::memory_order_relaxed), index).store(value, std::memory_order_relaxed);
  std::atomic<float>& stored = storedValues_[index];
  stored.store(value);
  // Another thread may change the same parameter at the same moment: the
  // chain is given the stored value until it no longer changes under us, so
  // whoever stores last also leaves the chain with that value.
  float applied = value;
  for (;;) {
    chain_.setParameter(index, applied);
    const float now = stored.load();
    if (bitsOf(now) == bitsOf(applied)) break;
    applied = now;
  }
  if (editor != nullptr) editor->setParameter(index, value);
}

float AmpEffect::getParameter(VstInt32 index) {
  if (index < 0 || index >= kNumParams) return 0.0f;
  return storedValues_[index].load(std::memory_order_relaxed);
}

void AmpEffect::resumeChain() {
  float values[kNumParams];
  for (VstInt32 i = 0; i < kNumParams; ++i) values[i] = storedValues_[i].load(std::memory_order_relaxed);
  chain_.resume(values);
}

void AmpEffect::getParameterName(VstInt32 index, char* text) {
  if (const char* name = plugin::parameterName(index)) std::strcpy(text, name);
}

void AmpEffect::getParameterLabel(VstInt32 index, char* label) {
  std::strcpy(label, plugin::parameterLabel(index));
}

void AmpEffect::getParameterDisplay(VstInt32 index, char* text) {
  if (index < 0 || index >= kNumParams) return;
  plugin::formatParameterDisplay(index, storedValues_[index].load(std::memory_order_relaxed), text);
}

VstInt32 AmpEffect::getProgram() { return currentProgram().load(std::memory_order_relaxed); }

void AmpEffect::setProgram(VstInt32 program) {
  // No record outside the sixteen is ever touched, whoever asks.
  if (program < 0 || program >= kNumPrograms) return;
  currentProgram().store(program, std::memory_order_relaxed);
  for (VstInt32 i = 0; i < kNumParams; ++i) {
    // Another thread has chosen another program meanwhile and applies its
    // values: going on would store this program's values in that one.
    if (currentProgram().load(std::memory_order_relaxed) != program) return;
    setParameter(i, slot(program, i).load(std::memory_order_relaxed));
  }
}

void AmpEffect::setProgramName(char* name) { copyName(programs[getProgram()].name, name); }

void AmpEffect::getProgramName(char* name) { copyName(name, programs[getProgram()].name, kVstMaxProgNameLen); }

bool AmpEffect::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  (void)category;
  if (index < 0 || index >= kNumPrograms) return false;
  copyName(text, programs[index].name, kVstMaxProgNameLen);
  return true;
}

VstInt32 AmpEffect::getChunk(void** data, bool isPreset) {
  auto copyRecord = [this](VstInt32 program, ProgramRecord& to) {
    std::memcpy(to.name, programs[program].name, sizeof to.name);
    for (VstInt32 i = 0; i < ProgramRecord::kNumSlots; ++i) to.values[i] = slot(program, i).load(std::memory_order_relaxed);
  };
  if (isPreset) {
    const VstInt32 program = getProgram();
    copyRecord(program, chunk_[program]);
    *data = &chunk_[program];
    return kProgramChunkSize;
  }
  for (VstInt32 p = 0; p < kNumPrograms; ++p) copyRecord(p, chunk_[p]);
  *data = chunk_;
  return kBankChunkSize;
}

VstInt32 AmpEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  // The value slots are copied word by word as the other threads read them.
  auto copyRecord = [this](VstInt32 program, const unsigned char* from) {
    ProgramRecord& to = programs[program];
    std::memmove(to.name, from, sizeof to.name);  // from may be this record
    for (VstInt32 i = 0; i < ProgramRecord::kNumSlots; ++i) {
      float v;
      std::memcpy(&v, from + offsetof(ProgramRecord, values) + sizeof(float) * i, sizeof v);
      slot(program, i).store(v, std::memory_order_relaxed);
    }
  };
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (bytes != nullptr) {
    if (isPreset && byteSize == kProgramChunkSize) {
      copyRecord(getProgram(), bytes);
    } else if (!isPreset && byteSize == kBankChunkSize) {
      for (VstInt32 p = 0; p < kNumPrograms; ++p) copyRecord(p, bytes + kProgramChunkSize * p);
    }
  }
  setProgram(getProgram());
  return 1;
}

void AmpEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  chain_.process(inputs, outputs, sampleFrames, true);
}

void AmpEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  chain_.process(inputs, outputs, sampleFrames, false);
}

void AmpEffect::setSampleRate(float newSampleRate) {
  AudioEffectX::setSampleRate(newSampleRate);
  chain_.setSampleRate(newSampleRate);
}

void AmpEffect::resume() {
  resumeChain();
  setProgram(getProgram());
}

bool AmpEffect::getEffectName(char* name) {
  std::strcpy(name, kEffectName);
  return true;
}

bool AmpEffect::getProductString(char* text) {
  std::strcpy(text, kEffectName);
  return true;
}

bool AmpEffect::getVendorString(char* text) {
  std::strcpy(text, kVendorName);
  return true;
}

VstInt32 AmpEffect::getVendorVersion() { return 1000; }

VstInt32 AmpEffect::getPlugCategory() { return kPlugCategEffect; }
