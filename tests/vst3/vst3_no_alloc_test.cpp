// The VST 3 component's process allocates nothing, takes no lock and makes
// no system call: blocks of any length with parameter changes inside them, a
// program change, a block without samples and one without an input bus, on
// a counting thread (tests/support/audio_thread_counts.h). The component
// runs in this process, made by the module's factory.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "tests/support/audio_thread_counts.h"
#include "tests/vst3/vst3_host.h"
#include "vst3/vst3_plugin.h"

namespace {

using namespace vst3;

TEST(Vst3NoAllocation, Process) {
  {
    // A factory of the test's own: its components read the built skins
    // and bank.
    const vst3plugin::FactoryPtr factory = vst3plugin::makeFactory(platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    std::string error;
    vst3host::Instance in(factory.get(), &error);
    ASSERT_TRUE(in.ok()) << error;
    ASSERT_TRUE(in.start(44100.0, 4096));

    const int n = 8192;
    std::vector<float> l(n), r(n), o0(n), o1(n);
    for (int i = 0; i < n; ++i) {
      l[i] = 0.5f * static_cast<float>((i * 37) % 200 - 100) / 100.0f;
      r[i] = -0.25f * l[i];
    }
    float* ins[2] = {l.data(), r.data()};
    float* outs[2] = {o0.data(), o1.data()};
    AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outs;

    // Every block's changes are made before the counting starts.
    struct Block {
      int32 frames;
      bool input;
      std::unique_ptr<vst3host::ParameterChanges> changes;
    };
    std::vector<Block> blocks;
    auto block = [&](int32 frames, bool input) -> vst3host::ParameterChanges& {
      blocks.push_back({frames, input, std::make_unique<vst3host::ParameterChanges>()});
      return *blocks.back().changes;
    };
    block(1, true);
    block(64, true).add(3, 17, 0.4);
    auto& many = block(4096, true);
    for (int k = 0; k < 300; ++k) many.add(static_cast<ParamID>(k % 11), (k * 13) % 4096, (k % 7) / 6.0);
    block(512, true).add(vst3plugin::kProgramParamId, 100, 10.0 / 15.0);
    block(0, true).add(5, 0, 0.25);
    block(8192, false).add(2, 5000, 0.9);  // longer than the set-up's block, no input bus
    auto& bad = block(512, true);
    bad.add(9, 3, -1.0);
    bad.add(77, 4, 0.5);
    bad.add(vst3plugin::kProgramParamId, 5, 2.0);

    bool trapped = false;
    tresult failed = kResultOk;
    auto run = [&](Block& b) {
      ProcessData data{};
      data.symbolicSampleSize = kSample32;
      data.numSamples = b.frames;
      data.numInputs = b.input ? 1 : 0;
      data.inputs = b.input ? &inBus : nullptr;
      data.numOutputs = 1;
      data.outputs = &outBus;
      data.inputParameterChanges = b.changes.get();
      const tresult result = in.processor->process(data);
      if (result != kResultOk) failed = result;
    };
    // One block with a change first, uncounted, as a host's first block on
    // its audio thread.
    Block first{64, true, std::make_unique<vst3host::ParameterChanges>()};
    first.changes->add(1, 10, 0.3);
    const audiocount::Counts c = audiocount::countOnThread(
        [&] {
          for (Block& b : blocks) run(b);
        },
        &trapped, [&] { run(first); });
    EXPECT_EQ(failed, kResultOk);
    EXPECT_EQ(c.allocations, 0);
    EXPECT_EQ(c.locks, 0);
    if (trapped) {
      EXPECT_EQ(c.syscalls, 0);
    } else {
      std::printf("system calls not counted here: no seccomp filter\n");
    }
    // The changes arrived.
    EXPECT_DOUBLE_EQ(in.controller->getParamNormalized(vst3plugin::kProgramParamId), 10.0 / 15.0);
    EXPECT_FLOAT_EQ(static_cast<float>(in.controller->getParamNormalized(2)), 0.9f);
    in.stop();
  }
}

}  // namespace
