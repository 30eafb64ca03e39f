#pragma once
// A momentary button: the bitmap holds the released image (top) and the
// pressed image (bottom), heightOfOneImage pixels each, from the back
// offset. A left press sets the value to 1 and tells the listener; while
// the button is held the value is 1 with the mouse inside the view and 0
// outside; the release sets it to 0 and tells the listener again. Each
// change reaches the listener inside one gesture. Drawn leaving out the
// transparent colour when the button is transparent.

#include "gui/ccontrol.h"

class CKickButton : public CControl {
 public:
  CKickButton(const CRect& size, CControlListener* listener, int32_t tag, int32_t heightOfOneImage,
              CBitmap* background, CPoint offset = {});

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;

  int32_t getHeightOfOneImage() const { return heightOfOneImage_; }

 private:
  int32_t heightOfOneImage_;
  bool pressed_ = false;
};
