#pragma once
// Feed-forward hard-knee peak compressor. The static curve is a 1024-entry
// gain table over input magnitudes i / 512; the gain (not a detector) glides
// toward it, with the attack coefficient while it falls and the release
// coefficient while it rises.
//
// Threads: the setters may run on any thread, also while processBlock runs on
// the audio thread. Each setter builds a whole new set of coefficients and
// table off the audio path and publishes it lock-free; processBlock takes the
// newest complete set once per block. Nothing allocates.

#include <atomic>
#include <cmath>
#include <cstdint>

#include "dsp/handover.h"

namespace dsp {

struct CompressorSettings {
  float makeupGain = 1.0f;
  double attackCoef = 1.0;
  double releaseCoef = 1.0;
  float gainTable[1024] = {};
};

class Compressor {
 public:
  Compressor();

  // Values are the normalised parameters, 0..1.
  void setThreshold(float v);                    // 36 v - 36 dB
  void setRatio(float v);                        // 19 v + 1 : 1
  void setMakeupGain(float v);                   // 36 v - 18 dB
  void setAttack(float v, float sampleRate);     // 250 v ms
  void setRelease(float v, float sampleRate);    // 2475 v + 25 ms

  // n mono samples in place; nothing happens for n <= 0. Audio thread only.
  void processBlock(float* buffer, int32_t n);

  // One block's samples one at a time, for a stage that runs the compressor
  // inside its own loop: the constructor takes the newest settings, as
  // processBlock does; run is one sample of processBlock; finish keeps the
  // gain. Audio thread only; one at a time, and never for a block of n <= 0.
  class BlockRun {
   public:
    explicit BlockRun(Compressor& c)
        : owner_(c), s_(c.sets_.latest()), table_(s_.gainTable), attack_(s_.attackCoef),
          release_(s_.releaseCoef), makeup_(s_.makeupGain), env_(c.envelope_) {}
    float run(float x) {
      float p = std::fabs(x) * 512.0f;
      // NaN and magnitudes of 2 and above take the last entry.
      int32_t k = p < 1024.0f ? static_cast<int32_t>(p) : 1023;
      float d = table_[k] - env_;
      env_ = static_cast<float>(env_ + d * (d > 0.0f ? release_ : attack_));
      return x * env_ * makeup_;
    }
    void finish() { owner_.envelope_ = env_; }

   private:
    Compressor& owner_;
    const CompressorSettings& s_;
    const float* table_;
    double attack_;
    double release_;
    float makeup_;
    float env_;
  };

  float envelope() const { return envelope_; }
  // The newest published set (audio thread, or when no setter runs).
  const CompressorSettings& settings() { return sets_.latest(); }

 private:
  void rebuild();

  float envelope_ = 1.0f;
  TripleBuffer<CompressorSettings> sets_;
  WriterClaim claim_;

  // The newest parameter values, written by the setters.
  std::atomic<float> attack_{0.1f};
  std::atomic<float> release_{0.1f};
  std::atomic<float> threshold_{0.8f};
  std::atomic<float> ratio_{0.1f};
  std::atomic<float> gain_{0.25f};
  std::atomic<float> attackRate_{0.0f};   // 0: attack never set
  std::atomic<float> releaseRate_{0.0f};  // 0: release never set
  std::atomic<uint32_t> tableWanted_{0};  // threshold or ratio has been set

  // Owned by the thread holding the writer claim.
  CompressorSettings staging_;
  float stagedThreshold_ = -1.0f;
  float stagedRatio_ = -1.0f;
};

}  // namespace dsp
