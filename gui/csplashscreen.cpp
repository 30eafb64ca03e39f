/*
 * Uses the control's value as the open flag and swaps the view between two rectangles; the press
 * handler calls valueChanged, while open and close do not.
 */
#include "gui/csplashscreen.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                             const CRect& toDisplay, CPoint offset)
    : CControl(size, listener, tag, background), toDisplay_(toDisplay), keepSize_(size) {
  setBackOffset(offset);
}

void CSplashScreen::draw(CDrawContext* context) {
  if (isOpen() && getBackground() != nullptr) drawBackground(context, getTransparency());
  setDirty(false);
}

void CSplashScreen::open() {
  if (isOpen()) return;
  CFrame* frame = getFrame();
  // A frame that refuses the modal view leaves the splash closed, with size and value unchanged.
  if (frame != nullptr && !frame->setModalView(this)) return;
  setViewSize(toDisplay_);
  setValue(1.0f);
}

void CSplashScreen::close() {
  if (!isOpen()) return;
  setViewSize(keepSize_);
  if (getFrame() != nullptr && getFrame()->getModalView() == this) getFrame()->setModalView(nullptr);
  setValue(0.0f);
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint, int32_t buttons) {
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  bool wasOpen = isOpen();
  if (wasOpen)
    close();
  else
    open();
  // open() may have been refused, so the listener is told just when the state has really changed.
  if (isOpen() != wasOpen) valueChanged();
  return kMouseEventHandled;
}
