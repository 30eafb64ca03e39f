#pragma once
// The amplifier's mono signal chain behind a stereo interface: compressor,
// tone stage, pre-amplifier, power amplifier, room stage, run in place on a
// 65536-sample mono work buffer.
//
// The effect owns one AmpChain as a plain member; nothing here allocates. It
// is ready at construction as if the host had called setSampleRate(44100)
// and resume() with every stored value 0.
//
// Threads: process runs on the audio thread. setParameter may come from any
// thread at any time: the compressor publishes whole coefficient sets and
// gain tables lock-free (see Compressor), every other change is posted to the
// audio thread and applied at the start of the next block, so a change made
// between blocks acts exactly as if it ran at once. Only the changed value is
// posted. setSampleRate and resume come while the effect is suspended.
//
// Values: whatever a host passes (NaN, infinities, values outside 0..1) is
// made finite and limited to 0..1 here, before any stage sees it (NaN
// becomes 0); values in 0..1 pass unchanged. A sample rate that is not a
// positive number changes nothing.

#include <atomic>
#include <cstdint>

#include "dsp/biquad.h"
#include "dsp/compressor.h"
#include "dsp/room_stage.h"
#include "dsp/saturation.h"
#include "dsp/tone_stage.h"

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
  static constexpr int32_t kWorkBufferLength = 65536;

  AmpChain();

  // Every rate-dependent value follows the new rate: the tone stage, the
  // saturation stages' filters and tables, the compressor's time constants
  // and the room's targets. The pre-amplifier keeps the mode and boost the
  // last values set say (its prepare starts clean), so a host that changes
  // the rate without a resume hears the same settings. Rates are limited to
  // kLowestRate..kHighestRate; one that is not a positive number is ignored.
  void setSampleRate(float sampleRate);
  static constexpr float kLowestRate = 1000.0f;
  static constexpr float kHighestRate = 1000000.0f;

  // The DSP part of the host's resume: storedValues are the eleven stored
  // parameter values. The effect re-applies its current program afterwards.
  void resume(const float* storedValues);

  // The DSP action of setParameter(index, value). Indices outside 0..10
  // change nothing.
  void setParameter(int32_t index, float value);
  // The same; storedValues is no longer read (the chain keeps the newest
  // value of every parameter itself). Kept for existing callers.
  void setParameter(int32_t index, float value, const float* storedValues) {
    (void)storedValues;
    setParameter(index, value);
  }

  // What the stages are given for a parameter value: finite and within
  // 0..1, NaN as 0; values in 0..1 unchanged.
  static float usable(float value) { return value >= 0.0f ? (value <= 1.0f ? value : 1.0f) : 0.0f; }

  // The (usable) value of a parameter as last set, for tests.
  float value(int32_t index) const { return posted_[index].load(std::memory_order_relaxed); }

  // One block: the two inputs are summed to mono, processed, and written to
  // both outputs (accumulate = false) or added to them (accumulate = true).
  // Inputs may be the outputs. Blocks longer than the work buffer run in
  // pieces with the same result.
  void process(const float* const* inputs, float* const* outputs, int32_t sampleFrames,
               bool accumulate);

  float sampleRate() const { return sampleRate_.load(std::memory_order_relaxed); }

  // For tests and tools. Call only when no block runs.
  Compressor& compressor() { return compressor_; }
  const PreampStage& preamp() const { return preamp_; }
  const PowerampStage& poweramp() const { return poweramp_; }
  const RoomStage& room() const { return room_; }
  const ToneStage& tone() const { return tone_; }
  const BiquadDF1& presenceFilter() const { return tone_.presenceFilter(); }
  const BiquadDF1& toneFilter() const { return tone_.toneFilter(); }
  float presenceCurrent() const { return tone_.presenceCurrent(); }
  float toneCurrent() const { return tone_.toneCurrent(); }

  // Every value of every stage that carries from sample to sample, for tests.
  template <typename F>
  void forEachState(F&& f) {
    f(compressor_.envelope());
    tone_.forEachState(f);
    preamp_.forEachState(f);
    poweramp_.forEachState(f);
    room_.forEachState(f);
  }

 private:
  void applyPending();
  void processPiece(const float* in0, const float* in1, float* out0, float* out1, int32_t n,
                    bool accumulate);

  std::atomic<float> sampleRate_{44100.0f};
  float workBuffer_[kWorkBufferLength];

  Compressor compressor_;

  ToneStage tone_;

  PreampStage preamp_;
  PowerampStage poweramp_;
  RoomStage room_;

  // The newest usable value of every parameter, and one bit per parameter
  // index whose change the audio thread has not applied yet (the compressor
  // applies its own at once).
  std::atomic<float> posted_[kNumParams] = {};
  std::atomic<uint32_t> pending_{0};
};

}  // namespace dsp
