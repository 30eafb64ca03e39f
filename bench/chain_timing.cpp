// The whole chain's cost without Google Benchmark, for builds that have no
// benchmark library (the 32-bit Windows build, run under wine):
//   chain_timing [seconds-per-case]
// Prints ns per sample and the realtime factor for distortion off and on, at
// 44100 and 96000 Hz, in blocks of 64 and 512; the best of several runs.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dsp/amp_chain.h"

namespace {

const float kDistorted[dsp::kNumParams] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f,
                                           0.6f, 1.0f, 0.5f,  0.4f, 0.8f};
const float kClean[dsp::kNumParams] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f,
                                       0.6f, 0.0f, 0.5f,  0.4f, 0.8f};

double nsPerSample(float sampleRate, int block, bool distort, double seconds) {
  const float* program = distort ? kDistorted : kClean;
  auto chain = std::make_unique<dsp::AmpChain>();
  chain->setSampleRate(sampleRate);
  chain->resume(program);
  for (int32_t i = 0; i < dsp::kNumParams; ++i) chain->setParameter(i, program[i], program);
  const size_t span = 1 << 16;
  std::vector<float> input(span + block);
  for (size_t i = 0; i < input.size(); ++i) {
    double t = static_cast<double>(i) / sampleRate;
    input[i] = static_cast<float>(0.5 * std::exp(-std::fmod(t, 0.5) * 5.0) *
                                  std::sin(2.0 * 3.141592653589793 * 110.0 * t));
  }
  std::vector<float> out0(block), out1(block);
  using Clock = std::chrono::steady_clock;
  double best = 1e30;
  const int runs = 5;
  for (int run = 0; run < runs; ++run) {
    size_t pos = 0;
    long samples = 0;
    Clock::time_point start = Clock::now();
    double elapsed = 0.0;
    while (elapsed < seconds / runs) {
      for (int b = 0; b < 64; ++b) {
        const float* in[2] = {input.data() + pos, input.data() + pos};
        float* out[2] = {out0.data(), out1.data()};
        chain->process(in, out, block, false);
        pos = (pos + block) % span;
        samples += block;
      }
      elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    best = std::min(best, elapsed * 1e9 / static_cast<double>(samples));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::printf("%-8s %-6s %-8s %12s %10s\n", "rate", "block", "distort", "ns/sample", "realtime");
  for (float rate : {44100.0f, 96000.0f}) {
    for (int block : {64, 512}) {
      for (bool distort : {false, true}) {
        double ns = nsPerSample(rate, block, distort, seconds);
        std::printf("%-8.0f %-6d %-8s %12.1f %9.0fx\n", rate, block, distort ? "on" : "off", ns,
                    1e9 / (ns * rate));
      }
    }
  }
  return 0;
}
