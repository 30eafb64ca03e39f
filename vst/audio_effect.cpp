/*
 * Connects the plain AEffect record a host works with to a C++ effect object. The constructor
 * fills the record with free functions that recover the object from it and forward to virtual
 * methods, and dispatcher then turns opcodes into calls on the effect or its editor. In the other
 * direction, callHost passes the same record to the host's callback. The object lives until
 * effClose, and its editor is deleted with it.
 */
#include "vst/audio_effect.h"

#include <cstdint>
#include <cstring>

namespace {

// The host calls these through the AEffect record; each finds its effect in
// the record's object field.
AudioEffect* effectOf(AEffect* e) { return e != nullptr ? static_cast<AudioEffect*>(e->object) : nullptr; }

// The record holds plain function pointers, which cannot be virtual, so this step reaches the
// dispatcher override of the derived class. A null record or an empty object field answers 0.
VstIntPtr VSTCALLBACK dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
  AudioEffect* effect = effectOf(e);
  if (effect == nullptr) return 0;
  // effClose deletes the effect: nothing may touch it after this call.
  return effect->dispatcher(opcode, index, value, ptr, opt);
}

void VSTCALLBACK processEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (AudioEffect* effect = effectOf(e)) effect->process(inputs, outputs, sampleFrames);
}

void VSTCALLBACK processReplacingEffect(AEffect* e, float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (AudioEffect* effect = effectOf(e)) effect->processReplacing(inputs, outputs, sampleFrames);
}

void VSTCALLBACK setParameterEffect(AEffect* e, VstInt32 index, float value) {
  if (AudioEffect* effect = effectOf(e)) effect->setParameter(index, value);
}

float VSTCALLBACK getParameterEffect(AEffect* e, VstInt32 index) {
  AudioEffect* effect = effectOf(e);
  return effect != nullptr ? effect->getParameter(index) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // Zeroing comes before the assignments: fields not set below, flags among them, must start at 0,
  // because setFlag only adds or removes single bits.
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = dispatchEffect;
  cEffect.process = processEffect;
  cEffect.processReplacing = processReplacingEffect;
  cEffect.setParameter = setParameterEffect;
  cEffect.getParameter = getParameterEffect;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  // Here this is an AudioEffect pointer, the exact type effectOf casts back to. Storing a derived
  // pointer instead could shift the address under multiple inheritance.
  cEffect.object = this;
  cEffect.uniqueID = kNoUniqueId;
  cEffect.version = 1;
}

// The derived part of the effect is already gone here, so an editor destructor that calls virtual
// methods of the effect reaches only this class's versions.
AudioEffect::~AudioEffect() { delete editor; }

void AudioEffect::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
  (void)inputs;
  (void)outputs;
  (void)sampleFrames;
}

void AudioEffect::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  (void)inputs;
  (void)outputs;
  (void)sampleFrames;
}

// The effect takes the value before the host hears of it, so a host that reads the parameter back
// inside the callback finds the change already applied.
void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::setEditor(AEffEditor* newEditor) {
  // Setting the same editor again must not delete it; passing null deletes the current one and
  // clears the flag below.
  if (editor != newEditor) delete editor;
  editor = newEditor;
  setFlag(effFlagsHasEditor, editor != nullptr);
}

VstInt32 AudioEffect::getMasterVersion() {
  VstInt32 version = static_cast<VstInt32>(callHost(audioMasterVersion));
  return version;
}

VstInt32 AudioEffect::getCurrentUniqueId() { return static_cast<VstInt32>(callHost(audioMasterCurrentId)); }

void AudioEffect::masterIdle() { callHost(audioMasterIdle); }

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  if (audioMaster == nullptr) return 0;
  return audioMaster(&cEffect, opcode, index, value, ptr, opt);
}

void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state) {
    cEffect.flags |= flag;
  } else {
    cEffect.flags &= ~flag;
  }
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case effOpen:
      open();
      return 0;
    case effClose:
      close();
      // close runs first, while overrides in derived classes can still be reached. The object must
      // have come from new, and no member may be used after this line.
      delete this;
      return 1;
    case effSetProgram:
      // The range is tested at full width before the cast; with 64-bit values, 4294967296 would
      // otherwise be cut to program 0.
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram:
      return getProgram();
    case effSetProgramName:
      if (ptr != nullptr) setProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetProgramName:
      if (ptr != nullptr) getProgramName(static_cast<char*>(ptr));
      return 0;
    case effGetParamLabel:
      if (ptr != nullptr) getParameterLabel(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamDisplay:
      if (ptr != nullptr) getParameterDisplay(index, static_cast<char*>(ptr));
      return 0;
    case effGetParamName:
      if (ptr != nullptr) getParameterName(index, static_cast<char*>(ptr));
      return 0;
    case effGetVu:
      // Scales a level of 1.0 to 32767 and drops the fraction, so 0.5 gives 16383.
      return static_cast<VstIntPtr>(getVu() * 32767.0f);
    case effSetSampleRate:
      setSampleRate(opt);
      return 0;
    case effSetBlockSize:
      setBlockSize(static_cast<VstInt32>(value));
      return 0;
    case effMainsChanged:
      if (value != 0) {
        resume();
      } else {
        suspend();
      }
      return 0;
    case effEditGetRect:
      if (ptr == nullptr) return 0;
      if (editor == nullptr) {
        *static_cast<ERect**>(ptr) = nullptr;
        return 0;
      }
      return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
      return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
      if (editor != nullptr) editor->close();
      return 0;
    case effEditIdle:
      if (editor != nullptr) editor->idle();
      return 0;
    case effIdentify:
      return kEffectIdentify;
    case effGetChunk:
      if (ptr == nullptr) return 0;
      *static_cast<void**>(ptr) = nullptr;
      // An effect without chunks leaves the cleared pointer and size 0. A nonzero index asks for
      // the current program, 0 for the bank.
      return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk: {
      // A size the 32-bit interface cannot carry is passed as one no effect
      // accepts, never cut down to a smaller one.
      VstInt32 byteSize = value >= 0 && value <= INT32_MAX ? static_cast<VstInt32>(value) : -1;
      // In a 64-bit build, 4294967297 would be cut to 1 by a plain cast; here it arrives as -1, as
      // do negative sizes.
      return setChunk(ptr, byteSize, index != 0);
    }
    default:
      return 0;
  }
}
