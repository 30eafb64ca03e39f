/*
 * Turns normalised parameters into a gain table and glide coefficients, then applies them to
 * audio. Each setter stores its raw value in an atomic before calling rebuild, which derives a
 * full record under the writer claim and publishes it. processBlock picks that record up at its
 * next block.
 */
#include "dsp/compressor.h"

#include <cmath>

namespace dsp {

Compressor::Compressor() { sets_.fill(staging_); }

void Compressor::setThreshold(float v) {
  threshold_.store(v, std::memory_order_relaxed);
  tableWanted_.store(1, std::memory_order_relaxed);
  rebuild();
}

void Compressor::setRatio(float v) {
  ratio_.store(v, std::memory_order_relaxed);
  tableWanted_.store(1, std::memory_order_relaxed);
  rebuild();
}

void Compressor::setMakeupGain(float v) {
  gain_.store(v, std::memory_order_relaxed);
  rebuild();
}

void Compressor::setAttack(float v, float sampleRate) {
  attack_.store(v, std::memory_order_relaxed);
  attackRate_.store(sampleRate, std::memory_order_relaxed);
  rebuild();
}

void Compressor::setRelease(float v, float sampleRate) {
  release_.store(v, std::memory_order_relaxed);
  releaseRate_.store(sampleRate, std::memory_order_relaxed);
  rebuild();
}

void Compressor::rebuild() {
  claim_.request([this] {
    CompressorSettings& s = staging_;
    float threshold = threshold_.load(std::memory_order_relaxed);
    float ratio = ratio_.load(std::memory_order_relaxed);
    // An unchanged threshold and ratio leave the staged table valid, sparing up to 1024 pow calls.
    if (tableWanted_.load(std::memory_order_relaxed) != 0 &&
        (threshold != stagedThreshold_ || ratio != stagedRatio_)) {
      double thr = std::pow(10.0, (36.0 * threshold - 36.0) / 20.0);
      double r = 19.0 * ratio + 1.0;
      double e = 1.0 / r - 1.0;
      for (int i = 0; i < 1024; ++i) {
        double x = i / 512.0;
        // With thr 1 and r 2, e is -0.5, so x = 1.5 (i = 768) gets about 0.816.
        s.gainTable[i] = x <= thr ? 1.0f : static_cast<float>(std::pow(x * (1.0 / thr), e));
      }
      stagedThreshold_ = threshold;
      stagedRatio_ = ratio;
    }
    s.makeupGain =
        static_cast<float>(std::pow(10.0, (36.0 * gain_.load(std::memory_order_relaxed) - 18.0) / 20.0));
    float attackRate = attackRate_.load(std::memory_order_relaxed);
    if (attackRate != 0.0f) {
      double t = 250.0 * attack_.load(std::memory_order_relaxed);
      // Covers 99.9% of a step in t ms: 25 ms at 48000 Hz is 1200 samples, giving about 0.00574.
      // Zero t would divide by zero.
      s.attackCoef = t == 0.0 ? 1.0 : 1.0 - std::pow(0.001, 1.0 / (t * attackRate / 1000.0));
    }
    float releaseRate = releaseRate_.load(std::memory_order_relaxed);
    if (releaseRate != 0.0f) {
      double t = 2475.0 * release_.load(std::memory_order_relaxed) + 25.0;
      s.releaseCoef = 1.0 - std::pow(0.001, 1.0 / (t * releaseRate / 1000.0));
    }
    // The back slot holds an older set, so copy everything, including parts not recomputed here.
    sets_.back() = s;
    sets_.publish();
  });
}

void Compressor::processBlock(float* buffer, int32_t n) {
  if (n <= 0) return;
  BlockRun run(*this);
  for (int32_t i = 0; i < n; ++i) buffer[i] = run.run(buffer[i]);
  // Stores the run's private envelope copy, so the next block continues from this gain.
  run.finish();
}

}  // namespace dsp
