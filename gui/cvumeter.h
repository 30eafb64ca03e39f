#pragma once
// A level meter of nbLed segments drawn from two bitmaps of the view's
// size: the unlit meter everywhere, the lit one over the segments that the
// value (0..1) turns on, rounded to whole segments; from the bottom up with
// kVertical, from the left with kHorizontal. With a decrease step set, a
// falling value falls by at most that step per setValue. No mouse input.

#include "gui/ccontrol.h"

class CVuMeter : public CControl {
 public:
  CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style = kVertical);
  ~CVuMeter() override;

  void setValue(float value) override;
  void draw(CDrawContext* context) override;

  void setDecreaseStepValue(float step) { decreaseStep_ = step; }
  int32_t getNbLed() const { return nbLed_; }
  int32_t getStyle() const { return style_; }
  // Segments lit for the current value.
  int32_t litSegments() const;

 private:
  CBitmap* onBitmap_;
  CBitmap* offBitmap_;
  int32_t nbLed_;
  int32_t style_;
  float decreaseStep_ = 0.0f;
};
