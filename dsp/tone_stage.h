#pragma once
// The tone stage: a "Presence" bell at 320 Hz (-12 .. +12 dB) followed by a
// "Tone" high shelf at 1500 Hz (-24 .. 0 dB), both redesigned every
// trunc(rate / 500) samples from current values that follow their targets
// once per sample.
//
// Audio thread: processBlock. The chain sets targets and resumes it.

#include <cstdint>

#include "dsp/biquad.h"
#include "dsp/compressor.h"

namespace dsp {

class ToneStage {
 public:
  void setSampleRate(float sampleRate);
  // Current values and targets straight to the stored values; the next
  // sample redesigns both filters.
  void resume(float presence, float tone);
  void setPresenceTarget(float v) { presenceTarget_ = v; }
  void setToneTarget(float v) { toneTarget_ = v; }
  void processBlock(float* buffer, int32_t n);
  // The compressor's processBlock and then this one's, in one loop: the same
  // result, with the two stages' recursions overlapping.
  void processBlock(float* buffer, int32_t n, Compressor& front);

  float presenceCurrent() const { return presenceCurrent_; }
  float toneCurrent() const { return toneCurrent_; }
  const BiquadDF1& presenceFilter() const { return presenceFilter_; }
  const BiquadDF1& toneFilter() const { return toneFilter_; }

  template <typename F>
  void forEachState(F&& f) const {
    f(presenceCurrent_);
    f(toneCurrent_);
    presenceFilter_.forEachState(f);
    toneFilter_.forEachState(f);
  }

 private:
  float presenceCurrent_ = 0.5f;
  float presenceTarget_ = 0.5f;
  float toneCurrent_ = 0.5f;
  float toneTarget_ = 0.5f;
  float toneSmoothing_ = 0.0f;
  BiquadDF1 presenceFilter_;
  BiquadDF1 toneFilter_;
  int32_t tonePeriod_ = 88;
  int32_t toneCountdown_ = 1;
  float sampleRate_ = 44100.0f;
  // The values the filters' coefficients were last designed from.
  bool designed_ = false;
  float designedTone_ = 0.0f;
  float designedPresence_ = 0.0f;
  float designedRate_ = 0.0f;

  template <typename Front>
  void run(float* buffer, int32_t n, Front&& front);
};

}  // namespace dsp
