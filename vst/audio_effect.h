#pragma once
// The effect base of the VST 2 interface. AudioEffect fills the AEffect
// record the host reads, turns the host's dispatcher calls into virtual
// calls, and wraps the host callback. An effect derives from AudioEffectX
// (vst/audio_effect_x.h) and overrides what it supports; everything else
// answers as an effect that does not support it.
//
// Ownership: the host owns the effect and deletes it through effClose; the
// effect owns its editor and deletes it in the destructor.

#include "vst/aeffect.h"
#include "vst/aeffeditor.h"

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();

  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // The host's calls, one opcode at a time. effClose deletes the effect.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // State changes.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}
  virtual void setSampleRate(float newSampleRate) { sampleRate = newSampleRate; }
  virtual void setBlockSize(VstInt32 newBlockSize) { blockSize = newBlockSize; }

  // Audio. process adds to the outputs, processReplacing overwrites them.
  virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames);
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames);

  // Parameters.
  virtual void setParameter(VstInt32 index, float value) {
    (void)index;
    (void)value;
  }
  virtual float getParameter(VstInt32 index) {
    (void)index;
    return 0.0f;
  }
  // setParameter, then the host is told (audioMasterAutomate).
  virtual void setParameterAutomated(VstInt32 index, float value);
  virtual void getParameterLabel(VstInt32 index, char* label) {
    (void)index;
    *label = 0;
  }
  virtual void getParameterDisplay(VstInt32 index, char* text) {
    (void)index;
    *text = 0;
  }
  virtual void getParameterName(VstInt32 index, char* text) {
    (void)index;
    *text = 0;
  }
  virtual float getVu() { return 0.0f; }

  // Programs. The dispatcher passes only program numbers 0..numPrograms-1
  // to setProgram.
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual void setProgramName(char* name) { (void)name; }
  virtual void getProgramName(char* name) { *name = 0; }

  // Chunks: isPreset true for the current program, false for the bank.
  // getChunk stores the chunk's address in *data and returns its size.
  virtual VstInt32 getChunk(void** data, bool isPreset = false) {
    (void)data;
    (void)isPreset;
    return 0;
  }
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset = false) {
    (void)data;
    (void)byteSize;
    (void)isPreset;
    return 0;
  }

  // What the host reads in the AEffect record.
  virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
  virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
  virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
  virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
  virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }
  virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
  virtual void hasVu(bool state = true) { setFlag(effFlagsHasVu, state); }
  virtual void hasClip(bool state = true) { setFlag(effFlagsHasClip, state); }

  // The editor: the effect takes ownership (a previous, different editor is
  // deleted) and the has-editor flag follows whether there is one.
  virtual void setEditor(AEffEditor* newEditor);
  AEffEditor* getEditor() const { return editor; }

  AEffect* getAeffect() { return &cEffect; }
  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }
  VstInt32 getNumPrograms() const { return numPrograms; }
  VstInt32 getNumParams() const { return numParams; }
  audioMasterCallback getAudioMaster() const { return audioMaster; }

  // Host callback wrappers; each answers 0 without a host callback.
  virtual VstInt32 getMasterVersion();
  virtual VstInt32 getCurrentUniqueId();
  virtual void masterIdle();

 protected:
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void setFlag(VstInt32 flag, bool state);

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;
};
