#pragma once
// A click area that opens a picture over the editor. A left press while
// closed opens it: the view takes the display rectangle, becomes the
// frame's modal view, gets value 1 and tells its listener. A press on the
// open picture closes it: the view goes back to its click rectangle, stops
// being modal, gets value 0 and tells its listener. Closed, it draws
// nothing; open, the bitmap from the offset into the display rectangle.

#include "gui/ccontrol.h"

class CSplashScreen : public CControl {
 public:
  CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                const CRect& toDisplay, CPoint offset = {});

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;

  bool isOpen() const { return getValue() != 0.0f; }
  void open();
  void close();
  const CRect& getDisplayRect() const { return toDisplay_; }
  const CRect& getClickRect() const { return keepSize_; }

 private:
  CRect toDisplay_;
  CRect keepSize_;
};
