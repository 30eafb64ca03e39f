#pragma once
// A slider: a handle bitmap that moves along a straight track over a
// background.
//
// minPos and maxPos are the frame coordinates of the handle's top edge
// (vertical) or left edge (horizontal) at the two ends of its travel. A
// vertical slider has value 0 at the bottom unless kTop is set; a
// horizontal one has value 0 at the left unless kRight is set. The handle
// lies at the view's left (vertical) or top (horizontal) edge and is drawn
// leaving out the transparent colour. The background bitmap is drawn from
// the back offset, leaving out the transparent colour when the slider is
// transparent.
//
// Mouse: a press on the handle drags it from where it was taken; a press
// elsewhere on the track moves the handle's centre there first. Shift drags
// ten times finer; a double-click or Control-click resets to the default.
// Each wheel notch steps by the wheel step (a tenth of it with Shift).

#include "gui/ccontrol.h"

class CSlider : public CControl {
 public:
  CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
          CBitmap* handle, CBitmap* background, CPoint offset = {}, int32_t style = kLeft | kHorizontal);
  ~CSlider() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;
  bool onWheel(CPoint, float distance, int32_t buttons) override { return stepByWheel(distance, buttons); }

  bool isVertical() const { return (style_ & kVertical) != 0; }
  int32_t getStyle() const { return style_; }
  int32_t getMinPos() const { return minPos_; }
  int32_t getMaxPos() const { return maxPos_; }
  CBitmap* getHandle() const { return handle_; }
  // The handle's rectangle for the current value.
  CRect handleRect() const;

 private:
  // Handle position (top or left edge) for a value and back.
  int32_t positionOf(float value) const;
  float valueAt(double position) const;
  int32_t along(CPoint p) const { return isVertical() ? p.y : p.x; }

  int32_t minPos_;
  int32_t maxPos_;
  CBitmap* handle_;
  int32_t style_;
  int32_t handleLength_;  // along the track
  // During a drag: the mouse coordinate and value where it started, and the
  // fine mode at that point.
  int32_t dragStart_ = 0;
  float dragStartValue_ = 0.0f;
  bool dragFine_ = false;
  bool dragging_ = false;
};
