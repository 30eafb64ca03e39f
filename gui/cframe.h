#pragma once
// The editor's window content: a view that owns and shows all other views.
//
// Views are drawn in the order they were added, later ones on top; the
// modal view, if any, is drawn last and alone receives the mouse. The frame
// draws into its own off-screen PixelBuffer and hands changed rectangles to
// its backend (gui/frame_backend.h), which shows them and delivers mouse
// input. idle() redraws every dirty view (with whatever lies beneath and
// above it, so transparent views compose correctly).
//
// The frame deletes its views when it is destroyed; it holds one reference
// to its background bitmap. All calls come from the editor's thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/cview.h"
#include "gui/frame_backend.h"
#include "gui/pixel_buffer.h"

class CControl;

// Whom a frame tells of its controls' gestures: the editor, which tells the
// host (AEffGUIEditor in a VST 2 editor).
class FrameEditListener {
 public:
  virtual void beginEdit(int32_t tag) = 0;
  virtual void endEdit(int32_t tag) = 0;

 protected:
  ~FrameEditListener() = default;
};

class CFrame : public CView {
 public:
  // size: the frame's rectangle, at 0, 0 (the off-screen picture is
  // size.right by size.bottom pixels); systemWindow: the
  // window the host gave the editor, or none; editor: receives beginEdit
  // and endEdit of the controls (may be none); backendFactory: makes the
  // frame's backend from the frame and systemWindow (none: the headless
  // backend).
  CFrame(const CRect& size, void* systemWindow, FrameEditListener* editor, FrameBackendFactory backendFactory = nullptr);
  ~CFrame() override;

  void* getSystemWindow() const { return systemWindow_; }
  FrameEditListener* getEditor() const { return editor_; }

  // Views. addView takes ownership; it fails for none and for a view that
  // already belongs to a frame (which keeps it). removeView gives the view
  // back undeleted when deleteView is false.
  bool addView(CView* view);
  bool removeView(CView* view, bool deleteView = true);
  void removeAll();
  int32_t getNbViews() const { return static_cast<int32_t>(views_.size()); }
  CView* getView(int32_t index) const;
  bool isChild(const CView* view) const;
  // The last-added visible view whose rectangle contains where, or none.
  CView* getViewAt(CPoint where) const;
  // The modal view if there is one, else the view under the mouse.
  CView* getCurrentView() const;

  // The modal view takes all mouse input and is drawn on top; setting it
  // fails while another one is set.
  bool setModalView(CView* view);
  CView* getModalView() const { return modalView_; }
  // The control being dragged, from the press it handled to the release.
  CView* getEditView() const { return editView_; }
  void setEditView(CView* view) { editView_ = view; }

  // Background bitmap (one reference held; none removes it).
  void setBackground(CBitmap* bitmap) override;

  // Redraws the dirty views and lets the backend handle its events.
  void idle();
  // Marks a rectangle for redrawing at the next idle or updateOffscreen.
  void invalidRect(const CRect& rect);
  // Redraws everything at the next idle or updateOffscreen.
  void invalidate() { invalidRect(size_); }
  // Brings the off-screen picture up to date now (dirty views, invalidated
  // rectangles) and tells the backend what changed.
  void updateOffscreen();
  // Redraws the whole picture now and returns it.
  const PixelBuffer& render();
  const PixelBuffer& offscreen() const { return offscreen_; }
  // Draws every view that meets rect, clipped to it, bottom to top.
  void drawRect(CDrawContext* context, const CRect& rect);
  void draw(CDrawContext* context) override;

  // The context that draws into the off-screen picture (clip reset), as
  // given to listeners during mouse input.
  CDrawContext* getContext();

  // Mouse input from the backend (frame coordinates).
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;
  bool onWheel(CPoint where, float distance, int32_t buttons) override;
  void onMouseExited();
  // The last mouse position the backend reported; outside the frame after
  // the mouse left the window.
  CPoint getMousePosition() const { return mouse_; }
  int32_t getMouseButtons() const;

  // A pop-up menu through the backend (see FrameBackend::popupMenu). Once
  // closeDuringPopup has been called it answers nothing.
  bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path);
  // True while a pop-up menu waits: the frame is on the call stack and must
  // not be deleted.
  bool inPopup() const { return popupDepth_ > 0; }
  // The editor is closing while a pop-up menu waits (see
  // FrameBackend::closeDuringPopup).
  void closeDuringPopup();
  bool isClosing() const { return closing_; }

  // Gesture of a control, forwarded to the editor.
  void beginEdit(int32_t tag);
  void endEdit(int32_t tag);

  FrameBackend* getBackend() const { return backend_.get(); }
  void setBackend(std::unique_ptr<FrameBackend> backend) { backend_ = std::move(backend); }

 private:
  void afterInput(CView* target);

  void* systemWindow_;
  FrameEditListener* editor_;
  std::vector<CView*> views_;
  CView* modalView_ = nullptr;
  CView* editView_ = nullptr;
  CPoint mouse_{-1, -1};
  PixelBuffer offscreen_;
  CDrawContext context_;
  CRect pending_;
  std::unique_ptr<FrameBackend> backend_;
  int32_t popupDepth_ = 0;
  bool closing_ = false;
};
