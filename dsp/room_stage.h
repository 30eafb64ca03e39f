#pragma once
// The cabinet and room: six short reflections read from a delay line of the
// stage's input, mixed with the direct sound, then band-limited by two
// Butterworth high-pass sections and one low-pass section whose corners
// follow the speaker size. Mix and cutoff glide, the delay scale slews at a
// fixed rate; the output filters are redesigned every rate / 100 samples.
//
// Audio thread: step and processBlock. updateTargets and reset are applied
// by the chain (on the audio thread, or while the effect is suspended).

#include <cstdint>

#include "dsp/biquad.h"

namespace dsp {

struct RoomTap {
  float delay;      // samples at size factor 1
  float baseDelay;  // what delay is reset to
  float gain;
  float baseGain;
};

class RoomStage {
 public:
  static constexpr int32_t kLineLength = 16384;
  static constexpr int32_t kLineMask = kLineLength - 1;
  static constexpr int kTapCount = 6;

  RoomStage();

  // From the stored "Size" and "Color" values and the current sample rate.
  void updateTargets(float size, float color, float sampleRate);
  // Taps restored, line and output filters cleared, glides set to targets.
  // Output filters whose coefficients are not finite (designed from a value
  // that was not a number) are designed anew at once, so the cleared state
  // stays finite; finite ones keep the running redesign period.
  void reset();

  float step(float x) {
    processBlock(&x, 1);
    return x;
  }
  void processBlock(float* buffer, int32_t n);

  float sizeCurrent() const { return sizeCurrent_; }
  float sizeTarget() const { return sizeTarget_; }
  float mixCurrent() const { return mixCurrent_; }
  float mixTarget() const { return mixTarget_; }
  float cutoffCurrent() const { return cutoffCurrent_; }
  float cutoffTarget() const { return cutoffTarget_; }
  float denormalOffset() const { return denormalOffset_; }
  int32_t outputPeriod() const { return outputPeriod_; }
  int32_t writeIndex() const { return writeIndex_; }
  const RoomTap& tap(int i) const { return taps_[i]; }
  const float* delayLine() const { return delayLine_; }
  const BiquadDF1& highPass1() const { return highPass1_; }
  const BiquadDF1& highPass2() const { return highPass2_; }
  const BiquadDF1& lowPass() const { return lowPass_; }

  // Every value that carries from sample to sample, for tests.
  template <typename F>
  void forEachState(F&& f) const {
    for (float v : delayLine_) f(v);
    highPass1_.forEachState(f);
    highPass2_.forEachState(f);
    lowPass_.forEachState(f);
    f(sizeCurrent_);
    f(mixCurrent_);
    f(cutoffCurrent_);
  }

  static constexpr int32_t kPassLength = 256;

 private:
  void redesignOutputFilters();
  // A stretch without a redesign, at most kPassLength samples.
  void processPass(float* buffer, int32_t n);
  // The same, sample by sample: for delays so short or so long that a pass
  // would write the line before reading it.
  void processSerial(float* buffer, int32_t n);

  float delayLine_[kLineLength];
  int32_t writeIndex_ = 0;
  RoomTap taps_[kTapCount];
  BiquadDF1 highPass1_;
  BiquadDF1 highPass2_;
  BiquadDF1 lowPass_;
  float denormalOffset_ = 1.00000001e-10f;
  float sizeStep_ = 0.0f;
  float roomSmoothing_ = 0.0f;
  float sizeCurrent_ = -1.0f;
  float sizeTarget_ = -1.0f;
  float mixCurrent_ = -1.0f;
  float mixTarget_ = -1.0f;
  float cutoffCurrent_ = 1.0f;
  float cutoffTarget_ = 1.0f;
  int32_t outputPeriod_ = 441;
  int32_t outputCountdown_ = 1;
  float roomRate_ = -1.0f;
  // The values the output filters' coefficients were last designed from.
  bool designed_ = false;
  float designedCutoff_ = 0.0f;
  float designedRate_ = 0.0f;
  // Scratch of one pass.
  float mixOf_[kPassLength];
  float sizeOf_[kPassLength];
  float dry_[kPassLength];
};

}  // namespace dsp
