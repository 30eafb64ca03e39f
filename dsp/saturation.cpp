#include "dsp/saturation.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

// Clamps x to -limit..limit; a NaN becomes -limit, so no table index is
// ever formed from it.
inline float clampNanLow(float x, float limit) {
  return x > -limit ? (x < limit ? x : limit) : -limit;
}

}  // namespace

void ShaperTable::fill() {
  double x = -4.0;
  for (int k = 0; k < 4096; ++k) {
    t[k] = static_cast<float>(std::tanh(x) + 1e-20);
    x += 1.0 / 512.0;
  }
  t[4096] = 0.0f;
}

void PreampStage::prepare(float sampleRate) {
  boostGain_ = 1.0f;
  envelope_ = 1.0f;
  flags_ = 0;
  previousSample_ = 0.0f;
  attackCoef_ = 1.0 - std::pow(0.001, 1.0 / (0.25 * sampleRate));
  releaseCoef_ = 1.0 - std::pow(0.001, 1.0 / (0.2 * sampleRate));
  shaper_.fill();
  inputLowPass_ = designButterworthLowPass(3500.0f, sampleRate);
  midBoost_ = designPeakingEq(400.0f, 9.0f, sampleRate, 0.707106769f);
  highPass_ = designResonantHighPass(180.0f, sampleRate, 1.41421354f);
}

void PreampStage::setDistort(float v) {
  flags_ = (flags_ & ~kModeMask) | (v >= 0.5f ? kDistortion : 0u);
  previousSample_ = 0.0f;
}

void PreampStage::setBoost(float v) {
  boostTarget_ = static_cast<float>(std::pow(2.0, 6.0 * v));
  flags_ |= kBoostGliding;
}

void PreampStage::processBlock(float* buffer, int32_t n) {
  if (n <= 0) return;
  if (distortion()) {
    processDistortion(buffer, n);
    return;
  }
  for (int32_t i = 0; i < n; ++i) buffer[i] *= 7.0f;
}

void PreampStage::processDistortion(float* buffer, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    float u = inputLowPass_.run(buffer[i] + 1e-20f);
    float v = u * boostGain_;
    float quarter = 0.25f * v;
    float d = quarter * quarter - envelope_;
    envelope_ = static_cast<float>(envelope_ + d * (d > 0.0f ? attackCoef_ : releaseCoef_));
    envelope_ = std::min(envelope_, 8.0f);
    float h = highPass_.run(midBoost_.run(v));
    float c = clampNanLow(h + envelope_, 1.0f);
    float p = previousSample_;
    float q1 = 0.75f * p + 0.25f * c;
    float q2 = 0.5f * p + 0.5f * c;
    float q3 = 0.25f * p + 0.75f * c;
    previousSample_ = c;
    float s0 = shaper_.lookup(2047.0f * p + 2048.0f);
    float s1 = shaper_.lookup(2047.0f * q1 + 2048.0f);
    float s2 = shaper_.lookup(2047.0f * q2 + 2048.0f);
    float s3 = shaper_.lookup(2047.0f * q3 + 2048.0f);
    float e0 = decimator4to2_.processPair(s0, s1);
    float e1 = decimator4to2_.processPair(s2, s3);
    buffer[i] = decimator2to1_.processPair(e0, e1);
    if (flags_ & kBoostGliding) {
      float g = static_cast<float>(boostGain_ + (boostTarget_ - boostGain_) * releaseCoef_);
      if (0.99 * g < boostTarget_ && boostTarget_ < 1.01 * g) {
        boostGain_ = boostTarget_;
        flags_ &= ~kBoostGliding;
      } else {
        boostGain_ = g;
      }
    }
  }
}

void PowerampStage::prepare(float) {
  previousSample_ = 0.0f;
  shaper_.fill();
}

void PowerampStage::processBlock(float* buffer, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    float v = clampNanLow(buffer[i] + 1e-20f, 7.9921875f);
    float q0 = previousSample_;
    float q1 = 0.5f * (previousSample_ + v);
    previousSample_ = v;
    float s0 = shaper_.lookup(256.0f * q0 + 2048.0f);
    float s1 = shaper_.lookup(256.0f * q1 + 2048.0f);
    buffer[i] = decimator_.processPair(s0, s1);
  }
}

}  // namespace dsp
