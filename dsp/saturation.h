#pragma once
// The two nonlinear stages: the pre-amplifier (a clean gain of 7, or a
// filtered, boosted, biased, hard-clipped and tanh-shaped distortion at four
// times the rate) and the power amplifier (a softer tanh at twice the rate).
// Both upsample by linear interpolation, look the curve up in a 4096-point
// table and come back through half-band decimators.
//
// Audio thread: processBlock. prepare runs while the effect is suspended;
// setDistort and setBoost are applied by the chain on the audio thread.

#include <cstdint>

#include "dsp/biquad.h"
#include "dsp/halfband.h"

namespace dsp {

// tanh(-4 + k/512) + 1e-20 for k = 0..4095; entry 4096 is 0 and only ever
// read with weight zero.
struct ShaperTable {
  float t[4097] = {};
  void fill();
  // Linear interpolation at pos, 0 <= pos <= 4095.
  float lookup(float pos) const {
    int32_t k = static_cast<int32_t>(pos);
    float f = pos - static_cast<float>(k);
    return t[k] + f * (t[k + 1] - t[k]);
  }
};

class PowerampStage;

class PreampStage {
 public:
  static constexpr uint32_t kModeMask = 3;
  static constexpr uint32_t kDistortion = 1;
  static constexpr uint32_t kBoostGliding = 4;

  void prepare(float sampleRate);
  void setDistort(float v);  // distortion when v >= 0.5; restarts the interpolation
  void setBoost(float v);    // target gain 2^(6 v); the glide starts
  void processBlock(float* buffer, int32_t n);
  // This stage and then power, exactly as processBlock(buffer, n) followed
  // by power.processBlock(buffer, n): with distortion on, the power
  // amplifier's samples run inside this stage's decimation loop.
  void processBlock(float* buffer, int32_t n, PowerampStage& power);

  bool distortion() const { return (flags_ & kModeMask) == kDistortion; }
  bool boostGliding() const { return (flags_ & kBoostGliding) != 0; }
  float boostGain() const { return boostGain_; }
  float boostTarget() const { return boostTarget_; }
  float envelope() const { return envelope_; }
  float previousSample() const { return previousSample_; }

  // Every value that carries from sample to sample, for tests.
  template <typename F>
  void forEachState(F&& f) const {
    f(boostGain_);
    f(previousSample_);
    f(envelope_);
    inputLowPass_.forEachState(f);
    midBoost_.forEachState(f);
    highPass_.forEachState(f);
    decimator4to2_.forEachState(f);
    decimator2to1_.forEachState(f);
  }

  // Samples per pass of the distortion path.
  static constexpr int32_t kPassLength = 256;

 private:
  void processDistortion(float* buffer, int32_t n, PowerampStage* power);

  float boostGain_ = 1.0f;
  float boostTarget_ = 1.0f;
  float previousSample_ = 0.0f;
  float envelope_ = 1.0f;
  double attackCoef_ = 0.0;
  double releaseCoef_ = 0.0;
  ShaperTable shaper_;
  uint32_t flags_ = 0;
  BiquadDF2 inputLowPass_;
  BiquadDF2 midBoost_;
  BiquadDF2 highPass_;
  HalfbandDecimator decimator4to2_;
  HalfbandDecimator decimator2to1_;
  // Scratch of one pass: the clipped input, four-times-rate shaped samples.
  float boosted_[kPassLength];
  float shaped_[4 * kPassLength];
};

class PowerampStage {
 public:
  void prepare(float sampleRate);
  void processBlock(float* buffer, int32_t n);

  float previousSample() const { return previousSample_; }

  template <typename F>
  void forEachState(F&& f) const {
    f(previousSample_);
    decimator_.forEachState(f);
  }

 private:
  friend class PreampStage;  // runs this stage's samples in its decimation loop

  float previousSample_ = 0.0f;
  ShaperTable shaper_;
  HalfbandDecimator decimator_;
  float shaped_[2 * 256];
};

}  // namespace dsp
