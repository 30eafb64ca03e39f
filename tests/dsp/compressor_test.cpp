/*
 * Checks the two halves of the compressor: the table of static gains made from threshold and
 * ratio, and the envelope that follows it with attack and release. processBlock works in place: it
 * looks up a gain by magnitude, moves the envelope towards it and applies envelope and makeup
 * gain. The envelope starts at 1 and persists between calls, so a test that needs a known start
 * builds a new compressor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/compressor.h"

namespace {

struct Settings {
  float threshold, ratio, gain, attack, release;
};

std::unique_ptr<dsp::Compressor> makeCompressor(const Settings& s, float sr = 44100.0f) {
  auto c = std::make_unique<dsp::Compressor>();
  c->setThreshold(s.threshold);
  c->setRatio(s.ratio);
  c->setMakeupGain(s.gain);
  c->setAttack(s.attack, sr);
  c->setRelease(s.release, sr);
  return c;
}

TEST(Compressor, GainTableFollowsTheHardKnee) {
  struct Case {
    float threshold, ratio;
  };
  const Case cases[] = {{0.0f, 1.0f}, {0.5f, 0.5f}, {0.8f, 0.1f}, {1.0f, 0.25f}};
  for (const Case& k : cases) {
    auto c = makeCompressor({k.threshold, k.ratio, 0.5f, 0.0f, 0.0f});
    const float* table = c->settings().gainTable;
    // Threshold 0 to 1 spans -36 to 0 dB, and ratio 1 to 20. With both at 0.5, that is -18 dB and
    // 10.5:1, a level of 1.0 keeps 18 / 10.5 = 1.71 dB above the threshold, a gain of -16.29 dB or
    // about 0.153.
    double thr = std::pow(10.0, (36.0 * k.threshold - 36.0) / 20.0);
    double r = 19.0 * k.ratio + 1.0;
    for (int i = 0; i < 1024; i += 7) {
      // Entry i stands for magnitude i / 512, so the table ends just short of 2. Entry 0 takes the
      // first branch, which avoids a division by zero.
      double x = i / 512.0;
      double expected = x <= thr ? 1.0 : thr * std::pow(x / thr, 1.0 / r) / x;
      EXPECT_NEAR(table[i], expected, 1e-6 * expected) << i;
    }
  }
}

TEST(Compressor, ThresholdAtZeroDecibels) {
  auto c = makeCompressor({1.0f, 0.3f, 0.5f, 0.0f, 0.0f});
  const float* table = c->settings().gainTable;
  // Entry 512 is magnitude 1.0, the threshold itself, and still passes unchanged; reduction starts
  // at 513.
  for (int i = 0; i <= 512; ++i) EXPECT_EQ(table[i], 1.0f) << i;
  for (int i = 513; i < 1024; ++i) EXPECT_LT(table[i], 1.0f) << i;
}

TEST(Compressor, RatioOneToOneOnlyAppliesMakeup) {
  auto c = makeCompressor({0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(c->settings().gainTable[i], 1.0f);
  float makeup = static_cast<float>(std::pow(10.0, 18.0 / 20.0));
  std::vector<float> buf = {0.1f, -0.9f, 1.5f, 3.0f};
  std::vector<float> in = buf;
  c->processBlock(buf.data(), 4);
  for (size_t i = 0; i < buf.size(); ++i) EXPECT_EQ(buf[i], in[i] * 1.0f * makeup);
}

TEST(Compressor, UnityMakeupAtHalf) {
  auto c = makeCompressor({0.0f, 0.0f, 0.5f, 0.0f, 0.0f});
  EXPECT_EQ(c->settings().makeupGain, 1.0f);
}

TEST(Compressor, ZeroAttackReachesTheStaticGainWithinOneFloatStep) {
  auto c = makeCompressor({0.5f, 1.0f, 0.5f, 0.0f, 0.5f});
  EXPECT_EQ(c->settings().attackCoef, 1.0);
  float x = 0.9f;
  c->processBlock(&x, 1);
  // 0.9 * 512 = 460.8 is truncated to entry 460, without interpolation.
  float g = c->settings().gainTable[static_cast<int>(0.9f * 512.0f)];
  // The difference g - 1 is rounded at the scale of 1 before it is added.
  EXPECT_NEAR(c->envelope(), g, std::nextafter(1.0f, 2.0f) - 1.0f);
  EXPECT_NEAR(x, 0.9f * g, 1e-6f);
}

TEST(Compressor, ReleaseLeavesAThousandthAfterItsTime) {
  auto c = makeCompressor({0.0f, 1.0f, 0.5f, 0.0f, 0.0f});  // release 25 ms
  float loud = 1.0f;
  c->processBlock(&loud, 1);
  float start = 1.0f - c->envelope();
  ASSERT_GT(start, 0.5f);
  // 25 ms is 1102.5 samples, rounded up to 1103. Silence has a static gain of 1, so the envelope's
  // distance from 1 is what decays.
  int n = static_cast<int>(0.025 * 44100.0 + 0.5);
  std::vector<float> silence(n, 0.0f);
  c->processBlock(silence.data(), n);
  EXPECT_NEAR((1.0f - c->envelope()) / start, 0.001, 2e-5);
  EXPECT_EQ(silence.back(), 0.0f);
}

TEST(Compressor, MagnitudesAboveTwoAndNonFiniteInputsUseTheLastEntry) {
  auto reference = makeCompressor({0.2f, 0.6f, 0.5f, 0.0f, 0.3f});
  // The magnitude of the last entry, exact in float.
  float last = 1023.0f / 512.0f;
  reference->processBlock(&last, 1);
  const float inputs[] = {2.0f, 7.5f, -1e30f, std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  for (float in : inputs) {
    auto c = makeCompressor({0.2f, 0.6f, 0.5f, 0.0f, 0.3f});
    float x = in;
    c->processBlock(&x, 1);
    EXPECT_EQ(c->envelope(), reference->envelope()) << in;
  }
  // Beyond the table the output grows linearly again.
  auto c = makeCompressor({0.2f, 0.6f, 0.5f, 0.0f, 0.3f});
  // Both inputs use the last entry and the attack is instant, so the gain is the same and twice
  // the input gives twice the output.
  float a = 4.0f, b = 8.0f;
  c->processBlock(&a, 1);
  c->processBlock(&b, 1);
  EXPECT_EQ(b, 2.0f * a);
}

TEST(Compressor, AttackAndReleaseTimesUseTheRateOfTheirOwnCall) {
  dsp::Compressor c;
  c.setAttack(0.4f, 44100.0f);
  c.setRelease(0.4f, 96000.0f);
  // 0.4 means 100 ms of attack and 1015 ms of release. The literals stay 0.4f because the widened
  // float differs from the double 0.4 and the comparison is exact.
  EXPECT_EQ(c.settings().attackCoef, 1.0 - std::pow(0.001, 1.0 / (250.0 * 0.4f * 44100.0 / 1000.0)));
  EXPECT_EQ(c.settings().releaseCoef,
            1.0 - std::pow(0.001, 1.0 / ((2475.0 * 0.4f + 25.0) * 96000.0 / 1000.0)));
}

TEST(Compressor, EmptyBlockChangesNothing) {
  auto c = makeCompressor({0.0f, 1.0f, 0.5f, 0.0f, 0.0f});
  float x = 1.0f;
  c->processBlock(&x, 0);
  c->processBlock(&x, -5);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(c->envelope(), 1.0f);
}

}  // namespace
