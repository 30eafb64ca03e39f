#pragma once
// The amplifier's own views: a speaker cabinet drawn from "Size" and
// "Color", and the compressor's static transfer curve drawn from
// "Comp.Thresold" and "Comp.Ratio" over a grid. Both are passive: they read
// the effect's current values at every draw, have no listener and take no
// mouse input.

#include "gui/ccontrol.h"

class AudioEffect;

class SpeakerView : public CControl {
 public:
  static constexpr int32_t kSizeParameter = 9;
  static constexpr int32_t kColorParameter = 10;

  SpeakerView(const CRect& size, AudioEffect* effect);
  void draw(CDrawContext* context) override;

  AudioEffect* effect;  // not owned
};

class CompDispView : public CControl {
 public:
  static constexpr int32_t kThresholdParameter = 0;
  static constexpr int32_t kRatioParameter = 1;

  CompDispView(const CRect& size, AudioEffect* effect);
  void draw(CDrawContext* context) override;

  AudioEffect* effect;  // not owned
};
