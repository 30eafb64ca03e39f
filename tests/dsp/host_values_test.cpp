// What hosts do to the chain beyond the plain order: values that are not
// numbers or lie outside 0..1, and a rate change without a resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "chain_fixture.h"
#include "dsp/amp_chain.h"

namespace {

using chaintest::kCrunch;
using chaintest::kHeavy;

// The largest difference of a and b from sample `from` on, relative to the
// largest magnitude of b there.
double settledDifference(const std::vector<float>& a, const std::vector<float>& b, size_t from) {
  double diff = 0.0, peak = 0.0;
  for (size_t i = from; i < b.size(); ++i) {
    diff = std::max(diff, std::fabs(static_cast<double>(a[i]) - b[i]));
    peak = std::max(peak, std::fabs(static_cast<double>(b[i])));
  }
  return peak > 0.0 ? diff / peak : diff;
}

bool allFinite(const std::vector<float>& v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}

TEST(HostValues, UsableValuesAreFiniteAndWithinRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float given, usable;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {inf, 1.0f}, {-inf, 0.0f}, {-0.2f, 0.0f},
      {-1.0f, 0.0f}, {1.5f, 1.0f}, {3.4e38f, 1.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(dsp::AmpChain::usable(c.given), c.usable) << c.given;
}

// A bad value, then the good one again: the output is finite throughout and,
// once the glides have settled, the same as a chain that never saw it (to
// within the glides' own resolution: a float glide with a coefficient of
// about 1.6e-4 stops up to 2e-4 short of its target, on the side it came
// from).
TEST(HostValues, ABadValueLeavesNoTraceOnceTheGoodOneIsBack) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float bad[] = {nan, inf, -inf, -0.2f, -1.0f, 2.0f, 3.4e38f};
  const size_t n = 3 * 44100;
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, n);
  auto clean = chaintest::makeChain(kCrunch);
  const std::vector<float> expected = chaintest::render(*clean, left, right, 512);
  for (int32_t index = 0; index < dsp::kNumParams; ++index) {
    for (float value : bad) {
      for (bool resume : {false, true}) {
        auto chain = chaintest::makeChain(kCrunch);
        std::vector<float> out0(n), out1(n);
        for (size_t done = 0; done < n; done += 512) {
          if (done == 512) chain->setParameter(index, value);
          if (done == 4096) {
            chain->setParameter(index, kCrunch.values[index]);
            if (resume) chain->resume(kCrunch.values);
          }
          const float* in[2] = {left.data() + done, right.data() + done};
          float* out[2] = {out0.data() + done, out1.data() + done};
          chain->process(in, out, static_cast<int32_t>(std::min<size_t>(512, n - done)), false);
        }
        ASSERT_TRUE(allFinite(out0)) << index << " " << value << " " << resume;
        EXPECT_LT(settledDifference(out0, expected, n - 22050), 1e-3)
            << index << " " << value << " " << resume;
      }
    }
  }
}

// A sample rate that is not a positive number changes nothing.
TEST(HostValues, ARateThatIsNotAPositiveNumberIsIgnored) {
  for (float rate : {0.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
    auto chain = chaintest::makeChain(kCrunch, 48000.0f);
    chain->setSampleRate(rate);
    EXPECT_EQ(chain->sampleRate(), 48000.0f) << rate;
  }
  auto chain = chaintest::makeChain(kCrunch);
  chain->setSampleRate(1.0f);
  EXPECT_EQ(chain->sampleRate(), dsp::AmpChain::kLowestRate);
}

// setSampleRate without the resume that should follow (as some hosts call
// it): the pre-amplifier keeps distortion and boost, and the sound settles
// on that of the plain order (rate, resume, program).
TEST(HostValues, ARateChangeWithoutResumeKeepsTheSettings) {
  for (const chaintest::Program* p : {&kHeavy, &kCrunch}) {
    auto changed = chaintest::makeChain(*p, 44100.0f);
    changed->setSampleRate(48000.0f);
    EXPECT_TRUE(changed->preamp().distortion());
    EXPECT_EQ(changed->preamp().boostTarget(), static_cast<float>(std::pow(2.0, 6.0 * p->values[dsp::kBoost])));
    EXPECT_TRUE(changed->preamp().boostGliding());
    auto plain = chaintest::makeChain(*p, 48000.0f);
    std::vector<float> left, right;
    chaintest::guitarSignal(left, right, 2 * 48000, 48000.0);
    std::vector<float> a = chaintest::render(*changed, left, right, 512);
    std::vector<float> b = chaintest::render(*plain, left, right, 512);
    EXPECT_EQ(changed->room().sizeTarget(), plain->room().sizeTarget());
    EXPECT_EQ(changed->room().outputPeriod(), plain->room().outputPeriod());
    EXPECT_EQ(changed->compressor().settings().releaseCoef, plain->compressor().settings().releaseCoef);
    EXPECT_LT(settledDifference(a, b, a.size() - 24000), 1e-4);
  }
}

}  // namespace
