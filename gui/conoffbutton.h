#pragma once
// A two-state button. The bitmap holds both states one above the other:
// the top half for value 0, the bottom half for any other value. A left
// press toggles between 0 and 1 and tells the listener, as one gesture.
// Drawn leaving out the transparent colour when the button is transparent.

#include "gui/ccontrol.h"

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
               int32_t style = 0);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;

  int32_t getStyle() const { return style_; }

 private:
  int32_t style_;
};
