// Golden output: a hash of the chain's output for a fixed input through a few
// settings. The expected values hold in every build (Linux and the 32-bit
// Windows build alike); a change of even one output bit changes a hash.
//
// After a deliberate change of the sound, regenerate with
//   TONMARK_REGENERATE_GOLDEN=1 build/release/tests/dsp/dsp_golden_tests
// and paste the printed table over kExpected below.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "chain_fixture.h"
#include "dsp/amp_chain.h"
#include "tests/support/golden_switch.h"

namespace {

// An input made of basic arithmetic only, so that it is the same bit for bit
// wherever it is built: decaying sawtooth plucks plus seeded noise.
void goldenSignal(std::vector<float>& left, std::vector<float>& right, size_t n) {
  left.resize(n);
  right.resize(n);
  const float steps[] = {0.0037f, 0.0051f, 0.0074f, 0.0023f};
  float phase = 0.0f, amp = 0.0f;
  uint32_t seed = 99;
  for (size_t i = 0; i < n; ++i) {
    if (i % 11025 == 0) amp = 0.8f;
    amp *= 0.99985f;
    phase += steps[(i / 11025) % 4];
    if (phase >= 1.0f) phase -= 2.0f;
    seed = seed * 1664525u + 1013904223u;
    float noise = static_cast<float>(static_cast<int32_t>(seed) >> 12) * 1e-9f;
    left[i] = amp * phase + noise;
    right[i] = amp * phase * 0.75f - noise;
  }
}

uint64_t hashSamples(const std::vector<float>& samples) {
  uint64_t h = 1469598103934665603ull;
  for (float v : samples) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

struct GoldenCase {
  const char* name;
  const chaintest::Program* program;
  float sampleRate;
  uint64_t expected;
};

const GoldenCase kExpected[] = {
    {"crunch44100", &chaintest::kCrunch, 44100.0f, 0xc347b481977a88c8ull},
    {"clean44100", &chaintest::kClean, 44100.0f, 0xd9fa65d2f938c60full},
    {"heavy48000", &chaintest::kHeavy, 48000.0f, 0x05318c6ed6ceb349ull},
    {"crunch96000", &chaintest::kCrunch, 96000.0f, 0xa0fc3c66e472ceaeull},
    {"automation44100", nullptr, 44100.0f, 0x24988e2f3afdfc42ull},
};

std::vector<float> renderCase(const GoldenCase& c) {
  std::vector<float> left, right;
  goldenSignal(left, right, 60000);
  const chaintest::Program& start = c.program ? *c.program : chaintest::kClean;
  auto chain = chaintest::makeChain(start, c.sampleRate);
  if (c.program) return chaintest::render(*chain, left, right, 512);
  // Every parameter moves between blocks, as host automation does.
  std::vector<float> out(left.size());
  float values[dsp::kNumParams];
  std::memcpy(values, start.values, sizeof values);
  for (size_t done = 0, block = 0; done < left.size(); done += 300, ++block) {
    int32_t index = static_cast<int32_t>(block % dsp::kNumParams);
    values[index] = chaintest::kHeavy.values[index] * static_cast<float>(block % 5) * 0.25f;
    chain->setParameter(index, values[index], values);
    size_t n = std::min<size_t>(300, left.size() - done);
    std::vector<float> o1(n);
    const float* in[2] = {left.data() + done, right.data() + done};
    float* outs[2] = {out.data() + done, o1.data()};
    chain->process(in, outs, static_cast<int32_t>(n), false);
  }
  return out;
}

TEST(Golden, OutputHashes) {
  const bool regenerate = regeneratingGoldens();
  for (const GoldenCase& c : kExpected) {
    uint64_t h = hashSamples(renderCase(c));
    if (regenerate) {
      std::printf("    {\"%s\", ..., 0x%016" PRIx64 "ull},\n", c.name, h);
    } else {
      EXPECT_EQ(h, c.expected) << c.name;
    }
  }
}

}  // namespace
