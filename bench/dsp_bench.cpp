// Cost of the signal chain, whole and stage by stage, in nanoseconds per
// sample ("s/sample", printed as e.g. "80n") and as a realtime factor
// ("realtime": seconds of audio processed per second of time), with the time taken inside the processing calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/amp_chain.h"
#include "dsp/compressor.h"
#include "dsp/denormals.h"
#include "dsp/room_stage.h"
#include "dsp/saturation.h"
#include "dsp/tone_stage.h"

namespace {

// Distortion on and off; the rest as a player would set it.
const float kDistorted[dsp::kNumParams] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f,
                                           0.6f, 1.0f, 0.5f,  0.4f, 0.8f};
// Differs from kDistorted only in entry 7. Sizing the arrays by kNumParams makes a surplus value a
// compile error, but a missing one would silently become 0.
const float kClean[dsp::kNumParams] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f,
                                       0.6f, 0.0f, 0.5f,  0.4f, 0.8f};

// A 110 Hz sine starting at amplitude 0.5 and decaying to about 0.04 by the end of each half
// second. Half a second holds exactly 55 cycles, so each new note starts at a zero crossing and
// adds no click.
std::vector<float> testSignal(size_t n, double sampleRate) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / sampleRate;
    v[i] = static_cast<float>(0.5 * std::exp(-std::fmod(t, 0.5) * 5.0) *
                              std::sin(2.0 * 3.141592653589793 * 110.0 * t));
  }
  return v;
}

void setCounters(benchmark::State& state, int64_t samplesPerIteration, double sampleRate) {
  double samples = static_cast<double>(samplesPerIteration);
  // Printed with an SI prefix: "80n" is 80 ns per sample.
  state.counters["s/sample"] = benchmark::Counter(
      samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["realtime"] = benchmark::Counter(
      samples / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

// Args: sample rate, block size, distortion (0/1).
void BM_Chain(benchmark::State& state) {
  const float sr = static_cast<float>(state.range(0));
  const int32_t block = static_cast<int32_t>(state.range(1));
  const float* program = state.range(2) ? kDistorted : kClean;
  auto chain = std::make_unique<dsp::AmpChain>();
  chain->setSampleRate(sr);
  chain->resume(program);
  for (int32_t i = 0; i < dsp::kNumParams; ++i) chain->setParameter(i, program[i], program);
  const size_t span = 1 << 16;
  // The extra block lets a read that starts anywhere below span stay inside the vector. Both
  // registered block sizes divide 65536, so pos returns to exactly 0.
  std::vector<float> input = testSignal(span + block, sr);
  std::vector<float> out0(block), out1(block);
  size_t pos = 0;
  // The chain is built before the loop and keeps its state from block to block, so setup is not
  // timed and the input runs on as a continuous signal until it wraps.
  for (auto _ : state) {
    const float* in[2] = {input.data() + pos, input.data() + pos};
    float* out[2] = {out0.data(), out1.data()};
    chain->process(in, out, block, false);
    benchmark::DoNotOptimize(out0.data());
    pos = (pos + block) % span;
  }
  setCounters(state, block, sr);
}
// The product gives eight runs. The order of the lists must match the state.range indices in
// BM_Chain: rate, block, distortion.
BENCHMARK(BM_Chain)
    ->ArgNames({"rate", "block", "distort"})
    ->ArgsProduct({{44100, 96000}, {64, 512}, {0, 1}});

// One stage over 512-sample blocks at 44100 Hz, on a buffer shaped like its
// real input.
template <typename Run>
void runStage(benchmark::State& state, float gain, Run&& run) {
  const int32_t block = 512;
  std::vector<float> source = testSignal(1 << 16, 44100.0);
  for (float& v : source) v *= gain;
  std::vector<float> buf(block);
  size_t pos = 0;
  // One guard spans all iterations, so the cost of switching the mode stays outside the timed
  // loop.
  dsp::ScopedFlushDenormals flush;
  for (auto _ : state) {
    // The stage works in place, so without a fresh copy it would be fed its own output from the
    // previous pass. Pausing keeps the copy out of the figure.
    state.PauseTiming();
    std::copy(source.begin() + pos, source.begin() + pos + block, buf.begin());
    // The modulus is 65536 - 512 = 65024, or 127 blocks, so the last copy starts at 64512 and
    // stays inside source. The final 512 samples are not used.
    pos = (pos + block) % (source.size() - block);
    state.ResumeTiming();
    run(buf.data(), block);
    benchmark::DoNotOptimize(buf.data());
  }
  setCounters(state, block, 44100.0);
}

// The settings repeat the first five entries of the programs above; change them together to keep
// the stage comparable with BM_Chain.
void BM_Compressor(benchmark::State& state) {
  auto c = std::make_unique<dsp::Compressor>();
  c->setThreshold(0.6f);
  c->setRatio(0.4f);
  c->setMakeupGain(0.55f);
  c->setAttack(0.1f, 44100.0f);
  c->setRelease(0.3f, 44100.0f);
  runStage(state, 1.0f, [&](float* b, int32_t n) { c->processBlock(b, n); });
}
BENCHMARK(BM_Compressor);

void BM_ToneStage(benchmark::State& state) {
  auto t = std::make_unique<dsp::ToneStage>();
  t->setSampleRate(44100.0f);
  // These are entries 5 and 6 of the programs, applied once the sample rate is known.
  t->resume(0.7f, 0.6f);
  runStage(state, 1.0f, [&](float* b, int32_t n) { t->processBlock(b, n); });
}
BENCHMARK(BM_ToneStage);

void BM_Preamp(benchmark::State& state) {
  auto p = std::make_unique<dsp::PreampStage>();
  p->prepare(44100.0f);
  p->setDistort(static_cast<float>(state.range(0)));
  p->setBoost(0.5f);
  runStage(state, 1.0f, [&](float* b, int32_t n) { p->processBlock(b, n); });
}
// Runs the stage once clean and once distorted; the argument goes straight to setDistort as 0 or
// 1.
BENCHMARK(BM_Preamp)->ArgName("distort")->Arg(0)->Arg(1);

void BM_Poweramp(benchmark::State& state) {
  auto p = std::make_unique<dsp::PowerampStage>();
  p->prepare(44100.0f);
  // Gain 7 raises the signal's 0.5 peak to 3.5, standing in for the level after the preamp.
  runStage(state, 7.0f, [&](float* b, int32_t n) { p->processBlock(b, n); });
}
BENCHMARK(BM_Poweramp);

void BM_Room(benchmark::State& state) {
  auto r = std::make_unique<dsp::RoomStage>();
  // Uses entries 9 and 10 of the programs. The targets are set before reset, and both calls come
  // before timing starts.
  r->updateTargets(0.4f, 0.8f, 44100.0f);
  r->reset();
  runStage(state, 1.0f, [&](float* b, int32_t n) { r->processBlock(b, n); });
}
BENCHMARK(BM_Room);

}  // namespace

BENCHMARK_MAIN();
