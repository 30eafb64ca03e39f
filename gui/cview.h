#pragma once
// The base of everything the frame shows: a rectangle in frame coordinates
// that draws itself and may take mouse input.
//
// A view belongs to at most one frame (CFrame::addView hands it over; the
// frame deletes it). Its dirty flag asks the frame to redraw it at the next
// idle; draw() clears it. A view may hold a background bitmap (one
// reference, given back when it is replaced or the view is destroyed) and
// an offset: the point of the bitmap drawn at the view's top-left corner.

#include <cstdint>

#include "gui/geometry.h"

class CBitmap;
class CDrawContext;
class CFrame;

// Mouse buttons and modifier keys, as one bit set.
enum CButtonState : int32_t {
  kLButton = 1,
  kMButton = 2,
  kRButton = 4,
  kShift = 8,
  kControl = 16,
  kAlt = 32,
  kApple = 64,        // the command/meta key
  kDoubleClick = 128, // this press is the second of a double-click
};

enum CMouseEventResult : int32_t {
  kMouseEventNotHandled = 0,
  kMouseEventHandled = 1,
};

class CView {
 public:
  explicit CView(const CRect& size);
  CView(const CView&) = delete;
  CView& operator=(const CView&) = delete;
  virtual ~CView();

  // Draws the view into context; the base draws the background bitmap (or
  // nothing) and clears the dirty flag.
  virtual void draw(CDrawContext* context);

  // Mouse input, in frame coordinates. A view that handles the press
  // receives the moves and the release that follow, wherever the mouse goes.
  virtual CMouseEventResult onMouseDown(CPoint where, int32_t buttons);
  virtual CMouseEventResult onMouseMoved(CPoint where, int32_t buttons);
  virtual CMouseEventResult onMouseUp(CPoint where, int32_t buttons);
  // distance: notches, positive away from the user. True when handled.
  virtual bool onWheel(CPoint where, float distance, int32_t buttons);

  virtual bool isDirty() const { return dirty_; }
  virtual void setDirty(bool dirty = true) { dirty_ = dirty; }
  void invalid() { setDirty(true); }

  const CRect& getViewSize() const { return size_; }
  void getViewSize(CRect& rect) const { rect = size_; }
  // Moves or resizes the view; the frame redraws both the old and the new
  // place.
  virtual void setViewSize(const CRect& rect);
  bool hitTest(CPoint where) const { return size_.pointInside(where); }

  bool getTransparency() const { return transparent_; }
  virtual void setTransparency(bool transparent);
  bool isVisible() const { return visible_; }
  void setVisible(bool visible);

  CBitmap* getBackground() const { return background_; }
  virtual void setBackground(CBitmap* bitmap);
  CPoint getBackOffset() const { return backOffset_; }
  void setBackOffset(CPoint offset);

  CFrame* getFrame() const { return frame_; }
  // Called by the frame when the view is added to or removed from it.
  virtual void setFrame(CFrame* frame) { frame_ = frame; }

 protected:
  // Draws the background bitmap from the back offset into the view's
  // rectangle, opaque or leaving out the transparent colour.
  void drawBackground(CDrawContext* context, bool transparent = false) const;

  CRect size_;

 private:
  CFrame* frame_ = nullptr;
  CBitmap* background_ = nullptr;
  CPoint backOffset_;
  bool dirty_ = true;
  bool transparent_ = false;
  bool visible_ = true;
};
