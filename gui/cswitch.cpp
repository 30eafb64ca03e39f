/*
 * Converts between mouse places, switch positions and values, and draws the image that belongs to
 * the value. The base class handles presses, drags and the wheel and asks the subclass's
 * positionAt which band the mouse is in; valueOfPosition then gives the value to set. Changes are
 * made between beginEdit and endEdit, which for a drag lie in the press and the release.
 */
#include "gui/cswitch.h"

#include <algorithm>
#include <cmath>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                         int32_t heightOfOneImage, int32_t maxPositions, CBitmap* background, CPoint offset)
    : CControl(size, listener, tag, background),
      subPixmaps_(subPixmaps),
      heightOfOneImage_(heightOfOneImage),
      maxPositions_(maxPositions) {
  setBackOffset(offset);
}

// Positions out of range go to the nearest end. With 5 positions, position 3 gives 3 / 4 = 0.75.
float CSwitchBase::valueOfPosition(int32_t position) const {
  if (maxPositions_ <= 1) return 0.0f;
  position = std::clamp(position, 0, maxPositions_ - 1);
  return static_cast<float>(position) / static_cast<float>(maxPositions_ - 1);
}

namespace {
// Adding 0.5 before the cut to an integer rounds to the nearest step: 0.75 gives 3.5 and so 3 for
// a count of 5, and 6.5 and so 6 for a count of 9.
int32_t nearest(float value, int32_t count) {
  if (count <= 1) return 0;
  float v = std::fmin(1.0f, std::fmax(0.0f, value));  // a NaN counts as 0
  return std::clamp(static_cast<int32_t>(v * static_cast<float>(count - 1) + 0.5f), 0, count - 1);
}
}  // namespace

int32_t CSwitchBase::currentPosition() const { return nearest(getValue(), maxPositions_); }
int32_t CSwitchBase::currentImage() const { return nearest(getValue(), subPixmaps_); }

void CSwitchBase::draw(CDrawContext* context) {
  if (CBitmap* bitmap = getBackground()) {
    // With images 20 pixels high, image 6 starts 120 pixels below the back offset.
    CPoint offset = getBackOffset() + CPoint{0, currentImage() * heightOfOneImage_};
    if (getTransparency())
      bitmap->drawTransparent(context, size_, offset);
    else
      bitmap->draw(context, size_, offset);
  }
  setDirty(false);
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint where, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  beginEdit();
  dragging_ = true;
  changeValue(valueOfPosition(positionAt(where)));
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint where, int32_t) {
  if (!dragging_) return kMouseEventNotHandled;
  changeValue(valueOfPosition(positionAt(where)));
  return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint, int32_t) {
  if (!dragging_) return kMouseEventNotHandled;
  dragging_ = false;
  endEdit();
  return kMouseEventHandled;
}

bool CSwitchBase::onWheel(CPoint, float distance, int32_t) {
  // No movement counts as handled but opens no edit.
  if (distance == 0.0f) return true;
  int32_t step = distance > 0.0f ? 1 : -1;
  beginEdit();
  // Just the sign of distance counts, and a step past either end stays there because
  // valueOfPosition clamps.
  changeValue(valueOfPosition(currentPosition() + step));
  endEdit();
  return true;
}

namespace {
// Offsets outside the view, which a drag can produce, select the first or last band. With length
// 90 and count 3, offset 29 gives 87 / 90 = 0 and offset 30 gives 1. The 64-bit types keep the
// product from overflowing.
int32_t band(int64_t offset, int64_t length, int32_t count) {
  if (count <= 1 || length <= 0) return 0;
  if (offset < 0) return 0;
  if (offset >= length) return count - 1;
  int64_t b = offset * count / length;
  return static_cast<int32_t>(std::clamp<int64_t>(b, 0, count - 1));
}
}  // namespace

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                                 int32_t heightOfOneImage, int32_t maxPositions, CBitmap* background,
                                 CPoint offset)
    : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset) {}

int32_t CVerticalSwitch::positionAt(CPoint where) const {
  return band(static_cast<int64_t>(where.y) - size_.top, static_cast<int64_t>(size_.bottom) - size_.top,
              getMaxPositions());
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t subPixmaps, int32_t heightOfOneImage, int32_t maxPositions,
                                     CBitmap* background, CPoint offset)
    : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, maxPositions, background, offset) {}

int32_t CHorizontalSwitch::positionAt(CPoint where) const {
  return band(static_cast<int64_t>(where.x) - size_.left, static_cast<int64_t>(size_.right) - size_.left,
              getMaxPositions());
}
