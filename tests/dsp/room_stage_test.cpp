#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <memory>
#include <vector>

#include "dsp/biquad.h"
#include "dsp/room_stage.h"

namespace {

std::unique_ptr<dsp::RoomStage> makeRoom(float size, float color, float sr = 44100.0f) {
  auto r = std::make_unique<dsp::RoomStage>();
  r->updateTargets(size, color, sr);
  r->reset();
  return r;
}

std::vector<float> impulseResponse(dsp::RoomStage& r, int n) {
  std::vector<float> out(n);
  for (int i = 0; i < n; ++i) out[i] = r.step(i == 0 ? 1.0f : 0.0f);
  return out;
}

TEST(RoomStage, TargetsFollowSizeAndColor) {
  auto r = makeRoom(1.0f, 1.0f, 48000.0f);
  EXPECT_EQ(r->mixTarget(), static_cast<float>(1.0 / 14.0));
  EXPECT_EQ(r->sizeTarget(), static_cast<float>((15.2 / 12.0) * (48000.0 / 44100.0)));
  EXPECT_EQ(r->cutoffTarget(), static_cast<float>(6.5 / 15.2));
  EXPECT_EQ(r->outputPeriod(), 480);
  EXPECT_EQ(r->sizeCurrent(), r->sizeTarget());
  EXPECT_EQ(r->mixCurrent(), r->mixTarget());
}

// The reflections, seen from the impulse response: with "Color" 1 the
// response is the reflection-free response plus six delayed, weighted and
// interpolated copies of it. The interpolation weight is taken as the ring
// forms it: a position behind the start wraps by adding the ring length in
// single precision, which coarsens the fraction to steps of 1/1024.
TEST(RoomStage, TapPositionsFromTheImpulseResponse) {
  const float sizes[] = {0.0f, 0.4f, 1.0f};
  for (float size : sizes) {
    auto dry = makeRoom(size, 0.0f);
    auto wet = makeRoom(size, 1.0f);
    const int n = 3000;
    std::vector<float> r0 = impulseResponse(*dry, n);
    std::vector<float> r1 = impulseResponse(*wet, n);
    const float gains[] = {14, 12, 12, 12, 12, 10};
    const float delays[] = {36, 73, 127, 146, 197, 347};
    float scale = wet->sizeCurrent();
    double mix = wet->mixCurrent();
    // weight[m]: how much of the impulse (slot 0) the reflections read at m.
    std::vector<double> weight(n, 0.0);
    for (int k = 0; k < 6; ++k) {
      float d = delays[k] * scale;
      int whole = static_cast<int>(std::floor(d));
      for (int m : {whole, whole + 1}) {
        float pos = static_cast<float>(m) - d;
        if (pos < 0.0f) pos += 16384.0f;
        int j = static_cast<int>(pos);
        float f = pos - static_cast<float>(j);
        double w = (j == 0 ? 1.0 - f : 0.0) + (((j + 1) & 16383) == 0 ? f : 0.0);
        if (m > 0) weight[m] += mix * gains[k] * w;
      }
    }
    double worst = 0.0, peak = 0.0;
    for (int i = 0; i < n; ++i) {
      double expected = r0[i];
      for (int m = 1; m <= i; ++m) expected += weight[m] * r0[i - m];
      worst = std::max(worst, std::fabs(expected - r1[i]));
      peak = std::max(peak, std::fabs(expected));
    }
    EXPECT_LT(worst, 5e-5 * peak) << size;
  }
}

double responseDb(const dsp::BiquadCoefs& c, double f, double sampleRate) {
  std::complex<double> z1 = std::polar(1.0, -2.0 * dsp::kPi * f / sampleRate);
  std::complex<double> h = (static_cast<double>(c.b0) + static_cast<double>(c.b1) * z1 +
                            static_cast<double>(c.b2) * z1 * z1) /
                           (1.0 + static_cast<double>(c.a1) * z1 + static_cast<double>(c.a2) * z1 * z1);
  return 20.0 * std::log10(std::abs(h));
}

// The corners follow the speaker size A = 13 "Size" + 2.2 at every rate: the
// two high-pass sections together are -6 dB at 1300 / A Hz (-3 dB about
// 1.246 times higher), the low-pass -3 dB at 45500 / A Hz, at most 16 kHz.
TEST(RoomStage, OutputCornersFollowTheSpeakerSize) {
  struct Case {
    float size, sampleRate;
  };
  const Case cases[] = {{0.0f, 44100.0f}, {0.5f, 48000.0f}, {1.0f, 44100.0f}, {1.0f, 96000.0f}};
  for (const Case& k : cases) {
    auto r = makeRoom(k.size, 0.5f, k.sampleRate);
    r->step(0.0f);  // the first sample designs the filters
    double a = 13.0 * k.size + 2.2;
    double hp = 1300.0 / a;
    double pair = responseDb(r->highPass1().c, hp, k.sampleRate) +
                  responseDb(r->highPass2().c, hp, k.sampleRate);
    EXPECT_NEAR(pair, -6.02, 0.01) << k.size;
    double above = 2.0 * responseDb(r->highPass1().c, 1.246 * hp, k.sampleRate);
    EXPECT_NEAR(above, -3.0, 0.05) << k.size;
    double lp = std::min(45500.0 / a, 16000.0);
    EXPECT_NEAR(responseDb(r->lowPass().c, lp, k.sampleRate), -3.01, 0.02) << k.size;
  }
}

TEST(RoomStage, ColorZeroIsScaledDirectSoundThroughTheOutputFilters) {
  auto r = makeRoom(0.5f, 0.0f);
  std::vector<float> ir = impulseResponse(*r, 2000);
  auto r2 = makeRoom(0.5f, 0.0f);
  std::vector<float> half(2000);
  for (int i = 0; i < 2000; ++i) half[i] = r2->step(i == 0 ? 0.5f : 0.0f);
  // Linear in x (up to the alternating offset), and a band-pass: no DC.
  for (int i = 0; i < 2000; ++i) EXPECT_NEAR(half[i], 0.5f * ir[i], 1e-6f) << i;
  double sum = 0.0;
  for (float v : ir) sum += v;
  EXPECT_NEAR(sum, 0.0, 1e-3);
  EXPECT_NEAR(ir[0], 0.43 * r->highPass1().c.b0 * r->highPass2().c.b0 * r->lowPass().c.b0, 1e-6);
}

TEST(RoomStage, SizeWalkLandsExactlyOnTheTarget) {
  auto r = makeRoom(0.0f, 0.5f);
  float start = r->sizeCurrent();
  EXPECT_NEAR(start, 0.18333f, 1e-5f);
  r->updateTargets(1.0f, 0.5f, 44100.0f);
  int samples = 0;
  float previous = start;
  const float step = static_cast<float>(2.0 / 44100.0);
  while (r->sizeCurrent() != r->sizeTarget() && samples < 100000) {
    r->step(0.0f);
    ++samples;
    if (r->sizeCurrent() != r->sizeTarget()) {
      ASSERT_NEAR(r->sizeCurrent() - previous, step, 2.4e-7f) << samples;
    }
    previous = r->sizeCurrent();
  }
  EXPECT_NEAR(r->sizeCurrent(), 1.26667f, 1e-5f);
  EXPECT_NEAR(samples, 23890, 3);
  r->step(0.0f);
  EXPECT_EQ(r->sizeCurrent(), r->sizeTarget());
}

TEST(RoomStage, MixGlideAfterHalfASecond) {
  auto r = makeRoom(0.5f, 0.0f);
  r->updateTargets(0.5f, 1.0f, 44100.0f);
  float step = r->mixTarget();
  for (int i = 0; i < 22050; ++i) r->step(0.0f);
  float left = (r->mixTarget() - r->mixCurrent()) / step;
  EXPECT_NEAR(left, 0.00100918f, 2e-6f);
  for (int i = 22050; i < 22080; ++i) r->step(0.0f);
  EXPECT_LT((r->mixTarget() - r->mixCurrent()) / step, 0.001f);
}

TEST(RoomStage, DenormalOffsetAlternatesEverySample) {
  auto r = makeRoom(0.5f, 0.5f);
  float first = r->denormalOffset();
  EXPECT_EQ(first, 1.00000001e-10f);
  r->step(0.0f);
  EXPECT_EQ(r->denormalOffset(), -first);
  r->step(0.0f);
  EXPECT_EQ(r->denormalOffset(), first);
}

TEST(RoomStage, ReadAtTheRingEndWrapsToSlotZero) {
  // "Size" 0.00102 at 44100 Hz: at write position 64 the last tap's position
  // is a tiny negative number that rounds to the ring length.
  auto r = makeRoom(0.00102f, 1.0f);
  for (int i = 0; i < 64; ++i) r->step(0.25f);
  ASSERT_EQ(r->writeIndex(), 64);
  float pos = 64.0f - r->tap(5).delay * r->sizeCurrent();
  ASSERT_LT(pos, 0.0f);
  ASSERT_EQ(pos + 16384.0f, 16384.0f);
  float y = r->step(0.25f);
  EXPECT_TRUE(std::isfinite(y));
}

TEST(RoomStage, ResetClearsLineAndFiltersButNotTheCountdown) {
  auto r = makeRoom(0.3f, 0.7f);
  for (int i = 0; i < 1000; ++i) r->step(std::sin(i * 0.1f));
  r->reset();
  EXPECT_EQ(r->writeIndex(), 0);
  for (int i = 0; i < dsp::RoomStage::kLineLength; ++i) ASSERT_EQ(r->delayLine()[i], 0.0f);
  EXPECT_EQ(r->lowPass().y1, 0.0f);
  EXPECT_NE(r->lowPass().c.b0, 1.0f);
}

}  // namespace
