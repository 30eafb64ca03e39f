#pragma once
// The extended effect base of the VST 2 interface, version 2.3: the extended
// opcodes as virtual calls, and the extended host callback wrappers.

#include "vst/audio_effect.h"

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Extended effect queries; the defaults are those of an effect that
  // supports none of them.
  virtual VstInt32 processEvents(VstEvents* events) {
    (void)events;
    return 0;
  }
  virtual bool canParameterBeAutomated(VstInt32 index) {
    (void)index;
    return true;
  }
  virtual bool string2parameter(VstInt32 index, char* text) {
    (void)index;
    (void)text;
    return false;
  }
  virtual VstInt32 getNumCategories() { return 1; }
  virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
    (void)category;
    (void)index;
    (void)text;
    return false;
  }
  virtual bool copyProgram(VstInt32 destination) {
    (void)destination;
    return false;
  }
  virtual void inputConnected(VstInt32 index, bool state) {
    (void)index;
    (void)state;
  }
  virtual void outputConnected(VstInt32 index, bool state) {
    (void)index;
    (void)state;
  }
  virtual VstInt32 getPlugCategory() { return isSynthFlag() ? kPlugCategSynth : kPlugCategUnknown; }
  virtual bool setBypass(bool onOff) {
    (void)onOff;
    return false;
  }
  virtual bool getEffectName(char* name) {
    (void)name;
    return false;
  }
  virtual bool getVendorString(char* text) {
    (void)text;
    return false;
  }
  virtual bool getProductString(char* text) {
    (void)text;
    return false;
  }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32 lArg, VstIntPtr lArg2, void* ptrArg, float floatArg) {
    (void)lArg;
    (void)lArg2;
    (void)ptrArg;
    (void)floatArg;
    return 0;
  }
  // 1 yes, -1 no, 0 don't know; this effect answers 0 to every question.
  virtual VstInt32 canDo(char* text) {
    (void)text;
    return 0;
  }
  // 0: no tail declared.
  virtual VstInt32 getTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return 2300; }
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }

  virtual void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
  virtual void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }

  // Extended host callback wrappers. beginEdit and endEdit bracket a gesture
  // of the user on a parameter.
  virtual bool beginEdit(VstInt32 index);
  virtual bool endEdit(VstInt32 index);
  virtual bool updateDisplay();
  virtual bool sizeWindow(VstInt32 width, VstInt32 height);
  virtual bool ioChanged();
  virtual bool getHostVendorString(char* text);
  virtual bool getHostProductString(char* text);
  virtual VstInt32 getHostVendorVersion();
  virtual VstInt32 canHostDo(char* text);

 private:
  bool isSynthFlag() const { return (cEffect.flags & effFlagsIsSynth) != 0; }
};
