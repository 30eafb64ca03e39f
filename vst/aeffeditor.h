#pragma once
// The editor base of the VST 2 interface: what an effect's editor offers the
// dispatcher (the host's window calls) and what the effect offers the editor
// (the change of a parameter). The effect owns its editor.

#include "vst/aeffect.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
  virtual ~AEffEditor() = default;

  AEffEditor(const AEffEditor&) = delete;
  AEffEditor& operator=(const AEffEditor&) = delete;

  // effEditGetRect: *rect receives the editor's rectangle, which stays valid
  // as long as the editor does. False (and *rect null) when there is none.
  virtual bool getRect(ERect** rect) {
    *rect = nullptr;
    return false;
  }

  // effEditOpen: ptr is the host's parent window. True when the editor's
  // window is open.
  virtual bool open(void* ptr) {
    systemWindow = ptr;
    return true;
  }

  // effEditClose.
  virtual void close() { systemWindow = nullptr; }

  // effEditIdle: the host's periodic call on its GUI thread.
  virtual void idle() {}

  // A file descriptor that turns readable when the open editor's window has
  // events waiting (on Linux its display connection), for hosts whose GUI
  // loop watches descriptors; -1 when there is none. Reading the events is
  // still idle's work.
  virtual int eventFileDescriptor() const { return -1; }

  virtual bool isOpen() const { return systemWindow != nullptr; }

  // The editor's own window inside the host's (an X11 Window id or an HWND,
  // cast to a pointer), while it is open; null where it has none.
  virtual void* editorWindow() const { return nullptr; }

  // effEditKeyDown / effEditKeyUp: true when the editor used the key.
  virtual bool onKeyDown(VstKeyCode& keyCode) {
    (void)keyCode;
    return false;
  }
  virtual bool onKeyUp(VstKeyCode& keyCode) {
    (void)keyCode;
    return false;
  }

  // effSetEditKnobMode: true when the editor follows the host's knob mode.
  virtual bool setKnobMode(VstInt32 mode) {
    (void)mode;
    return false;
  }

  // The effect calls this after every change of a parameter, from whichever
  // thread changed it, so the editor's controls can follow.
  virtual void setParameter(VstInt32 index, float value) {
    (void)index;
    (void)value;
  }

  AudioEffect* getEffect() const { return effect; }
  void* getSystemWindow() const { return systemWindow; }

 protected:
  AudioEffect* effect;
  void* systemWindow = nullptr;
};
