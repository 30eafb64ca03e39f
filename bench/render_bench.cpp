// What the offline host adds to the DSP: the whole render loop of
// tonmark-render (deinterleaving, the effect's dispatcher and block calls
// through the loaded module, interleaving into the block handed to the
// output) over a long file, with the same settings as chain_timing's chain.
// Encoding and writing the output file are left out, as chain_timing leaves
// out reading and writing. Compare "s/sample" with chain_timing's chain row
// at rate 44100, block 512.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dsp/amp_chain.h"
#include "platform/dynamic_library.h"
#include "tools/common/vst_host.h"
#include "tools/render/render_loop.h"

namespace {

// The settings of chain_timing (bench/chain_timing.cpp).
const float kDistorted[11] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.4f, 0.8f};
const float kClean[11] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 0.0f, 0.5f, 0.4f, 0.8f};

render::AudioBuffer testSignal(std::size_t n, int sampleRate) {
  render::AudioBuffer a;
  a.sampleRate = sampleRate;
  a.channels = 1;
  a.samples.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    a.samples[i] = static_cast<float>(0.5 * std::exp(-std::fmod(t, 0.5) * 5.0) *
                                      std::sin(2.0 * 3.141592653589793 * 110.0 * t));
  }
  return a;
}

// Args: distortion (0/1). A minute of mono audio per iteration.
void BM_RenderHost(benchmark::State& state) {
  const int rate = 44100;
  const int block = 512;
  const float* program = state.range(0) ? kDistorted : kClean;
  render::PluginLibrary library;
  std::string error;
  const std::string path = std::string(TONMARK_PLUGIN_DIR) + "/Tonmark" + platform::libraryFileSuffix();
  if (!library.load(path, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::unique_ptr<render::PluginInstance> effect = library.createInstance(error);
  if (!effect) {
    state.SkipWithError(error.c_str());
    return;
  }
  effect->setSampleRate(float(rate));
  effect->setBlockSize(block);
  for (int i = 0; i < 11; ++i) effect->setParameter(i, program[i]);
  const render::AudioBuffer input = testSignal(std::size_t(rate) * 60, rate);
  for (auto _ : state) {
    double seconds = 0;
    float last = 0;
    render::processAudio(*effect, input, block, 0,
                         [&last](const float* samples, std::size_t frames) {
                           last = samples[2 * frames - 1];
                           return true;
                         },
                         seconds);
    benchmark::DoNotOptimize(last);
  }
  const double samples = double(input.frames());
  state.counters["s/sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderHost)->ArgNames({"distort"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The chain alone over the same minute of audio, block by block, without
// the host: tells the host's share apart from what a long file costs the
// DSP itself.
void BM_ChainLongFile(benchmark::State& state) {
  const int rate = 44100;
  const int block = 512;
  const float* program = state.range(0) ? kDistorted : kClean;
  auto chain = std::make_unique<dsp::AmpChain>();
  chain->setSampleRate(float(rate));
  chain->resume(program);
  for (int i = 0; i < dsp::kNumParams; ++i) chain->setParameter(i, program[i], program);
  const render::AudioBuffer input = testSignal(std::size_t(rate) * 60, rate);
  std::vector<float> out0(block), out1(block);
  for (auto _ : state) {
    for (std::size_t pos = 0; pos + block <= input.samples.size(); pos += block) {
      const float* in[2] = {input.samples.data() + pos, input.samples.data() + pos};
      float* out[2] = {out0.data(), out1.data()};
      chain->process(in, out, block, false);
    }
    benchmark::DoNotOptimize(out0.data());
  }
  const double samples = double(input.frames() / block * block);
  state.counters["s/sample"] =
      benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["realtime"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ChainLongFile)->ArgNames({"distort"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
