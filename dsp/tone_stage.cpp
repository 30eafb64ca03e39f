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

void ToneStage::processBlock(float* buffer, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    if (--toneCountdown_ == 0) {
      toneFilter_ =
          designHighShelf(1500.0f, 24.0f * (toneCurrent_ - 1.0f), sampleRate_, 1.41421366f);
      presenceFilter_ =
          designPeakingEq(320.0f, 24.0f * presenceCurrent_ - 12.0f, sampleRate_, 0.707106769f);
      toneCountdown_ = tonePeriod_;
    }
    presenceCurrent_ += (presenceTarget_ - presenceCurrent_) * toneSmoothing_;
    toneCurrent_ += (toneTarget_ - toneCurrent_) * toneSmoothing_;
    float y = presenceFilter_.run(buffer[i]);
    buffer[i] = toneFilter_.run(y + 1e-20f);
  }
}

}  // namespace dsp
