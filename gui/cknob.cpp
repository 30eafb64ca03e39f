/*
 * Maps a value to a point on a circle, draws the knob there, and turns vertical drags back into
 * values. draw() paints the background and leaves the rest to the virtual drawValue(), which
 * CAnimKnob replaces with an image picked from a strip. A drag opens its gesture on the press and
 * closes it on the release; the values stored at its start are the base for each move.
 */
#include "gui/cknob.h"

#include <algorithm>
#include <cmath>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/detmath.h"

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
             CPoint offset)
    : CControl(size, listener, tag, background), handle_(handle) {
  // The reference taken here is given back in the destructor, so the bitmap outlives the knob's
  // use of it.
  if (handle_ != nullptr) handle_->remember();
  setBackOffset(offset);
}

CKnob::~CKnob() {
  if (handle_ != nullptr) handle_->forget();
}

CPoint CKnob::pointerPosition(float value) const {
  // Out-of-range values stop at the ends of the arc, and a NaN becomes 0 because fmax returns its
  // other argument.
  double v = std::fmin(1.0, std::fmax(0.0, static_cast<double>(value)));
  double angle = startAngle_ - v * rangeAngle_;
  const double l = size_.left, t = size_.top, r = size_.right, b = size_.bottom;
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double radius = std::fmin(r - l, b - t) / 2.0 - inset_;
  if (radius < 0.0) radius = 0.0;
  double x = cx + radius * guimath::cosDeg(angle);
  // Subtracted because y grows downward. With the default angles, value 0.5 gives 225 - 135 = 90
  // degrees, so a 40 by 40 knob at 0, 0 with inset 3 points to 20, 3.
  double y = cy - radius * guimath::sinDeg(angle);
  // Far outside any picture, coordinates are held within half the range.
  auto toPixel = [](double v) {
    return static_cast<int32_t>(std::fmax(-1073741824.0, std::fmin(1073741824.0, std::floor(v + 0.5))));
  };
  return {toPixel(x), toPixel(y)};
}

void CKnob::draw(CDrawContext* context) {
  drawBackground(context, getTransparency());
  drawValue(context);
  setDirty(false);
}

void CKnob::drawValue(CDrawContext* context) {
  CPoint p = pointerPosition(getValue());
  if (handle_ != nullptr) {
    int32_t w = handle_->getWidth(), h = handle_->getHeight();
    // Adding the full width to the left edge keeps the size exact for odd bitmaps: width 7 around
    // x 20 spans 17 to 24.
    CRect r{p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h};
    handle_->drawTransparent(context, r);
    return;
  }
  // Summed in 64 bits because two large coordinates could overflow int32_t.
  CPoint centre{static_cast<int32_t>((static_cast<int64_t>(size_.left) + size_.right) / 2),
                static_cast<int32_t>((static_cast<int64_t>(size_.top) + size_.bottom) / 2)};
  CColor keep = context->getFrameColor();
  context->setFrameColor(colorShadowHandle_);
  context->drawLine(centre + CPoint{1, 1}, p + CPoint{1, 1});
  context->setFrameColor(colorHandle_);
  context->drawLine(centre, p);
  // Sets the tip explicitly, whether or not drawLine includes its end point.
  context->drawPoint(p, colorHandle_);
  context->setFrameColor(keep);
}

CMouseEventResult CKnob::onMouseDown(CPoint where, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  if (isResetClick(buttons)) {
    resetToDefault();
    // No drag starts, so the moves and the release after a reset are not handled.
    dragging_ = false;
    return kMouseEventHandled;
  }
  beginEdit();
  dragging_ = true;
  dragStartY_ = where.y;
  dragStartValue_ = getValue();
  dragFine_ = isFineMode(buttons);
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint where, int32_t buttons) {
  if (!dragging_) return kMouseEventNotHandled;
  bool fine = isFineMode(buttons);
  // Restarting the drag when Shift changes keeps the value from jumping. After 100 pixels up from
  // 0.2 the value is 0.7; with the old start, pressing Shift would pull it back to 0.25.
  if (fine != dragFine_) {
    dragStartY_ = where.y;
    dragStartValue_ = getValue();
    dragFine_ = fine;
  }
  double pixels = fine ? zoomFactor_ * 10.0 : zoomFactor_;
  // Measured from the drag's start, not the previous move, so rounding does not build up.
  double dv = (dragStartY_ - where.y) / pixels;
  changeValue(static_cast<float>(dragStartValue_ + dv));
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint, int32_t) {
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  endEdit();
  return kMouseEventHandled;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                     int32_t heightOfOneImage, CBitmap* handle, CPoint offset)
    : CKnob(size, listener, tag, nullptr, handle, offset),
      subPixmaps_(subPixmaps),
      heightOfOneImage_(heightOfOneImage) {}

int32_t CAnimKnob::currentImage() const {
  // Also keeps the clamp below valid, since its upper bound must not be less than 0.
  if (subPixmaps_ <= 1) return 0;
  double v = std::fmin(1.0, std::fmax(0.0, static_cast<double>(getValue())));
  // Adding 0.5 rounds to the nearest image: with 5 images, value 0.6 gives 2.9, so image 2.
  int32_t image = static_cast<int32_t>(v * (subPixmaps_ - 1) + 0.5);
  return std::clamp(image, 0, subPixmaps_ - 1);
}

void CAnimKnob::drawValue(CDrawContext* context) {
  if (getHandle() == nullptr) return;
  getHandle()->drawTransparent(context, size_, {0, currentImage() * heightOfOneImage_});
}
