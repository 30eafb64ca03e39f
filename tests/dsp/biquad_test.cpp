/*
 * Compares the biquad designs with theory by evaluating their transfer functions, then checks the
 * two runners that apply them to samples. responseDb turns coefficients into a level at one
 * frequency, and extremum scans it for peaks and dips. measuredGainDb drives a runner with a sine
 * instead; holding its result against responseDb ties the running arithmetic to the design.
 * Assigning coefficients to a runner replaces its design and leaves its history alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "dsp/biquad.h"

namespace {

using dsp::BiquadCoefs;

// Magnitude in dB of the coefficients' transfer function at f.
double responseDb(const BiquadCoefs& c, double f, double sampleRate) {
  // z1 is a delay of one sample at f. The 1.0 that leads the denominator means the coefficients
  // are already divided by a0, and a1 and a2 have the denominator's sign, so a runner subtracts
  // them.
  std::complex<double> z1 = std::polar(1.0, -2.0 * dsp::kPi * f / sampleRate);
  std::complex<double> z2 = z1 * z1;
  std::complex<double> h = (static_cast<double>(c.b0) + static_cast<double>(c.b1) * z1 +
                            static_cast<double>(c.b2) * z2) /
                           (1.0 + static_cast<double>(c.a1) * z1 + static_cast<double>(c.a2) * z2);
  return 20.0 * std::log10(std::abs(h));
}

// Largest response over [lo, hi] on a fine grid, with its frequency.
std::pair<double, double> extremum(const BiquadCoefs& c, double lo, double hi, double sr,
                                   bool peak) {
  double bestF = lo;
  double best = responseDb(c, lo, sr);
  for (double f = lo; f <= hi; f += 0.5) {
    double r = responseDb(c, f, sr);
    // The strict comparison keeps the lowest frequency on a tie. The 0.5 Hz grid is finer than the
    // 3 to 5 Hz tolerances of the callers.
    if (peak ? r > best : r < best) {
      best = r;
      bestF = f;
    }
  }
  return {bestF, best};
}

// Gain of a runner measured with a sine, after the transient has died away.
template <typename Filter>
double measuredGainDb(Filter filter, double f, double sampleRate) {
  // filter is a copy, so the caller's runner stays unused and can be measured again. At 100, 400
  // and 2000 Hz the sine meets 441 distinct phases at 44100 Hz, which puts the largest sample
  // within about 0.0003 dB of the crest.
  double peak = 0.0;
  for (int i = 0; i < 20000; ++i) {
    float x = static_cast<float>(std::sin(2.0 * dsp::kPi * f * i / sampleRate));
    float y = filter.run(x);
    if (i >= 10000) peak = std::max(peak, std::fabs(static_cast<double>(y)));
  }
  return 20.0 * std::log10(peak);
}

bool stable(const BiquadCoefs& c) {
  // Both poles lie inside the unit circle exactly when these two conditions hold. For a1 = 0.5 and
  // a2 = -0.25 they read 0.25 < 1 and 0.5 < 0.75. NaN coefficients fail the comparisons and count
  // as unstable.
  return std::fabs(c.a2) < 1.0f && std::fabs(c.a1) < 1.0f + c.a2;
}

TEST(Biquad, PiIsFourArctanOne) { EXPECT_EQ(dsp::kPi, 4.0 * std::atan(1.0)); }

TEST(Biquad, ZeroDecibelsIsPassThrough) {
  const float rates[] = {22050.0f, 44100.0f, 96000.0f};
  for (float sr : rates) {
    BiquadCoefs bell = dsp::designPeakingEq(320.0f, 0.0f, sr, 0.707106769f);
    BiquadCoefs shelf = dsp::designHighShelf(1500.0f, 0.0f, sr, 1.41421366f);
    for (const BiquadCoefs& c : {bell, shelf}) {
      // With numerator equal to denominator the transfer function cancels to 1, whatever the
      // corner and Q.
      EXPECT_EQ(c.b0, 1.0f) << sr;
      EXPECT_EQ(c.b1, c.a1) << sr;
      EXPECT_EQ(c.b2, c.a2) << sr;
    }
  }
}

TEST(Biquad, HighShelfResponse) {
  BiquadCoefs c = dsp::designHighShelf(1500.0f, -24.0f, 44100.0f, 1.41421366f);
  EXPECT_NEAR(responseDb(c, 20.0, 44100.0), 0.0, 0.05);
  // The nominal frequency is the middle of the shelf, where half of the -24 dB is reached.
  EXPECT_NEAR(responseDb(c, 1500.0, 44100.0), -12.0, 0.05);
  EXPECT_NEAR(responseDb(c, 22000.0, 44100.0), -24.0, 0.1);
  // This Q makes the curve overshoot at both ends: it rises 1.9 dB before it falls, then dips 1.9
  // dB below the shelf.
  auto bump = extremum(c, 100.0, 1500.0, 44100.0, true);
  EXPECT_NEAR(bump.second, 1.90, 0.01);
  EXPECT_NEAR(bump.first, 582.0, 3.0);
  auto dip = extremum(c, 1500.0, 10000.0, 44100.0, false);
  EXPECT_NEAR(dip.second, -25.9, 0.05);
  EXPECT_NEAR(dip.first, 3796.0, 5.0);
}

TEST(Biquad, PeakingEqGainAtCentre) {
  const float gains[] = {-12.0f, -6.0f, 6.0f, 9.0f, 12.0f};
  for (float g : gains) {
    BiquadCoefs c = dsp::designPeakingEq(320.0f, g, 44100.0f, 0.707106769f);
    EXPECT_NEAR(responseDb(c, 320.0, 44100.0), g, 0.01) << g;
    EXPECT_NEAR(responseDb(c, 10.0, 44100.0), 0.0, 0.1) << g;
    EXPECT_NEAR(responseDb(c, 20000.0, 44100.0), 0.0, 0.1) << g;
  }
}

TEST(Biquad, ResonantHighPassPeak) {
  BiquadCoefs c = dsp::designResonantHighPass(180.0f, 44100.0f, 1.41421354f);
  auto peak = extremum(c, 100.0, 400.0, 44100.0, true);
  // For Q = 1.414 the analog prototype peaks at Q / sqrt(1 - 1 / (4 Q^2)) = 1.51, or 3.6 dB, at
  // 180 / sqrt(1 - 1 / (2 Q^2)) = 208 Hz.
  EXPECT_NEAR(peak.second, 3.6, 0.1);
  EXPECT_NEAR(peak.first, 208.0, 3.0);
  EXPECT_LT(responseDb(c, 20.0, 44100.0), -35.0);
  EXPECT_NEAR(responseDb(c, 10000.0, 44100.0), 0.0, 0.01);
}

struct ButterworthCase {
  float frequency;
  float sampleRate;
};

TEST(Biquad, ButterworthCornersAreMinusThreeDecibels) {
  const ButterworthCase cases[] = {
      {85.5f, 44100.0f}, {590.9f, 44100.0f}, {2993.0f, 48000.0f}, {16000.0f, 44100.0f},
      {16000.0f, 96000.0f}, {3500.0f, 192000.0f}};
  for (const ButterworthCase& k : cases) {
    BiquadCoefs hp = dsp::designButterworthHighPass(k.frequency, k.sampleRate);
    BiquadCoefs lp = dsp::designButterworthLowPass(k.frequency, k.sampleRate);
    // -3.0103 dB is 10 * log10(1/2), the half-power point.
    EXPECT_NEAR(responseDb(hp, k.frequency, k.sampleRate), -3.0103, 0.01) << k.frequency;
    EXPECT_NEAR(responseDb(lp, k.frequency, k.sampleRate), -3.0103, 0.01) << k.frequency;
    EXPECT_NEAR(responseDb(hp, k.sampleRate * 0.45, k.sampleRate), 0.0, 0.1);
    EXPECT_NEAR(responseDb(lp, 1.0, k.sampleRate), 0.0, 0.01);
    // Second order: at least 12 dB per octave below the corner.
    EXPECT_LT(responseDb(hp, k.frequency / 8.0, k.sampleRate), -35.5);
  }
}

TEST(Biquad, FrequenciesAtOrAboveHalfTheRateStayStable) {
  const float rates[] = {8000.0f, 22050.0f, 32000.0f, 44100.0f, 96000.0f, 192000.0f};
  for (float sr : rates) {
    // Used as it stands, 0.7 of the rate would give c = 1 / tan(0.7 pi) = -0.727 and a2 = (1 -
    // 1.414 c + c^2) / (1 + 1.414 c + c^2), about 5.1, far from stable. The designs therefore have
    // to limit the frequency.
    const float fs[] = {16000.0f, sr * 0.5f, sr * 0.7f, sr};
    for (float f : fs) {
      EXPECT_TRUE(stable(dsp::designButterworthLowPass(f, sr))) << f << " at " << sr;
      EXPECT_TRUE(stable(dsp::designButterworthHighPass(f, sr))) << f << " at " << sr;
      EXPECT_TRUE(stable(dsp::designPeakingEq(f, 12.0f, sr, 0.707106769f))) << f;
      EXPECT_TRUE(stable(dsp::designHighShelf(f, -24.0f, sr, 1.41421366f))) << f;
      EXPECT_TRUE(stable(dsp::designResonantHighPass(f, sr, 1.41421354f))) << f;
    }
  }
  // Below the limit the design is untouched.
  BiquadCoefs below = dsp::designButterworthLowPass(16000.0f, 44100.0f);
  // Worked in double and rounded to float once at the end, so equality is exact and a limit that
  // touched 0.363 of the rate would show.
  double c = 1.0 / std::tan(dsp::kPi * 16000.0 / 44100.0);
  double n = 1.0 / (1.0 + 1.414213562373095 * c + c * c);
  EXPECT_EQ(below.b0, static_cast<float>(n));
  EXPECT_EQ(below.a1, static_cast<float>(2.0 * (1.0 - c * c) * n));
}

TEST(Biquad, NewRunnersPassTheirInputUnchanged) {
  dsp::BiquadDF1 df1;
  dsp::BiquadDF2 df2;
  const float xs[] = {0.0f, 1.0f, -0.5f, 1e-30f, 3.25f, -1e20f};
  for (float x : xs) {
    // One runner takes the values in turn, so a nonzero history coefficient would disturb the
    // later outputs.
    EXPECT_EQ(df1.run(x), x);
    EXPECT_EQ(df2.run(x), x);
  }
}

TEST(Biquad, RunnersMatchTheDesignedResponse) {
  BiquadCoefs c = dsp::designPeakingEq(400.0f, 9.0f, 44100.0f, 0.707106769f);
  dsp::BiquadDF1 df1;
  df1 = c;
  dsp::BiquadDF2 df2;
  df2 = c;
  for (double f : {100.0, 400.0, 2000.0}) {
    EXPECT_NEAR(measuredGainDb(df1, f, 44100.0), responseDb(c, f, 44100.0), 0.02) << f;
    EXPECT_NEAR(measuredGainDb(df2, f, 44100.0), responseDb(c, f, 44100.0), 0.02) << f;
  }
}

TEST(Biquad, DirectFormOneArithmetic) {
  dsp::BiquadDF1 f;
  // The initialiser order is a1, a2, b0, b1, b2, as the sums below show.
  f = BiquadCoefs{0.5f, -0.25f, 2.0f, 3.0f, 4.0f};
  // Impulse in: y0 = 2; y1 = 3 - 0.5*2 = 2; y2 = 4 - (0.5*2 - 0.25*2) = 3.5.
  EXPECT_EQ(f.run(1.0f), 2.0f);
  EXPECT_EQ(f.run(0.0f), 2.0f);
  EXPECT_EQ(f.run(0.0f), 3.5f);
}

TEST(Biquad, RedesignKeepsStateAndClearStateKeepsCoefficients) {
  BiquadCoefs lp = dsp::designButterworthLowPass(1000.0f, 44100.0f);
  dsp::BiquadDF1 a;
  a = lp;
  dsp::BiquadDF1 b = a;
  for (int i = 0; i < 10; ++i) {
    // Ten ones fill both histories; if the assignment below cleared b's, the next outputs would
    // differ.
    a.run(1.0f);
    b.run(1.0f);
  }
  b = lp;  // same coefficients again: state must carry on
  EXPECT_EQ(a.run(0.5f), b.run(0.5f));
  a.clearState();
  EXPECT_EQ(a.y1, 0.0f);
  EXPECT_EQ(a.x2, 0.0f);
  EXPECT_EQ(a.c.b0, lp.b0);
  dsp::BiquadDF1 fresh;
  fresh = lp;
  EXPECT_EQ(a.run(0.25f), fresh.run(0.25f));
}

}  // namespace
