#pragma once
// Shared helpers of the chain tests: a deterministic guitar-like test signal
// and a chain with a program applied the way the effect applies one.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/amp_chain.h"

namespace chaintest {

struct Program {
  float values[dsp::kNumParams];
};

// Distortion on, every stage doing something.
constexpr Program kCrunch = {{0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.4f, 0.8f}};
// Clean, short room, fast compressor.
constexpr Program kClean = {{0.8f, 0.2f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.3f}};
// Heavy: full boost, biggest speaker, loud reflections.
constexpr Program kHeavy = {{0.3f, 1.0f, 0.7f, 0.02f, 0.6f, 1.0f, 0.2f, 1.0f, 1.0f, 1.0f, 1.0f}};

inline void applyProgram(dsp::AmpChain& chain, const float* values) {
  for (int32_t i = 0; i < dsp::kNumParams; ++i) chain.setParameter(i, values[i], values);
}

// setSampleRate, resume and the program, as a host and the effect do.
inline std::unique_ptr<dsp::AmpChain> makeChain(const Program& p, float sampleRate = 44100.0f) {
  auto chain = std::make_unique<dsp::AmpChain>();
  chain->setSampleRate(sampleRate);
  chain->resume(p.values);
  applyProgram(*chain, p.values);
  return chain;
}

// Plucked notes with a little seeded noise, left and right slightly apart.
inline void guitarSignal(std::vector<float>& left, std::vector<float>& right, size_t n,
                         double sampleRate = 44100.0) {
  left.resize(n);
  right.resize(n);
  uint32_t seed = 12345;
  const double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / sampleRate;
    double pluck = std::fmod(t, 0.5);
    double f = notes[(i / static_cast<size_t>(sampleRate * 0.5)) % 6];
    double v = 0.6 * std::exp(-pluck * 6.0) *
               (std::sin(2.0 * 3.141592653589793 * f * t) +
                0.3 * std::sin(2.0 * 3.141592653589793 * 3.0 * f * t));
    seed = seed * 1664525u + 1013904223u;
    double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.002;
    left[i] = static_cast<float>(v + noise);
    right[i] = static_cast<float>(v * 0.9 - noise);
  }
}

// Runs the whole signal through the chain in blocks of blockSize.
inline std::vector<float> render(dsp::AmpChain& chain, const std::vector<float>& left,
                                 const std::vector<float>& right, size_t blockSize) {
  std::vector<float> out0(left.size()), out1(left.size());
  for (size_t done = 0; done < left.size(); done += blockSize) {
    size_t n = std::min(blockSize, left.size() - done);
    const float* in[2] = {left.data() + done, right.data() + done};
    float* out[2] = {out0.data() + done, out1.data() + done};
    chain.process(in, out, static_cast<int32_t>(n), false);
  }
  return out0;
}

}  // namespace chaintest
