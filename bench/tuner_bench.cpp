// Cost of the tuner's pitch detector. The program analyses the newest
// window about twenty times a second of audio, on the GUI thread; the
// counter "per audio s" is the time that costs for one second of audio
// ("2.1m" is 2.1 ms of one core per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/pitch_detector.h"

namespace {

constexpr double kReadingsPerSecond = 20.0;

// Args: sample rate, fundamental in Hz.
void BM_TunerAnalyse(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const double frequency = static_cast<double>(state.range(1));
  dsp::PitchDetector detector;
  detector.setSampleRate(rate);
  std::vector<float> x(detector.windowSize());
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    double s = 0.0;
    for (int h = 1; h <= 6; ++h) s += std::sin(2.0 * 3.141592653589793 * frequency * h * t) / h;
    x[i] = static_cast<float>(0.3 * s);
  }
  for (auto _ : state) {
    dsp::PitchReading r = detector.analyse(x.data(), x.size());
    benchmark::DoNotOptimize(r);
  }
  state.counters["per audio s"] =
      benchmark::Counter(1.0 / kReadingsPerSecond, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TunerAnalyse)
    ->ArgNames({"rate", "hz"})
    ->Args({48000, 41})
    ->Args({48000, 82})
    ->Args({48000, 330})
    ->Args({48000, 1300})
    ->Args({44100, 110})
    ->Args({96000, 82});

}  // namespace

BENCHMARK_MAIN();
