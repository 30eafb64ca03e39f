// What each plug-in format costs over the chain it drives, on the same work
// and in the same run: the chain itself (dsp::AmpChain), the format-neutral
// core (plugin::Core), the built VST 2 module through a host of the tests'
// own, the built VST 3 bundle, CLAP plug-in and LV2 bundle through the
// tests' hosts of those formats (the CLAP host builds two small vectors a
// block; the LV2 plug-in runs in lilv as the LV2 tests load it). One
// measurement of each in turn, round after round; every figure is the
// median ns/sample and the median ratio to the chain in the same round.
//   format_timing [--rounds R] [--samples N]
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/amp_chain.h"
#include "plugin/plugin_core.h"
#include "tests/clap/clap_host.h"
#include "tests/lv2/lv2_fixture.h"
#include "tests/support/vst_host.h"
#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_abi.h"

namespace {

// As chain_timing's distortion case.
const float kProgram[11] = {0.6f, 0.4f, 0.55f, 0.1f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.4f, 0.8f};
constexpr int32_t kBlock = 512;
constexpr float kRate = 44100.0f;

struct Runner {
  const char* name;
  std::function<void(const float* const* in, float* const* out, int32_t n)> process;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 15;
  long samples = 1L << 17;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--samples" && i + 1 < argc) {
      samples = std::max(static_cast<long>(kBlock), std::atol(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: format_timing [--rounds R] [--samples N]\n");
      return 2;
    }
  }

  // The chain.
  auto chain = std::make_unique<dsp::AmpChain>();
  chain->setSampleRate(kRate);
  chain->resume(kProgram);
  for (int32_t i = 0; i < dsp::kNumParams; ++i) chain->setParameter(i, kProgram[i], kProgram);

  // The core.
  std::unique_ptr<plugin::Core> core = plugin::Core::create(nullptr, nullptr, {});
  core->setSampleRate(kRate);
  core->setBlockSize(kBlock);
  for (int32_t i = 0; i < 11; ++i) core->setParameter(i, kProgram[i]);
  core->activate();

  // The VST 2 module.
  testhost::PluginLibrary vst2Library;
  if (!vst2Library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) {
    std::fprintf(stderr, "format_timing: %s\n", vst2Library.error().c_str());
    return 1;
  }
  testhost::Effect vst2(vst2Library.callMain());
  if (!vst2) {
    std::fprintf(stderr, "format_timing: the VST 2 module made no effect\n");
    return 1;
  }
  for (int32_t i = 0; i < 11; ++i) vst2.setParameter(i, kProgram[i]);
  vst2.start(kRate, kBlock);

  // The VST 3 bundle; its parameters arrive as changes in a first block.
  vst3host::Module vst3Module;
  if (!vst3Module.load(vst3host::bundleLibrary(TONMARK_VST3_BUNDLE))) {
    std::fprintf(stderr, "format_timing: %s\n", vst3Module.error().c_str());
    return 1;
  }
  vst3host::Instance vst3(vst3Module.factory());
  if (!vst3.ok() || !vst3.start(kRate, kBlock)) {
    std::fprintf(stderr, "format_timing: the VST 3 bundle did not start\n");
    return 1;
  }
  {
    std::vector<reftest::ParameterChange> changes;
    for (int32_t i = 0; i < 11; ++i) changes.push_back({0, i, kProgram[i]});
    reftest::Stereo first;
    first.left.assign(kBlock, 0.0f);
    first.right.assign(kBlock, 0.0f);
    vst3.render(first, kBlock, changes);
  }

  // The CLAP plug-in; its parameters arrive as events in a first block.
  claphost::Library clapLibrary;
  if (!clapLibrary.load(std::string(TONMARK_PLUGIN_DIR) + "/Tonmark.clap")) {
    std::fprintf(stderr, "format_timing: %s\n", clapLibrary.error().c_str());
    return 1;
  }
  claphost::Instance clap(clapLibrary, "com.velkora.tonmark");
  if (!clap.ok() || !clap.activate(kRate, kBlock)) {
    std::fprintf(stderr, "format_timing: the CLAP plug-in did not start\n");
    return 1;
  }
  {
    std::vector<claphost::ParamEvent> events;
    for (uint32_t i = 0; i < 11; ++i) events.push_back({0, clapabi::kEventParamValue, i, kProgram[i]});
    std::vector<float> silence(kBlock, 0.0f), o0(kBlock), o1(kBlock);
    clap.process({silence.data(), silence.data()}, {o0.data(), o1.data()}, kBlock, events);
  }
  const std::vector<claphost::ParamEvent> noEvents;

  // The LV2 bundle, its parameters as control port values.
  lv2test::World lv2World;
  lv2test::UridMap lv2Map;
  lv2test::Instance lv2(lv2World, lv2Map, kRate);
  if (!lv2) {
    std::fprintf(stderr, "format_timing: the LV2 bundle made no instance\n");
    return 1;
  }
  for (uint32_t i = 0; i < 11; ++i) lv2.setControl(i, kProgram[i]);
  lv2.activate();

  std::vector<Runner> runners = {
      {"chain (dsp::AmpChain)",
       [&](const float* const* in, float* const* out, int32_t n) { chain->process(in, out, n, false); }},
      {"core (plugin::Core)", [&](const float* const* in, float* const* out, int32_t n) { core->process(in, out, n); }},
      {"VST 2 module",
       [&](const float* const* in, float* const* out, int32_t n) {
         AEffect* e = vst2.record();
         e->processReplacing(e, const_cast<float**>(in), const_cast<float**>(out), n);
       }},
      {"VST 3 bundle",
       [&](const float* const* in, float* const* out, int32_t n) {
         vst3::AudioBusBuffers inBus{};
         inBus.numChannels = 2;
         inBus.channelBuffers32 = const_cast<float**>(in);
         vst3::AudioBusBuffers outBus{};
         outBus.numChannels = 2;
         outBus.channelBuffers32 = const_cast<float**>(out);
         vst3::ProcessData data{};
         data.processMode = vst3::kRealtime;
         data.symbolicSampleSize = vst3::kSample32;
         data.numSamples = n;
         data.numInputs = 1;
         data.numOutputs = 1;
         data.inputs = &inBus;
         data.outputs = &outBus;
         vst3.processor->process(data);
       }},
      {"CLAP plug-in",
       [&](const float* const* in, float* const* out, int32_t n) {
         clap.process({in[0], in[1]}, {out[0], out[1]}, static_cast<uint32_t>(n), noEvents);
       }},
      {"LV2 bundle",
       [&](const float* const* in, float* const* out, int32_t n) {
         lv2.run(in[0], in[1], out[0], out[1], static_cast<uint32_t>(n));
       }},
  };

  // A plucked note, the same for every runner.
  const size_t span = 1 << 16;
  std::vector<float> input(span + kBlock);
  for (size_t i = 0; i < input.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    input[i] = static_cast<float>(0.5 * std::exp(-std::fmod(t, 0.5) * 5.0) *
                                  std::sin(2.0 * 3.141592653589793 * 110.0 * t));
  }
  std::vector<float> out0(kBlock), out1(kBlock);
  std::vector<size_t> pos(runners.size(), 0);
  // Thread CPU time: the time the thread waits for a core on a loaded
  // machine is left out.
  auto now = [] {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  auto run = [&](size_t r, long n) {
    double start = now();
    long done = 0;
    for (; done < n; done += kBlock) {
      const float* in[2] = {input.data() + pos[r], input.data() + pos[r]};
      float* out[2] = {out0.data(), out1.data()};
      runners[r].process(in, out, kBlock);
      pos[r] = (pos[r] + kBlock) % span;
    }
    return (now() - start) * 1e9 / static_cast<double>(done);
  };
  for (size_t r = 0; r < runners.size(); ++r) run(r, samples / 4);
  std::vector<std::vector<double>> ns(runners.size()), ratio(runners.size());
  for (int k = 0; k < rounds; ++k) {
    std::vector<double> t(runners.size());
    for (size_t j = 0; j < runners.size(); ++j) {
      size_t r = (j + static_cast<size_t>(k)) % runners.size();  // a different order each round
      t[r] = run(r, samples);
    }
    for (size_t r = 0; r < runners.size(); ++r) {
      ns[r].push_back(t[r]);
      ratio[r].push_back(t[r] / t[0]);
    }
  }
  std::printf("44100 Hz, block %d, distortion; medians of %d rounds of %ld samples\n", kBlock, rounds, samples);
  std::printf("%-24s %10s %12s\n", "", "ns/sample", "over chain");
  for (size_t r = 0; r < runners.size(); ++r) {
    std::printf("%-24s %10.1f %+11.1f %%\n", runners[r].name, median(ns[r]), (median(ratio[r]) - 1.0) * 100.0);
  }
  vst3.stop();
  clap.deactivate();
  lv2.deactivate();
  return 0;
}
