#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dsp/biquad.h"
#include "dsp/halfband.h"
#include "dsp/saturation.h"

namespace {

// Response at the high rate, from the decimator's impulse responses to an
// impulse in the even and in the odd stream.
std::complex<double> decimatorResponse(const std::vector<float>& even,
                                       const std::vector<float>& odd, double fraction) {
  std::complex<double> h = 0.0;
  double w = 2.0 * dsp::kPi * fraction;
  for (size_t m = 0; m < even.size(); ++m) {
    h += static_cast<double>(even[m]) * std::polar(1.0, -w * (2.0 * m));
    h += static_cast<double>(odd[m]) * std::polar(1.0, -w * (2.0 * m - 1.0));
  }
  return h;
}

std::vector<float> impulseResponse(bool oddStream, int length) {
  dsp::HalfbandDecimator d;
  std::vector<float> out;
  for (int m = 0; m < length; ++m) {
    float first = (!oddStream && m == 0) ? 1.0f : 0.0f;
    float second = (oddStream && m == 0) ? 1.0f : 0.0f;
    out.push_back(d.processPair(first, second));
  }
  return out;
}

TEST(HalfbandDecimator, PassAndStopBand) {
  std::vector<float> even = impulseResponse(false, 4096);
  std::vector<float> odd = impulseResponse(true, 4096);
  double worstPass = 0.0;
  for (double f = 0.0; f <= 0.245; f += 0.0025) {
    double db = 20.0 * std::log10(std::abs(decimatorResponse(even, odd, f)));
    worstPass = std::max(worstPass, std::fabs(db));
  }
  EXPECT_LT(worstPass, 1e-4);
  double worstStop = -400.0;
  for (double f = 0.255; f <= 0.5; f += 0.0025) {
    double db = 20.0 * std::log10(std::abs(decimatorResponse(even, odd, f)));
    worstStop = std::max(worstStop, db);
  }
  EXPECT_LT(worstStop, -69.0);
}

TEST(HalfbandDecimator, DirectCurrentPassesWithUnityGain) {
  dsp::HalfbandDecimator d;
  float y = 0.0f;
  for (int i = 0; i < 20000; ++i) y = d.processPair(1.0f, 1.0f);
  EXPECT_NEAR(y, 1.0f, 1e-6f);
}

std::vector<uint32_t> decimatorBits(const dsp::HalfbandDecimator& d) {
  std::vector<uint32_t> bits;
  d.forEachState([&bits](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    bits.push_back(b);
  });
  return bits;
}

// A test signal at the high rate: a loud sine with spikes, so that every
// section's state matters.
std::vector<float> decimatorInput(int64_t start, int n) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    int64_t t = start + i;
    v[static_cast<size_t>(i)] = static_cast<float>(0.9 * std::sin(0.0173 * static_cast<double>(t)) + (t % 29 == 0 ? 3.0 : 0.0));
  }
  return v;
}

// processBlock, processTwoStages and processThreeStages play exactly the
// scalar pair-by-pair steps, outputs and carried state, on block lengths
// shorter than their loops' priming, just long enough, one more and long,
// one after another on the same objects.
TEST(HalfbandDecimator, BlockLoopsArePairByPair) {
  const int lengths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 31, 64, 256, 1, 3};
  dsp::HalfbandDecimator one, oneRef;
  dsp::HalfbandDecimator first, second, firstRef, secondRef;
  dsp::HalfbandDecimator tFirst, tSecond, third, tFirstRef, tSecondRef, thirdRef;
  float carried = 0.25f, carriedRef = 0.25f;
  int64_t t = 0;
  for (int n : lengths) {
    SCOPED_TRACE("block of " + std::to_string(n));
    // One decimator, out in place.
    std::vector<float> in = decimatorInput(t, 2 * n);
    std::vector<float> ref(static_cast<size_t>(n));
    for (int m = 0; m < n; ++m) ref[m] = oneRef.processPair(in[2 * m], in[2 * m + 1]);
    one.processBlock(in.data(), in.data(), n);
    ASSERT_EQ(0, std::memcmp(in.data(), ref.data(), ref.size() * sizeof(float)));
    ASSERT_EQ(decimatorBits(one), decimatorBits(oneRef));

    // Two in a row, out in place.
    in = decimatorInput(t, 4 * n);
    std::vector<float> in3 = in;
    std::vector<float> mid(static_cast<size_t>(2 * n));
    for (int m = 0; m < 2 * n; ++m) mid[m] = firstRef.processPair(in[2 * m], in[2 * m + 1]);
    for (int m = 0; m < n; ++m) ref[m] = secondRef.processPair(mid[2 * m], mid[2 * m + 1]);
    dsp::HalfbandDecimator::processTwoStages(first, second, in.data(), in.data(), n);
    ASSERT_EQ(0, std::memcmp(in.data(), ref.data(), ref.size() * sizeof(float)));
    ASSERT_EQ(decimatorBits(first), decimatorBits(firstRef));
    ASSERT_EQ(decimatorBits(second), decimatorBits(secondRef));

#if defined(TONMARK_HALFBAND_SSE2)
    // Three: the third's pair j is formed from the second's output j and a
    // carried value, as the pre-amplifier feeds the power amplifier.
    for (int m = 0; m < 2 * n; ++m) mid[m] = tFirstRef.processPair(in3[2 * m], in3[2 * m + 1]);
    for (int m = 0; m < n; ++m) ref[m] = tSecondRef.processPair(mid[2 * m], mid[2 * m + 1]);
    auto pairFrom = [](float z, float& c) {
      float first = c + z, second = 0.5f * z;
      c = z;
      return std::pair<float, float>(first, second);
    };
    for (int m = 0; m < n; ++m) {
      auto [a, b] = pairFrom(ref[m], carriedRef);
      ref[m] = thirdRef.processPair(a, b);
    }
    std::vector<float> out(static_cast<size_t>(n));
    // The carried value and the call count by value: the loop runs a copy
    // of the feed and assigns it back.
    struct Feed {
      const float* out;
      float carried;
      int next;
      __m128 operator()(int j) {
        EXPECT_EQ(j, next++);
        float z = out[j];
        float a = carried + z, b = 0.5f * z;
        carried = z;
        return _mm_setr_ps(a, b, 0.0f, 0.0f);
      }
    } feed{out.data(), carried, 0};
    int done = dsp::HalfbandDecimator::processThreeStages(tFirst, tSecond, third, in3.data(), out.data(), n, feed);
    ASSERT_EQ(done, feed.next);
    carried = feed.carried;
    for (int m = done; m < n; ++m) {
      auto [a, b] = pairFrom(out[m], carried);
      out[m] = third.processPair(a, b);
    }
    ASSERT_EQ(0, std::memcmp(out.data(), ref.data(), ref.size() * sizeof(float)));
    ASSERT_EQ(decimatorBits(tFirst), decimatorBits(tFirstRef));
    ASSERT_EQ(decimatorBits(tSecond), decimatorBits(tSecondRef));
    ASSERT_EQ(decimatorBits(third), decimatorBits(thirdRef));
#endif
    t += 4 * n;
  }
}

TEST(Shaper, TableHoldsTanhPlusOffset) {
  dsp::ShaperTable t;
  t.fill();
  EXPECT_EQ(t.t[2048], 1e-20f);
  EXPECT_EQ(t.t[0], static_cast<float>(std::tanh(-4.0) + 1e-20));
  EXPECT_EQ(t.t[4095], static_cast<float>(std::tanh(4.0 - 1.0 / 512.0)));
  EXPECT_EQ(t.t[4096], 0.0f);
  EXPECT_EQ(t.lookup(4095.0f), t.t[4095]);
  EXPECT_NEAR(t.lookup(1000.5f), 0.5f * (t.t[1000] + t.t[1001]), 1e-7f);
  // The pre-amplifier's clip level lands on tanh(4 * 2047 / 2048).
  EXPECT_NEAR(t.lookup(2047.0f * 1.0f + 2048.0f), 0.99933, 1e-5);
}

TEST(PreampStage, CleanIsGainSevenWithoutDelay) {
  auto p = std::make_unique<dsp::PreampStage>();
  p->prepare(44100.0f);
  p->setDistort(0.49f);
  std::vector<float> buf(64, 0.0f);
  buf[5] = 1.0f;
  buf[9] = -0.25f;
  p->processBlock(buf.data(), 64);
  for (int i = 0; i < 64; ++i) {
    float expected = i == 5 ? 7.0f : i == 9 ? -1.75f : 0.0f;
    EXPECT_EQ(buf[i], expected) << i;
  }
}

TEST(PreampStage, BiasDecaysAfterPrepare) {
  auto p = std::make_unique<dsp::PreampStage>();
  p->prepare(44100.0f);
  p->setDistort(1.0f);
  const int n = static_cast<int>(0.2 * 44100);
  std::vector<float> buf(n, 0.0f);
  p->processBlock(buf.data(), n);
  EXPECT_NEAR(p->envelope(), 0.001f, 1e-5f);
  EXPECT_GT(buf[2000], 0.0f);
  EXPECT_GT(buf[2000], buf[n - 1]);
  EXPECT_GT(buf[n - 1], 0.0f);
}

TEST(PreampStage, BoostGlidesToItsTargetAndSnaps) {
  auto p = std::make_unique<dsp::PreampStage>();
  p->prepare(44100.0f);
  p->setDistort(1.0f);
  p->setBoost(1.0f);
  EXPECT_EQ(p->boostTarget(), 64.0f);
  EXPECT_TRUE(p->boostGliding());
  std::vector<float> buf(1, 0.0f);
  int samples = 0;
  float atThird = 0.0f;  // a third of 200 ms leaves a tenth of the distance
  while (p->boostGliding() && samples < 100000) {
    p->processBlock(buf.data(), 1);
    ++samples;
    if (samples == 2940) atThird = p->boostGain();
  }
  EXPECT_EQ(p->boostGain(), 64.0f);
  EXPECT_NEAR(samples, 5873, 2);
  EXPECT_NEAR((64.0f - atThird) / 63.0f, 0.1f, 1e-4f);
}

TEST(PreampStage, DistortAgainRestartsTheInterpolationOnly) {
  auto p = std::make_unique<dsp::PreampStage>();
  p->prepare(44100.0f);
  p->setDistort(1.0f);
  p->setBoost(0.5f);
  std::vector<float> buf(100, 0.3f);
  p->processBlock(buf.data(), 100);
  ASSERT_NE(p->previousSample(), 0.0f);
  bool gliding = p->boostGliding();
  p->setDistort(1.0f);
  EXPECT_EQ(p->previousSample(), 0.0f);
  EXPECT_TRUE(p->distortion());
  EXPECT_EQ(p->boostGliding(), gliding);
}

TEST(PowerampStage, ClampsItsInput) {
  auto p = std::make_unique<dsp::PowerampStage>();
  p->prepare(44100.0f);
  std::vector<float> buf(4000);
  for (size_t i = 0; i < buf.size(); ++i) buf[i] = (i / 50) % 2 ? 1e9f : -1e9f;
  p->processBlock(buf.data(), static_cast<int>(buf.size()));
  EXPECT_EQ(std::fabs(p->previousSample()), 7.9921875f);
  float bound = static_cast<float>(std::tanh(3.99609375));
  float peak = 0.0f;
  for (float v : buf) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.99f * bound);
  // The decimator may ring slightly past the shaped level, never far.
  EXPECT_LT(peak, 1.3f * bound);
}

TEST(PowerampStage, SmallSignalsAreHalvedAndDelayed) {
  // tanh(q / 2) is q / 2 near zero: the stage is a half-gain linear filter.
  auto p = std::make_unique<dsp::PowerampStage>();
  p->prepare(44100.0f);
  std::vector<float> buf(20000, 0.01f);
  p->processBlock(buf.data(), static_cast<int>(buf.size()));
  EXPECT_NEAR(buf.back(), std::tanh(0.005), 2e-6);
}

}  // namespace

namespace {

// Every carried value of both stages, bit for bit.
std::vector<uint32_t> stateBits(const dsp::PreampStage& pre, const dsp::PowerampStage& power) {
  std::vector<uint32_t> bits;
  auto add = [&bits](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    bits.push_back(b);
  };
  pre.forEachState(add);
  power.forEachState(add);
  return bits;
}

}  // namespace

// The pre-amplifier with the power amplifier run inside its decimation loop
// (several samples behind) plays exactly the two stages one after the
// other: block lengths around that lag and around a pass, distortion on and
// off, the boost gliding, loud and NaN samples.
TEST(PreampStage, WithPowerampIsBothStagesInTurn) {
  const int32_t lengths[] = {1, 2, 5, 6, 7, 8, 12, 61, 255, 256, 257, 700};
  for (float distort : {1.0f, 0.0f}) {
    auto joined = std::make_unique<dsp::PreampStage>();
    auto joinedPower = std::make_unique<dsp::PowerampStage>();
    auto apart = std::make_unique<dsp::PreampStage>();
    auto apartPower = std::make_unique<dsp::PowerampStage>();
    for (auto* s : {joined.get(), apart.get()}) {
      s->prepare(44100.0f);
      s->setDistort(distort);
      s->setBoost(0.7f);
    }
    joinedPower->prepare(44100.0f);
    apartPower->prepare(44100.0f);
    int64_t t = 0;
    for (int32_t n : lengths) {
      std::vector<float> a(static_cast<size_t>(n));
      for (float& v : a) {
        v = static_cast<float>(0.8 * std::sin(0.031 * static_cast<double>(t)) * (t % 97 == 0 ? 40.0 : 1.0));
        if (t == 1000) v = std::nanf("");
        ++t;
      }
      std::vector<float> b = a;
      joined->processBlock(a.data(), n, *joinedPower);
      apart->processBlock(b.data(), n);
      apartPower->processBlock(b.data(), n);
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float)))
          << "distort " << distort << ", block of " << n;
      ASSERT_EQ(stateBits(*joined, *joinedPower), stateBits(*apart, *apartPower))
          << "distort " << distort << ", block of " << n;
    }
  }
}
