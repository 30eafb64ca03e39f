#pragma once
// The base of an editor built on the toolkit: it registers with its effect,
// reports the editor rectangle, owns the frame while the window is open and
// forwards the controls' gestures to the host.
//
// Lifecycle (all on the host's GUI thread): constructed by the effect →
// open(window) (a derived editor creates the frame there) → idle() … →
// close() (the frame and its views are deleted) → open again … → deleted
// by the effect. postUpdate() asks the next idle() for an update() pass.
//
// A close while a pop-up menu of the frame waits (Win32 hosts' timers run
// inside the menu's modal loop, so effEditIdle and effEditClose can arrive
// there) ends the menu and hides the window; the frame, still on the call
// stack below, is deleted by the next idle, open or the destructor, once
// the menu has returned.

#include "gui/cframe.h"
#include "gui/frame_backend.h"
#include "vst/aeffeditor.h"

class AEffGUIEditor : public AEffEditor, public FrameEditListener {
 public:
  // Registers the editor with effect (which then owns it).
  explicit AEffGUIEditor(AudioEffect* effect);
  ~AEffGUIEditor() override;

  // *rect receives the editor rectangle, all zero until a derived editor
  // sets it.
  bool getRect(ERect** rect) override;
  // Stores the host window and requests an update pass.
  bool open(void* ptr) override;
  // Deletes the frame with its views.
  void close() override;
  // Runs the requested update pass, then lets the frame redraw what is
  // dirty and handle its window's events.
  void idle() override;
  // The window of the frame's backend.
  void* editorWindow() const override;
  // The frame's backend's (a window backend's display connection), or -1.
  int eventFileDescriptor() const override;

  // The update pass: brings the frame's picture up to date.
  virtual void update();
  void postUpdate() { updateFlag = true; }
  bool isUpdatePending() const { return updateFlag; }

  // A control's gesture on parameter index: told to the host when index
  // is one of the effect's parameters (other tags are not the host's).
  void beginEdit(VstInt32 index) override;
  void endEdit(VstInt32 index) override;

  CFrame* getFrame() const { return frame; }

  // What makes the backend of the frames this editor opens: by default the
  // platform's window backend in the host's window (headless without one);
  // a test or a tool may choose another for its own editor.
  FrameBackendFactory getFrameBackendFactory() const { return backendFactory_; }
  void setFrameBackendFactory(FrameBackendFactory factory) { backendFactory_ = factory; }

 protected:
  ERect rect{0, 0, 0, 0};
  CFrame* frame = nullptr;
  bool updateFlag = false;

 private:
  // Deletes a frame closed during its pop-up menu once the menu returned.
  void deleteClosedFrame();
  CFrame* closedFrame_ = nullptr;
  FrameBackendFactory backendFactory_;
};
