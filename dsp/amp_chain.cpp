#include "dsp/amp_chain.h"

#include <algorithm>
#include <cmath>

#include "dsp/denormals.h"

namespace dsp {

namespace {

// Mono samples that are not numbers, infinite, or beyond about 300 dB above
// full scale are taken as silence: no stage can overflow below this bound,
// and one bad sample cannot leave a filter state at infinity or NaN.
constexpr float kLargestInput = 1e15f;

constexpr uint32_t bit(int32_t index) { return 1u << index; }

}  // namespace

AmpChain::AmpChain() {
  std::fill(workBuffer_, workBuffer_ + kWorkBufferLength, 0.0f);
  setSampleRate(44100.0f);
  const float zeros[kNumParams] = {};
  resume(zeros);
}

void AmpChain::setSampleRate(float sampleRate) {
  if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate)) return;
  sampleRate = std::clamp(sampleRate, kLowestRate, kHighestRate);
  applyPending();
  sampleRate_.store(sampleRate, std::memory_order_relaxed);
  tone_.setSampleRate(sampleRate);
  preamp_.prepare(sampleRate);
  poweramp_.prepare(sampleRate);
  // prepare leaves the pre-amplifier clean and its boost at rest: the mode
  // and boost come back from the values, as a resume would bring them.
  preamp_.setDistort(value(kDistort));
  preamp_.setBoost(value(kBoost));
  compressor_.setAttack(value(kCompAttack), sampleRate);
  compressor_.setRelease(value(kCompRelease), sampleRate);
  room_.updateTargets(value(kSize), value(kColor), sampleRate);
}

void AmpChain::resume(const float* storedValues) {
  applyPending();
  for (int32_t index : {kPresence, kTone, kSize, kColor}) {
    posted_[index].store(usable(storedValues[index]), std::memory_order_relaxed);
  }
  room_.updateTargets(value(kSize), value(kColor), sampleRate());
  room_.reset();
  tone_.resume(value(kPresence), value(kTone));
}

void AmpChain::setParameter(int32_t index, float value) {
  if (index < 0 || index >= kNumParams) return;
  value = usable(value);
  posted_[index].store(value, std::memory_order_relaxed);
  switch (index) {
    case kCompThreshold:
      compressor_.setThreshold(value);
      return;
    case kCompRatio:
      compressor_.setRatio(value);
      return;
    case kCompGain:
      compressor_.setMakeupGain(value);
      return;
    case kCompAttack:
      compressor_.setAttack(value, sampleRate());
      return;
    case kCompRelease:
      compressor_.setRelease(value, sampleRate());
      return;
    case kSize:
    case kColor:
    case kPresence:
    case kTone:
    case kDistort:
    case kBoost:
      pending_.fetch_or(bit(index), std::memory_order_release);
      return;
    default:
      return;
  }
}

void AmpChain::applyPending() {
  uint32_t changed = pending_.exchange(0, std::memory_order_acquire);
  if (changed == 0) return;
  auto posted = [this](int32_t index) { return posted_[index].load(std::memory_order_relaxed); };
  if (changed & bit(kPresence)) tone_.setPresenceTarget(posted(kPresence));
  if (changed & bit(kTone)) tone_.setToneTarget(posted(kTone));
  if (changed & bit(kDistort)) preamp_.setDistort(posted(kDistort));
  if (changed & bit(kBoost)) preamp_.setBoost(posted(kBoost));
  if (changed & (bit(kSize) | bit(kColor))) {
    room_.updateTargets(posted(kSize), posted(kColor), sampleRate());
  }
}

void AmpChain::process(const float* const* inputs, float* const* outputs, int32_t sampleFrames,
                       bool accumulate) {
  if (sampleFrames <= 0) return;
  ScopedFlushDenormals flush;
  applyPending();
  for (int32_t done = 0; done < sampleFrames;) {
    int32_t n = std::min(sampleFrames - done, kWorkBufferLength);
    processPiece(inputs[0] + done, inputs[1] + done, outputs[0] + done, outputs[1] + done, n,
                 accumulate);
    done += n;
  }
}

void AmpChain::processPiece(const float* in0, const float* in1, float* out0, float* out1,
                            int32_t n, bool accumulate) {
  float* w = workBuffer_;
  for (int32_t i = 0; i < n; ++i) {
    float m = (in0[i] + in1[i]) * 0.5f;
    w[i] = std::fabs(m) <= kLargestInput ? m : 0.0f;
  }
  tone_.processBlock(w, n, compressor_);  // the compressor, then the tone stage
  preamp_.processBlock(w, n, poweramp_);  // the pre-amplifier, then the power amplifier
  room_.processBlock(w, n);
  if (accumulate) {
    for (int32_t i = 0; i < n; ++i) {
      out0[i] += w[i];
      out1[i] += w[i];
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      out0[i] = w[i];
      out1[i] = w[i];
    }
  }
}

}  // namespace dsp
