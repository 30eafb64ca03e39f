/*
 * Turns a frequency, a sample rate and a gain, q or slope into one filter's five coefficients.
 * Each design caps the frequency, works in double precision and divides by the denominator's
 * leading term, which the record cannot hold. A shared helper then rounds to float, and no state
 * is kept between calls.
 */
#include "dsp/biquad.h"

#include <cmath>

namespace dsp {

const double kPi = 4.0 * std::atan(1.0);

namespace {

const double kSqrt2 = 1.414213562373095;
const double kHighestFraction = 0.499;

// At half the rate the sine in the designs reaches 0 and the poles land on the unit circle. 16 kHz
// at a 32 kHz rate becomes 15968 Hz.
double designFrequency(float frequency, float sampleRate) {
  double f = frequency;
  double limit = kHighestFraction * static_cast<double>(sampleRate);
  return f > limit ? limit : f;
}

// Feedback terms come first; a swapped pair of doubles would still compile.
BiquadCoefs store(double a1, double a2, double b0, double b1, double b2) {
  BiquadCoefs c;
  c.a1 = static_cast<float>(a1);
  c.a2 = static_cast<float>(a2);
  c.b0 = static_cast<float>(b0);
  c.b1 = static_cast<float>(b1);
  c.b2 = static_cast<float>(b2);
  return c;
}

}  // namespace

BiquadCoefs designPeakingEq(float frequency, float gainDb, float sampleRate, float q) {
  double w0 = 2.0 * kPi * designFrequency(frequency, sampleRate) / sampleRate;
  double cs = std::cos(w0);
  // The peak gain is a squared, hence 40: +12 dB gives a = 1.995 and a peak of 3.98. At 0 dB the
  // signal passes unchanged.
  double a = std::pow(10.0, static_cast<double>(gainDb) / 40.0);
  double alpha = std::sin(w0) * std::sinh(1.0 / (2.0 * static_cast<double>(q)));
  double den = 1.0 + alpha / a;
  return store(-2.0 * cs / den, (1.0 - alpha / a) / den, (1.0 + alpha * a) / den,
               -2.0 * cs / den, (1.0 - alpha * a) / den);
}

BiquadCoefs designHighShelf(float frequency, float gainDb, float sampleRate, float slope) {
  double w0 = 2.0 * kPi * designFrequency(frequency, sampleRate) / sampleRate;
  double cs = std::cos(w0);
  double a = std::pow(10.0, static_cast<double>(gainDb) / 40.0);
  // A slope above 0 and up to 1 keeps the root's argument positive; at 1 it is 2a.
  double beta =
      std::sin(w0) * std::sqrt((a * a + 1.0) / static_cast<double>(slope) - (a - 1.0) * (a - 1.0));
  double den = (a + 1.0) - (a - 1.0) * cs + beta;
  return store(2.0 * ((a - 1.0) - (a + 1.0) * cs) / den, ((a + 1.0) - (a - 1.0) * cs - beta) / den,
               a * ((a + 1.0) + (a - 1.0) * cs + beta) / den,
               -2.0 * a * ((a - 1.0) + (a + 1.0) * cs) / den,
               a * ((a + 1.0) + (a - 1.0) * cs - beta) / den);
}

BiquadCoefs designResonantHighPass(float frequency, float sampleRate, float q) {
  double w0 = 2.0 * kPi * designFrequency(frequency, sampleRate) / sampleRate;
  double cs = std::cos(w0);
  // The gain at the design frequency equals q.
  double alpha = std::sin(w0) / (2.0 * static_cast<double>(q));
  double den = 1.0 + alpha;
  double b0 = (1.0 + cs) / 2.0 / den;
  return store(-2.0 * cs / den, (1.0 - alpha) / den, b0, -(1.0 + cs) / den, b0);
}

BiquadCoefs designButterworthHighPass(float frequency, float sampleRate) {
  double c = std::tan(kPi * designFrequency(frequency, sampleRate) / sampleRate);
  double n = 1.0 / (1.0 + kSqrt2 * c + c * c);
  return store(2.0 * (c * c - 1.0) * n, (1.0 - kSqrt2 * c + c * c) * n, n, -2.0 * n, n);
}

BiquadCoefs designButterworthLowPass(float frequency, float sampleRate) {
  // The reciprocal of the high-pass c, which makes the gain 1 at 0 Hz.
  double c = 1.0 / std::tan(kPi * designFrequency(frequency, sampleRate) / sampleRate);
  double n = 1.0 / (1.0 + kSqrt2 * c + c * c);
  return store(2.0 * (1.0 - c * c) * n, (1.0 - kSqrt2 * c + c * c) * n, n, 2.0 * n, n);
}

}  // namespace dsp
