/*
 * Draws one of two stacked images and flips the value on a left press, opening and closing the
 * gesture within that press.
 */
#include "gui/conoffbutton.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                           int32_t style)
    : CControl(size, listener, tag, background), style_(style) {}

void COnOffButton::draw(CDrawContext* context) {
  if (CBitmap* bitmap = getBackground()) {
    // The second image starts one view height down, so each image must be as high as the view.
    CPoint offset{0, getValue() == 0.0f ? 0 : size_.height()};
    if (getTransparency())
      bitmap->drawTransparent(context, size_, offset);
    else
      bitmap->draw(context, size_, offset);
  }
  setDirty(false);
}

CMouseEventResult COnOffButton::onMouseDown(CPoint, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  beginEdit();
  changeValue(getValue() == 0.0f ? 1.0f : 0.0f);
  endEdit();
  return kMouseEventHandled;
}

// Nothing is left to finish here, as the press already ended the gesture.
CMouseEventResult COnOffButton::onMouseUp(CPoint, int32_t) { return kMouseEventHandled; }
