#include "dsp/tone_stage.h"

#include <algorithm>
#include <cmath>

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

// Cut at every redesign (which comes first in its sample); between two, the
// glides and the two filters run as separate passes.
void ToneStage::processBlock(float* buffer, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    if (toneCountdown_ == 1) {
      toneFilter_ =
          designHighShelf(1500.0f, 24.0f * (toneCurrent_ - 1.0f), sampleRate_, 1.41421366f);
      presenceFilter_ =
          designPeakingEq(320.0f, 24.0f * presenceCurrent_ - 12.0f, sampleRate_, 0.707106769f);
      toneCountdown_ = tonePeriod_ + 1;
    }
    const int32_t m = std::min(n - i, toneCountdown_ - 1);
    float presence = presenceCurrent_;
    float tone = toneCurrent_;
    for (int32_t k = 0; k < m; ++k) {
      presence += (presenceTarget_ - presence) * toneSmoothing_;
      tone += (toneTarget_ - tone) * toneSmoothing_;
    }
    presenceCurrent_ = presence;
    toneCurrent_ = tone;
    BiquadDF1 bell = presenceFilter_;
    BiquadDF1 shelf = toneFilter_;
    float* x = buffer + i;
    for (int32_t k = 0; k < m; ++k) x[k] = shelf.run(bell.run(x[k]) + 1e-20f);
    presenceFilter_ = bell;
    toneFilter_ = shelf;
    toneCountdown_ -= m;
    i += m;
  }
}

}  // namespace dsp
