#include "dsp/tone_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace dsp {

void ToneStage::setSampleRate(float sampleRate) {
  sampleRate_ = sampleRate;
  toneSmoothing_ = static_cast<float>(std::pow(0.001, 1.0 / sampleRate));
  tonePeriod_ = std::max(1, static_cast<int32_t>(sampleRate / 500.0));
}

void ToneStage::resume(float presence, float tone) {
  presenceCurrent_ = presenceTarget_ = presence;
  toneCurrent_ = toneTarget_ = tone;
  toneCountdown_ = 1;
}

namespace {

bool sameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

// steps glide steps from current toward target. A step that leaves the value
// the same bit for bit leaves it so for good (the next step has the same
// operands), so the loop ends there.
float glide(float current, float target, float smoothing, int32_t steps) {
  for (int32_t k = 0; k < steps; ++k) {
    float next = current + (target - current) * smoothing;
    if (sameBits(next, current)) break;
    current = next;
  }
  return current;
}

}  // namespace

// Cut at every redesign (which comes first in its sample); between two, the
// glides and the two filters run as separate passes. front(x) is what comes
// before the tone stage, one sample at a time.
template <typename Front>
void ToneStage::run(float* buffer, int32_t n, Front&& front) {
  int32_t i = 0;
  while (i < n) {
    if (toneCountdown_ == 1) {
      // A design from the same values as the one in force would give the
      // same coefficients again.
      if (!designed_ || !sameBits(toneCurrent_, designedTone_) ||
          !sameBits(sampleRate_, designedRate_)) {
        toneFilter_ =
            designHighShelf(1500.0f, 24.0f * (toneCurrent_ - 1.0f), sampleRate_, 1.41421366f);
      }
      if (!designed_ || !sameBits(presenceCurrent_, designedPresence_) ||
          !sameBits(sampleRate_, designedRate_)) {
        presenceFilter_ =
            designPeakingEq(320.0f, 24.0f * presenceCurrent_ - 12.0f, sampleRate_, 0.707106769f);
      }
      designed_ = true;
      designedTone_ = toneCurrent_;
      designedPresence_ = presenceCurrent_;
      designedRate_ = sampleRate_;
      toneCountdown_ = tonePeriod_ + 1;
    }
    const int32_t m = std::min(n - i, toneCountdown_ - 1);
    presenceCurrent_ = glide(presenceCurrent_, presenceTarget_, toneSmoothing_, m);
    toneCurrent_ = glide(toneCurrent_, toneTarget_, toneSmoothing_, m);
    BiquadDF1 bell = presenceFilter_;
    BiquadDF1 shelf = toneFilter_;
    float* x = buffer + i;
#if defined(TONMARK_BIQUAD_SSE2)
    if (m >= 3) {
      // The bell and the shelf as the two lanes of one double-precision
      // pair, the shelf two samples behind (so that the bell's output is a
      // step old when the shelf takes it); each filter still sees its
      // samples in order.
      float bA = bell.run(front(x[0]));  // in flight: sample k - 2 out of the bell
      float bB = bell.run(front(x[1]));  // sample k - 1 out of the bell
      BiquadDF1Pair pair(bell, shelf);
      for (int32_t k = 2; k < m; ++k) {
        __m128 y = pair.run(_mm_setr_ps(front(x[k]), bA + 1e-20f, 0.0f, 0.0f));
        x[k - 2] = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
        bA = bB;
        bB = _mm_cvtss_f32(y);
      }
      pair.store(bell, shelf);
      x[m - 2] = shelf.run(bA + 1e-20f);
      x[m - 1] = shelf.run(bB + 1e-20f);
    } else {
      for (int32_t k = 0; k < m; ++k) x[k] = shelf.run(bell.run(front(x[k])) + 1e-20f);
    }
#else
    for (int32_t k = 0; k < m; ++k) x[k] = shelf.run(bell.run(front(x[k])) + 1e-20f);
#endif
    presenceFilter_ = bell;
    toneFilter_ = shelf;
    toneCountdown_ -= m;
    i += m;
  }
}

void ToneStage::processBlock(float* buffer, int32_t n) {
  run(buffer, n, [](float x) { return x; });
}

void ToneStage::processBlock(float* buffer, int32_t n, Compressor& front) {
  if (n <= 0) return;
  Compressor::BlockRun compressor(front);
  run(buffer, n, [&compressor](float x) { return compressor.run(x); });
  compressor.finish();
}

}  // namespace dsp
