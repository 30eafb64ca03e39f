#pragma once
// One workload of the signal chain (the whole chain, or one stage on input
// shaped like its real input), behind an interface that names no dsp type.
// chain_runner.cpp is compiled once against this tree and, in a benchmark
// build with a reference, once more against the reference tree, each into a
// namespace of its own, so that one program times both in the same run.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace chainbench {

enum class Work { Chain, Compressor, Tone, Preamp, Poweramp, Room };

struct Workload {
  virtual ~Workload() = default;
  // n samples of input (mono, the same on both channels) to out.
  virtual void run(const float* input, float* out, int32_t n) = 0;
};

// The settings every workload uses: a player's program, distortion on or off.
extern const float kDistorted[11];
extern const float kClean[11];

}  // namespace chainbench

#define TONMARK_DECLARE_RUNNER(ns)                                                           \
  namespace ns {                                                                             \
  std::unique_ptr<chainbench::Workload> makeWorkload(chainbench::Work work, float sampleRate, \
                                                     bool distort);                          \
  }

TONMARK_DECLARE_RUNNER(current_chain)
TONMARK_DECLARE_RUNNER(reference_chain)
