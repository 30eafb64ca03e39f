#include "plugin/amp_effect.h"

#include <cstring>

#include "plugin/editor_factory.h"
#include "plugin/parameters.h"

namespace {

constexpr const char* kEffectName = "Velkora Tonmark";
constexpr const char* kVendorName = "Velkora";

// A NUL-terminated copy of at most ProgramRecord::kNameSize - 1 characters,
// also from a name that arrived in a chunk without its terminator.
void copyName(char* to, const char* from) {
  size_t n = 0;
  while (n < ProgramRecord::kNameSize - 1 && from[n] != 0) ++n;
  std::memcpy(to, from, n);
  to[n] = 0;
}

}  // namespace

AmpEffect::AmpEffect(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  std::memset(storedValues_, 0, sizeof storedValues_);
  std::memset(programs, 0, sizeof programs);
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
  chain_.resume(storedValues_);
  // Last, so the changes above notify no editor. Without one the
  // has-editor flag stays clear.
  setEditor(createAmpEditor(this));
}

AmpEffect::~AmpEffect() = default;

void AmpEffect::setParameter(VstInt32 index, float value) {
  if (index < 0 || index >= kNumParams) return;
  programs[curProgram].values[index] = value;
  storedValues_[index] = value;
  chain_.setParameter(index, value, storedValues_);
  if (editor != nullptr) editor->setParameter(index, value);
}

float AmpEffect::getParameter(VstInt32 index) {
  if (index < 0 || index >= kNumParams) return 0.0f;
  return storedValues_[index];
}

void AmpEffect::getParameterName(VstInt32 index, char* text) {
  if (const char* name = plugin::parameterName(index)) std::strcpy(text, name);
}

void AmpEffect::getParameterLabel(VstInt32 index, char* label) {
  std::strcpy(label, plugin::parameterLabel(index));
}

void AmpEffect::getParameterDisplay(VstInt32 index, char* text) {
  if (index < 0 || index >= kNumParams) return;
  plugin::formatParameterDisplay(index, storedValues_[index], text);
}

void AmpEffect::setProgram(VstInt32 program) {
  // No record outside the sixteen is ever touched, whoever asks.
  if (program < 0 || program >= kNumPrograms) return;
  curProgram = program;
  for (VstInt32 i = 0; i < kNumParams; ++i) setParameter(i, programs[program].values[i]);
}

void AmpEffect::setProgramName(char* name) { copyName(programs[curProgram].name, name); }

void AmpEffect::getProgramName(char* name) { copyName(name, programs[curProgram].name); }

bool AmpEffect::getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
  (void)category;
  if (index < 0 || index >= kNumPrograms) return false;
  copyName(text, programs[index].name);
  return true;
}

VstInt32 AmpEffect::getChunk(void** data, bool isPreset) {
  if (isPreset) {
    *data = &programs[curProgram];
    return kProgramChunkSize;
  }
  *data = programs;
  return kBankChunkSize;
}

VstInt32 AmpEffect::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
  if (data != nullptr) {
    if (isPreset && byteSize == kProgramChunkSize) {
      std::memcpy(&programs[curProgram], data, sizeof(ProgramRecord));
    } else if (!isPreset && byteSize == kBankChunkSize) {
      std::memcpy(programs, data, sizeof programs);
    }
  }
  setProgram(curProgram);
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
  chain_.resume(storedValues_);
  setProgram(curProgram);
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
