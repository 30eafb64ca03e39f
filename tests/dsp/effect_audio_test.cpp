// The chain as the host hears it: the built module loaded from the plug-in
// folder (with its default bank) and driven only through its AEffect record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "chain_fixture.h"
#include "dsp/amp_chain.h"
#include "tests/support/vst_host.h"

namespace {

class EffectAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library_.error();
  }

  std::unique_ptr<testhost::Effect> open() {
    auto e = std::make_unique<testhost::Effect>(library_.callMain());
    EXPECT_TRUE(*e);
    return e;
  }

  static std::vector<float> run(const testhost::Effect& e, std::vector<float> left,
                                std::vector<float> right, int block) {
    std::vector<float> out0(left.size()), out1(left.size());
    for (size_t done = 0; done < left.size(); done += static_cast<size_t>(block)) {
      VstInt32 n = static_cast<VstInt32>(std::min<size_t>(block, left.size() - done));
      float* in[2] = {left.data() + done, right.data() + done};
      float* out[2] = {out0.data() + done, out1.data() + done};
      e.record()->processReplacing(e.record(), in, out, n);
      for (VstInt32 i = 0; i < n; ++i) EXPECT_EQ(out0[done + i], out1[done + i]);
    }
    return out0;
  }

  testhost::PluginLibrary library_;
};

// The effect sounds like its current program from the first block on, as if
// the host had already set 44100 Hz and switched it on.
TEST_F(EffectAudio, ReadyAtConstruction) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 30000);
  auto fresh = open();
  auto started = open();
  started->start(44100.0f, 512);
  std::vector<float> a = run(*fresh, left, right, 512);
  std::vector<float> b = run(*started, left, right, 512);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

// What the host hears is the chain with the effect's parameter values, to
// the bit, whatever block sizes the host uses (also longer than the work
// buffer).
TEST_F(EffectAudio, HostHearsTheChainWithTheEffectsValues) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 140000, 48000.0);
  auto effect = open();
  effect->start(48000.0f, 4096);
  float values[dsp::kNumParams];
  for (VstInt32 i = 0; i < dsp::kNumParams; ++i) {
    effect->setParameter(i, chaintest::kHeavy.values[i]);
    values[i] = effect->getParameter(i);
  }
  // The effect was switched on with its program 0 before these changes:
  // the reference goes the same way.
  auto reference = std::make_unique<dsp::AmpChain>();
  reference->setSampleRate(48000.0f);
  float program0[dsp::kNumParams];
  {
    auto probe = open();
    for (VstInt32 i = 0; i < dsp::kNumParams; ++i) program0[i] = probe->getParameter(i);
  }
  reference->resume(program0);
  chaintest::applyProgram(*reference, program0);
  chaintest::applyProgram(*reference, values);
  std::vector<float> expected = chaintest::render(*reference, left, right, left.size());
  std::vector<float> heard = run(*effect, left, right, 70000);
  EXPECT_EQ(std::memcmp(heard.data(), expected.data(), heard.size() * sizeof(float)), 0);
}

}  // namespace
