#include "dsp/room_stage.h"

#include <algorithm>
#include <cmath>

namespace dsp {

namespace {

const float kBaseDelays[RoomStage::kTapCount] = {36.0f, 73.0f, 127.0f, 146.0f, 197.0f, 347.0f};
const float kBaseGains[RoomStage::kTapCount] = {14.0f, 12.0f, 12.0f, 12.0f, 12.0f, 10.0f};

}  // namespace

RoomStage::RoomStage() {
  std::fill(delayLine_, delayLine_ + kLineLength, 0.0f);
  for (int i = 0; i < kTapCount; ++i) {
    taps_[i] = RoomTap{kBaseDelays[i], kBaseDelays[i], kBaseGains[i], kBaseGains[i]};
  }
}

void RoomStage::updateTargets(float size, float color, float sampleRate) {
  double speaker = 13.0 * size + 2.2;
  if (sampleRate != roomRate_) {
    outputPeriod_ = std::max(1, static_cast<int32_t>(sampleRate / 100.0));
    roomSmoothing_ = static_cast<float>(1.0 - std::pow(0.001, 2.0 / sampleRate));
    sizeStep_ = static_cast<float>(2.0 / sampleRate);
    roomRate_ = sampleRate;
  }
  mixTarget_ = static_cast<float>(color / 14.0);
  sizeTarget_ = static_cast<float>((speaker / 12.0) * (sampleRate / 44100.0));
  cutoffTarget_ = static_cast<float>(6.5 / speaker);
}

void RoomStage::reset() {
  for (RoomTap& t : taps_) {
    t.delay = t.baseDelay;
    t.gain = t.baseGain;
  }
  highPass1_.clearState();
  highPass2_.clearState();
  lowPass_.clearState();
  std::fill(delayLine_, delayLine_ + kLineLength, 0.0f);
  writeIndex_ = 0;
  mixCurrent_ = mixTarget_;
  sizeCurrent_ = sizeTarget_;
  cutoffCurrent_ = cutoffTarget_;
}

float RoomStage::step(float x) {
  if (--outputCountdown_ == 0) {
    BiquadCoefs hp = designButterworthHighPass(cutoffCurrent_ * 200.0f, roomRate_);
    highPass1_ = hp;
    highPass2_ = hp;
    lowPass_ = designButterworthLowPass(std::min(cutoffCurrent_ * 7000.0f, 16000.0f), roomRate_);
    outputCountdown_ = outputPeriod_;
  }
  mixCurrent_ += (mixTarget_ - mixCurrent_) * roomSmoothing_;
  cutoffCurrent_ += (cutoffTarget_ - cutoffCurrent_) * roomSmoothing_;
  if (sizeCurrent_ != sizeTarget_) {
    float n = sizeCurrent_ < sizeTarget_ ? sizeCurrent_ + sizeStep_ : sizeCurrent_ - sizeStep_;
    if (n + sizeStep_ <= sizeTarget_ || n - sizeStep_ >= sizeTarget_) {
      sizeCurrent_ = n;
    } else {
      sizeCurrent_ = sizeTarget_;
    }
  }
  float acc = 0.0f;
  const float w = static_cast<float>(writeIndex_);
  for (const RoomTap& t : taps_) {
    float pos = w - t.delay * sizeCurrent_;
    while (pos < 0.0f) pos += static_cast<float>(kLineLength);
    int32_t j = static_cast<int32_t>(pos);
    float f = pos - static_cast<float>(j);
    // A tiny negative position plus the ring length can round up to the
    // length itself: that slot is slot 0.
    j &= kLineMask;
    float lo = delayLine_[j];
    acc += (lo + f * (delayLine_[(j + 1) & kLineMask] - lo)) * t.gain;
  }
  float y = (acc * mixCurrent_ + x) * 0.43f;
  delayLine_[writeIndex_] = x;
  writeIndex_ = (writeIndex_ + 1) & kLineMask;
  float u = highPass1_.run(y + denormalOffset_);
  float v = highPass2_.run(u + denormalOffset_);
  float z = lowPass_.run(v);
  denormalOffset_ = -denormalOffset_;
  return z;
}

}  // namespace dsp
