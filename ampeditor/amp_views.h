#pragma once
// The amplifier's own views: a speaker cabinet drawn from "Size" and
// "Color", and the compressor's static transfer curve drawn from
// "Comp.Thresold" and "Comp.Ratio" over a grid. Both are passive: they read
// the effect's current values at every draw, have no listener and take no
// mouse input.

#include "dsp/amp_chain.h"
#include "gui/ccontrol.h"

class AudioEffect;

class SpeakerView : public CControl {
 public:
  static constexpr int32_t kSizeParameter = dsp::kSize;
  static constexpr int32_t kColorParameter = dsp::kColor;

  SpeakerView(const CRect& size, AudioEffect* effect);
  void draw(CDrawContext* context) override;

  AudioEffect* effect;  // not owned
};

class CompDispView : public CControl {
 public:
  static constexpr int32_t kThresholdParameter = dsp::kCompThreshold;
  static constexpr int32_t kRatioParameter = dsp::kCompRatio;

  CompDispView(const CRect& size, AudioEffect* effect);
  void draw(CDrawContext* context) override;

  AudioEffect* effect;  // not owned
};
