/*
 * Draws a two-image button and turns a held left press into value changes inside one edit gesture.
 * The press sets pressed_, and moves and the release act only while it is set.
 */
#include "gui/ckickbutton.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
                         CBitmap* background, CPoint offset)
    : CControl(size, listener, tag, background), heightOfOneImage_(heightOfOneImage) {
  setBackOffset(offset);
}

void CKickButton::draw(CDrawContext* context) {
  if (CBitmap* bitmap = getBackground()) {
    // Non-zero values take the lower image: with images 20 pixels high and a back offset of 5, the
    // source starts at row 25.
    CPoint offset = getBackOffset() + CPoint{0, getValue() != 0.0f ? heightOfOneImage_ : 0};
    if (getTransparency())
      bitmap->drawTransparent(context, size_, offset);
    else
      bitmap->draw(context, size_, offset);
  }
  setDirty(false);
}

CMouseEventResult CKickButton::onMouseDown(CPoint, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  beginEdit();
  pressed_ = true;
  changeValue(1.0f);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseMoved(CPoint where, int32_t) {
  if (!pressed_) return kMouseEventNotHandled;
  changeValue(hitTest(where) ? 1.0f : 0.0f);
  return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint, int32_t) {
  // Without a handled press no gesture is open, so there is none to end.
  if (!pressed_) return kMouseEventNotHandled;
  pressed_ = false;
  changeValue(0.0f);
  endEdit();
  return kMouseEventHandled;
}
