#pragma once
// The amplifier's mono signal chain behind a stereo interface: compressor,
// tone stage, pre-amplifier, power amplifier, room stage.
//
// Placeholder interface: the block loop passes the mono sum through until the
// stages are in. The effect owns one AmpChain as a plain member; nothing here
// allocates.

#include <cstdint>

namespace dsp {

// Parameter indices, in the order the host sees them.
enum ParamIndex : int32_t {
  kCompThreshold = 0,
  kCompRatio,
  kCompGain,
  kCompAttack,
  kCompRelease,
  kPresence,
  kTone,
  kDistort,
  kBoost,
  kSize,
  kColor,
  kNumParams
};

class AmpChain {
 public:
  AmpChain() = default;

  // Rate-dependent values of every stage (called while the effect is
  // suspended; resume follows).
  void setSampleRate(float sampleRate) { sampleRate_ = sampleRate; }

  // The DSP part of the host's resume: storedValues are the eleven stored
  // parameter values. The effect re-applies its current program afterwards.
  void resume(const float* storedValues) { (void)storedValues; }

  // The DSP action of setParameter(index, value); storedValues already hold
  // the new value.
  void setParameter(int32_t index, float value, const float* storedValues) {
    (void)index;
    (void)value;
    (void)storedValues;
  }

  // One block: the two inputs are summed to mono, processed, and written to
  // both outputs (accumulate = false) or added to them (accumulate = true).
  void process(const float* const* inputs, float* const* outputs, int32_t sampleFrames,
               bool accumulate) {
    for (int32_t i = 0; i < sampleFrames; ++i) {
      float y = (inputs[0][i] + inputs[1][i]) * 0.5f;
      if (accumulate) {
        outputs[0][i] += y;
        outputs[1][i] += y;
      } else {
        outputs[0][i] = y;
        outputs[1][i] = y;
      }
    }
  }

  float sampleRate() const { return sampleRate_; }

 private:
  float sampleRate_ = 44100.0f;
};

}  // namespace dsp
