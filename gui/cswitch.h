#pragma once
// Multi-position switches drawn from a vertical strip of subPixmaps images,
// heightOfOneImage pixels each, starting at the back offset of the bitmap.
//
// A switch has maxPositions positions; position p has value
// p / (maxPositions − 1) (0 when there is one position), and the value
// shows image round(value × (subPixmaps − 1)). A press selects the
// position under the mouse (the view is cut into maxPositions equal bands,
// top to bottom for CVerticalSwitch, left to right for CHorizontalSwitch)
// and a drag keeps selecting; each wheel notch steps one position. Drawn
// leaving out the transparent colour when the switch is transparent.

#include "gui/ccontrol.h"

class CSwitchBase : public CControl {
 public:
  CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              int32_t heightOfOneImage, int32_t maxPositions, CBitmap* background, CPoint offset);

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;
  bool onWheel(CPoint where, float distance, int32_t buttons) override;

  int32_t getSubPixmaps() const { return subPixmaps_; }
  int32_t getHeightOfOneImage() const { return heightOfOneImage_; }
  int32_t getMaxPositions() const { return maxPositions_; }
  // The position and the image for the current value.
  int32_t currentPosition() const;
  int32_t currentImage() const;
  float valueOfPosition(int32_t position) const;

 protected:
  // The position under the mouse (clamped to the positions).
  virtual int32_t positionAt(CPoint where) const = 0;

 private:
  int32_t subPixmaps_;
  int32_t heightOfOneImage_;
  int32_t maxPositions_;
  bool dragging_ = false;
};

class CVerticalSwitch : public CSwitchBase {
 public:
  CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                  int32_t heightOfOneImage, int32_t maxPositions, CBitmap* background, CPoint offset = {});

 protected:
  int32_t positionAt(CPoint where) const override;
};

class CHorizontalSwitch : public CSwitchBase {
 public:
  CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                    int32_t heightOfOneImage, int32_t maxPositions, CBitmap* background, CPoint offset = {});

 protected:
  int32_t positionAt(CPoint where) const override;
};
