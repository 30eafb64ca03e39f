/*
 * Maps the control's value to a handle position along the track and back, and turns mouse drags
 * into value changes. Drawing and press testing both use handleRect, so the handle is taken where
 * it is shown. A press opens an edit and records coordinate, value and fine mode; moves work from
 * that record, and the release closes the edit.
 */
#include "gui/cslider.h"

#include <cmath>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, int32_t minPos, int32_t maxPos,
                 CBitmap* handle, CBitmap* background, CPoint offset, int32_t style)
    : CControl(size, listener, tag, background), minPos_(minPos), maxPos_(maxPos), handle_(handle), style_(style) {
  if (handle_ != nullptr) handle_->remember();
  handleLength_ = handle_ == nullptr ? 0 : (isVertical() ? handle_->getHeight() : handle_->getWidth());
  setBackOffset(offset);
}

CSlider::~CSlider() {
  if (handle_ != nullptr) handle_->forget();
}

namespace {
bool inverted(int32_t style) {
  // Value 0 at the bottom of a vertical slider and at the left of a
  // horizontal one, unless kTop or kRight turns it round.
  if ((style & kVertical) != 0) return (style & kTop) == 0;
  return (style & kRight) != 0;
}
}  // namespace

// Clamps the value to 0..1 and rounds to the nearest pixel. With minPos 10, maxPos 110 and an
// inverted style, 0.25 becomes 0.75 and gives 85; valueAt(85) gives 0.25 back.
int32_t CSlider::positionOf(float value) const {
  double v = std::fmin(1.0, std::fmax(0.0, static_cast<double>(value)));
  if (inverted(style_)) v = 1.0 - v;
  return static_cast<int32_t>(std::floor(minPos_ + v * (maxPos_ - minPos_) + 0.5));
}

float CSlider::valueAt(double position) const {
  // A track without travel would make the next line divide by zero.
  if (maxPos_ == minPos_) return 0.0f;
  double t = (position - minPos_) / static_cast<double>(maxPos_ - minPos_);
  t = std::fmin(1.0, std::fmax(0.0, t));
  if (inverted(style_)) t = 1.0 - t;
  return static_cast<float>(t);
}

CRect CSlider::handleRect() const {
  int32_t w = handle_ != nullptr ? handle_->getWidth() : 0;
  int32_t h = handle_ != nullptr ? handle_->getHeight() : 0;
  int32_t pos = positionOf(getValue());
  if (isVertical()) return {size_.left, pos, size_.left + w, pos + h};
  return {pos, size_.top, pos + w, size_.top + h};
}

void CSlider::draw(CDrawContext* context) {
  drawBackground(context, getTransparency());
  if (handle_ != nullptr) handle_->drawTransparent(context, handleRect());
  setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint where, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  if (isResetClick(buttons)) {
    resetToDefault();
    dragging_ = false;
    return kMouseEventHandled;
  }
  beginEdit();
  dragging_ = true;
  // Half the handle's length turns the wanted centre into an edge: a press at 95 with a handle 20
  // long asks for edge 85.
  if (!handleRect().pointInside(where)) changeValue(valueAt(along(where) - handleLength_ / 2.0));
  dragStart_ = along(where);
  // Read after the possible jump, so the drag goes on from the new value.
  dragStartValue_ = getValue();
  dragFine_ = isFineMode(buttons);
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint where, int32_t buttons) {
  if (!dragging_) return kMouseEventNotHandled;
  bool fine = isFineMode(buttons);
  if (fine != dragFine_) {
    // Switching modes mid-drag continues from where the handle is.
    dragStart_ = along(where);
    dragStartValue_ = getValue();
    dragFine_ = fine;
  }
  if (maxPos_ == minPos_) return kMouseEventHandled;
  double moved = along(where) - dragStart_;
  if (fine) moved /= 10.0;
  // Measured from the drag's start, not the last move, so rounding does not add up. Over 100
  // pixels of travel, 20 pixels give 0.2, or 0.02 in fine mode.
  double dv = moved / (maxPos_ - minPos_);
  if (inverted(style_)) dv = -dv;
  changeValue(static_cast<float>(dragStartValue_ + dv));
  return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint, int32_t) {
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  endEdit();
  return kMouseEventHandled;
}
