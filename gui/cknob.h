#pragma once
// A rotary knob. The value turns the pointer from the start angle (value 0)
// clockwise through the range angle (value 1); by default from 225 degrees
// (lower left) through 270 degrees to -45 degrees (lower right), angles
// counter-clockwise from three o'clock.
//
// The background bitmap is drawn from the back offset, leaving out the
// transparent colour when the knob is transparent. The pointer is the
// handle bitmap, centred on a point of the circle of the knob's inset
// radius and always drawn leaving out the transparent colour, or without a
// handle bitmap a line from the centre in the handle colour over a
// one-pixel shadow.
//
// Mouse: vertical drag, upward increases; the whole range takes
// getZoomFactor() pixels (200), ten times as many with Shift. A
// double-click or Control-click resets to the default value. Each wheel
// notch steps by the wheel step (a tenth of it with Shift).

#include "gui/ccontrol.h"

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background, CBitmap* handle,
        CPoint offset = {});
  ~CKnob() override;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseMoved(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;
  bool onWheel(CPoint, float distance, int32_t buttons) override { return stepByWheel(distance, buttons); }

  void setStartAngle(float degrees) { startAngle_ = degrees; }
  float getStartAngle() const { return startAngle_; }
  void setRangeAngle(float degrees) { rangeAngle_ = degrees; }
  float getRangeAngle() const { return rangeAngle_; }
  // Distance of the pointer from the rim, in pixels.
  void setInsetValue(int32_t inset) { inset_ = inset; }
  void setColorHandle(CColor color) { colorHandle_ = color; }
  void setColorShadowHandle(CColor color) { colorShadowHandle_ = color; }
  void setZoomFactor(float pixels) { zoomFactor_ = pixels > 1.0f ? pixels : 1.0f; }
  float getZoomFactor() const { return zoomFactor_; }
  CBitmap* getHandle() const { return handle_; }

  // The pointer's point for a value (frame coordinates).
  CPoint pointerPosition(float value) const;

 protected:
  // Drawing of the value itself (a pointer here, a frame of the strip in
  // CAnimKnob); the background is already drawn.
  virtual void drawValue(CDrawContext* context);

 private:
  CBitmap* handle_;
  float startAngle_ = 225.0f;
  float rangeAngle_ = 270.0f;
  int32_t inset_ = 3;
  CColor colorHandle_ = kWhiteCColor;
  CColor colorShadowHandle_ = {64, 64, 64, 0};
  float zoomFactor_ = 200.0f;
  int32_t dragStartY_ = 0;
  float dragStartValue_ = 0.0f;
  bool dragFine_ = false;
  bool dragging_ = false;
};

// A knob drawn from a vertical strip of equally high images (subPixmaps of
// them, heightOfOneImage pixels each), frame round(value × (subPixmaps − 1))
// for the value. The strip is drawn leaving out the transparent colour.
// Mouse handling is that of CKnob.
class CAnimKnob : public CKnob {
 public:
  CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
            int32_t heightOfOneImage, CBitmap* handle, CPoint offset = {});

  int32_t getSubPixmaps() const { return subPixmaps_; }
  int32_t getHeightOfOneImage() const { return heightOfOneImage_; }
  // The image shown for the current value, 0..subPixmaps − 1.
  int32_t currentImage() const;

 protected:
  void drawValue(CDrawContext* context) override;

 private:
  int32_t subPixmaps_;
  int32_t heightOfOneImage_;
};
