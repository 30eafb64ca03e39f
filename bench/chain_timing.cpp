// The whole chain's cost in ns per sample, and each stage's, without Google
// Benchmark, so that every build has it (the Windows builds run it under
// wine), with the realtime factor (seconds of audio processed per second of
// time: 1000 means one core runs a thousand chains at once). In a build with a reference tree (TONMARK_BENCH_REFERENCE, see
// bench/CMakeLists.txt) every figure is measured for this tree and the
// reference in the same run, alternating measurement by measurement, and
// the ratio of each pair is reported: on a shared, loaded machine the ratio
// holds when the absolute figures do not.
//
//   chain_timing [--rounds R] [--samples N] [--chain-only | --stage NAME]
//   chain_timing --callgrind current|reference RATE BLOCK DISTORT SAMPLES
//
// The second form runs one case with callgrind's instrumentation switched
// on around the processing only (bench/callgrind.sh runs it under valgrind
// and prints instructions per sample).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__linux__)
#include <time.h>
#endif

#include "bench/chain_runner.h"

#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TONMARK_HAS_CALLGRIND 1
#endif
#endif

namespace chainbench {

// As a player would set it; "Distort" decides the pre-amplifier's mode.
const float kDistorted[11] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.4f, 0.8f};
const float kClean[11] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 0.0f, 0.5f, 0.4f, 0.8f};

}  // namespace chainbench

namespace {

using chainbench::Work;
using chainbench::Workload;

#if defined(TONMARK_BENCH_HAS_REFERENCE)
constexpr bool kHasReference = true;
std::unique_ptr<Workload> makeReference(Work w, float rate, bool distort) {
  return reference_chain::makeWorkload(w, rate, distort);
}
#else
constexpr bool kHasReference = false;
std::unique_ptr<Workload> makeReference(Work, float, bool) { return nullptr; }
#endif

const char* platformName() {
#if defined(_WIN64)
  return "Windows x86-64";
#elif defined(_WIN32)
  return "Windows x86 (32-bit)";
#elif defined(__x86_64__)
  return "Linux x86-64";
#else
  return "this platform";
#endif
}

// Seconds on a clock that, where the system has one, runs only while this
// thread runs: on a loaded machine the time the thread waits for a core
// would otherwise land in whichever measurement it falls in.
#if defined(__linux__)
constexpr const char* kClockName = "thread CPU time";
double now() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
#else
constexpr const char* kClockName = "wall-clock time";
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
#endif

// A plucked 110 Hz note every half second, the same for both trees.
std::vector<float> testSignal(size_t n, double sampleRate) {
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / sampleRate;
    v[i] = static_cast<float>(0.5 * std::exp(-std::fmod(t, 0.5) * 5.0) *
                              std::sin(2.0 * 3.141592653589793 * 110.0 * t));
  }
  return v;
}

// Feeds a workload block by block from a looping input.
class Feeder {
 public:
  Feeder(std::unique_ptr<Workload> work, float rate, int32_t block)
      : work_(std::move(work)), input_(testSignal(kSpan + static_cast<size_t>(block), rate)),
        out_(static_cast<size_t>(block)), block_(block) {}

  void run(long samples) {
    for (long done = 0; done < samples; done += block_) {
      work_->run(input_.data() + pos_, out_.data(), block_);
      pos_ = (pos_ + static_cast<size_t>(block_)) % kSpan;
    }
  }

  // ns per sample of one run of about samples.
  double time(long samples) {
    double start = now();
    run(samples);
    double s = now() - start;
    long blocks = (samples + block_ - 1) / block_;
    return s * 1e9 / static_cast<double>(blocks * block_);
  }

 private:
  static constexpr size_t kSpan = 1 << 16;
  std::unique_ptr<Workload> work_;
  std::vector<float> input_;
  std::vector<float> out_;
  size_t pos_ = 0;
  int32_t block_;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Result {
  double current = 0.0;    // median ns/sample
  double reference = 0.0;  // median ns/sample, 0 without a reference
  double ratio = 0.0;      // median of the per-round ratios current / reference
  double ratioLow = 0.0, ratioHigh = 0.0;  // quartiles of the ratios
};

Result measure(Work work, float rate, int32_t block, bool distort, int rounds, long samples) {
  Feeder cur(current_chain::makeWorkload(work, rate, distort), rate, block);
  std::unique_ptr<Feeder> ref;
  if (kHasReference) ref = std::make_unique<Feeder>(makeReference(work, rate, distort), rate, block);
  cur.run(samples / 4);  // warm caches and branch predictors
  if (ref) ref->run(samples / 4);
  std::vector<double> a, b, r;
  for (int k = 0; k < rounds; ++k) {
    double tc = 0.0, tr = 0.0;
    if (ref && k % 2) {
      tr = ref->time(samples);
      tc = cur.time(samples);
    } else {
      tc = cur.time(samples);
      if (ref) tr = ref->time(samples);
    }
    a.push_back(tc);
    if (ref) {
      b.push_back(tr);
      r.push_back(tc / tr);
    }
  }
  Result res;
  res.current = median(a);
  if (ref) {
    res.reference = median(b);
    res.ratio = median(r);
    std::sort(r.begin(), r.end());
    res.ratioLow = r[r.size() / 4];
    res.ratioHigh = r[(3 * r.size()) / 4];
  }
  return res;
}

// Seconds of audio at rate processed per second of (thread CPU) time.
double realtimeFactor(double nsPerSample, float rate) { return 1e9 / (nsPerSample * static_cast<double>(rate)); }

void printRow(const char* what, float rate, int32_t block, const char* mode, const Result& r) {
  std::printf("%-11s %-6.0f %-6d %-8s %10.1f %9.0f", what, rate, block, mode, r.current,
              realtimeFactor(r.current, rate));
  if (kHasReference) {
    std::printf(" %10.1f %8.3f  (%.3f..%.3f)", r.reference, r.ratio, r.ratioLow, r.ratioHigh);
  }
  std::printf("\n");
  std::fflush(stdout);
}

int callgrindCase(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: chain_timing --callgrind current|reference RATE BLOCK DISTORT SAMPLES\n");
    return 2;
  }
  const bool reference = std::strcmp(argv[2], "reference") == 0;
  const float rate = static_cast<float>(std::atof(argv[3]));
  const int32_t block = std::atoi(argv[4]);
  const bool distort = std::atoi(argv[5]) != 0;
  const long samples = std::atol(argv[6]);
  if (reference && !kHasReference) {
    std::fprintf(stderr, "chain_timing: this build has no reference tree\n");
    return 2;
  }
  Feeder f(reference ? makeReference(Work::Chain, rate, distort)
                     : current_chain::makeWorkload(Work::Chain, rate, distort),
           rate, block);
  f.run(block * 16L);
#if defined(TONMARK_HAS_CALLGRIND)
  CALLGRIND_START_INSTRUMENTATION;
#endif
  f.run(samples);
#if defined(TONMARK_HAS_CALLGRIND)
  CALLGRIND_STOP_INSTRUMENTATION;
#endif
  long blocks = (samples + block - 1) / block;
  std::printf("samples %ld\n", blocks * block);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--callgrind") == 0) return callgrindCase(argc, argv);
  int rounds = 15;
  long samples = 1L << 17;
  bool stages = true;
  std::string only;  // one stage alone
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--samples" && i + 1 < argc) {
      samples = std::max(512L, std::atol(argv[++i]));
    } else if (a == "--chain-only") {
      stages = false;
    } else if (a == "--stage" && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr, "usage: chain_timing [--rounds R] [--samples N] [--chain-only | --stage NAME]\n");
      return 2;
    }
  }
  std::printf("%s build; %s; medians of %d rounds of %ld samples%s\n", platformName(), kClockName, rounds,
              samples, kHasReference ? "; the reference tree measured alternately in the same run" : "");
  std::printf("%-11s %-6s %-6s %-8s %10s %9s", "work", "rate", "block", "distort", "ns/sample", "realtime");
  if (kHasReference) std::printf(" %10s %8s  %s", "reference", "ratio", "(quartiles)");
  std::printf("\n");
  Result distorted, clean;
  for (float rate : {44100.0f, 96000.0f}) {
    for (int32_t block : {64, 512}) {
      for (bool distort : {false, true}) {
        if (!only.empty()) continue;
        Result r = measure(Work::Chain, rate, block, distort, rounds, samples);
        printRow("chain", rate, block, distort ? "on" : "off", r);
        if (rate == 44100.0f && block == 512) (distort ? distorted : clean) = r;
      }
    }
  }
  if (stages) {
    struct StageCase {
      const char* name;
      Work work;
      bool distort;
    } cases[] = {{"compressor", Work::Compressor, true}, {"tone", Work::Tone, true},
                 {"preamp", Work::Preamp, true},         {"preamp", Work::Preamp, false},
                 {"poweramp", Work::Poweramp, true},     {"room", Work::Room, true}};
    for (const StageCase& s : cases) {
      if (!only.empty() && only != s.name) continue;
      Result r = measure(s.work, 44100.0f, 512, s.distort, rounds, samples);
      printRow(s.name, 44100.0f, 512, s.distort ? "on" : "off", r);
    }
  }
  // The targets, and the reference tree's figures they were set from on the
  // machine that measured it (76a2ade: distortion 45 ns a sample, clean 27,
  // the 32-bit DLL 64). On a machine whose speed moves with its load, the
  // ratio to that tree in one run is the comparable figure.
#if defined(_WIN32) && !defined(_WIN64)
  const double distortTarget = 40.0, cleanTarget = 0.0, distortSetFrom = 64.0, cleanSetFrom = 0.0;
#elif defined(_WIN32)
  // within 10 % of the Linux build
  const double distortTarget = 0.0, cleanTarget = 0.0, distortSetFrom = 0.0, cleanSetFrom = 0.0;
#else
  const double distortTarget = 30.0, cleanTarget = 18.0, distortSetFrom = 45.0, cleanSetFrom = 27.0;
#endif
  auto verdict = [](double ns, double target) { return ns <= target ? "met" : "missed"; };
  if (!only.empty()) return 0;
  std::printf("\n44100 Hz, block 512: distortion %.1f ns/sample", distorted.current);
  if (distortTarget > 0.0) std::printf(" (target <= %.0f: %s)", distortTarget, verdict(distorted.current, distortTarget));
  std::printf(", clean %.1f", clean.current);
  if (cleanTarget > 0.0) std::printf(" (target <= %.0f: %s)", cleanTarget, verdict(clean.current, cleanTarget));
  std::printf("\n");
  if (kHasReference) {
    std::printf("against the reference in this run: distortion x%.3f (%.1f ns there), clean x%.3f (%.1f ns there)\n",
                distorted.ratio, distorted.reference, clean.ratio, clean.reference);
  }
#if defined(TONMARK_BENCH_REFERENCE_IS_BASELINE)
  if (distortTarget > 0.0) {
    const double distortRatio = distortTarget / distortSetFrom;
    std::printf("the targets as ratios to this reference (set from its ");
    if (cleanTarget > 0.0) {
      std::printf("%.0f and %.0f ns", distortSetFrom, cleanSetFrom);
    } else {
      std::printf("%.0f ns", distortSetFrom);
    }
    std::printf("): distortion <= x%.3f: %s", distortRatio, verdict(distorted.ratio, distortRatio));
    if (cleanTarget > 0.0) {
      const double cleanRatio = cleanTarget / cleanSetFrom;
      std::printf(", clean <= x%.3f: %s", cleanRatio, verdict(clean.ratio, cleanRatio));
    }
    std::printf("\n");
  }
#else
  (void)distortSetFrom;
  (void)cleanSetFrom;
#endif
  return 0;
}
