/*
 * Runs a stereo input, averaged to mono, one sample at a time through five stages: compressor,
 * tone, pre-amplifier, power amplifier and room. Parameter setters store values and turn them into
 * targets, tables and coefficients, while sample() moves the running state towards the targets and
 * redesigns the tone and room filters on countdowns. Filters are designed in double and stored as
 * float. Call setSampleRate and then resume before process: the first fills the shaper tables and
 * resets the pre-amplifier, the second brings the room stage to the new rate and reapplies the
 * current program.
 */
#include "tests/dspref/reference_chain.h"

#include <cmath>
#include <xmmintrin.h>

namespace tonref {
namespace {

const double kPi = 4.0 * std::atan(1.0);
const double kSqrt2 = 1.414213562373095;

// Design frequencies stay just below half the rate, so no section is
// unstable at low host rates (the output low-pass asks for 16 kHz at every
// rate). How far below is a free choice; 0.499 of the rate is the effect's.
double guardFrequency(double frequency, double sampleRate) {
  const double limit = 0.499 * sampleRate;
  return frequency < limit ? frequency : limit;
}

Coefs store(double a1, double a2, double b0, double b1, double b2) {
  Coefs c;
  c.a1 = static_cast<float>(a1);
  c.a2 = static_cast<float>(a2);
  c.b0 = static_cast<float>(b0);
  c.b1 = static_cast<float>(b1);
  c.b2 = static_cast<float>(b2);
  return c;
}

// Entry k holds tanh(-4 + k/512) + 1e-20, x stepped by repeated addition.
void fillShaper(float* table) {
  double x = -4.0;
  for (int k = 0; k < 4096; ++k) {
    // The steps of 1/512 add up exactly, so x is exactly 0 at k = 2048 and that entry becomes
    // 1e-20. In the other entries the offset is lost in rounding.
    table[k] = static_cast<float>(std::tanh(x) + 1e-20);
    x += 1.0 / 512.0;
  }
  table[4096] = 0.0f;
}

// Interpolates between neighbours, so pos must stay within 0 and 4095. At exactly 4095 the extra
// last entry is read but weighted by zero.
float lookup(const float* table, float pos) {
  const int k = static_cast<int>(pos);
  const float f = pos - static_cast<float>(k);
  return table[k] + f * (table[k + 1] - table[k]);
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One four-section allpass chain: y = c * (x - y1) + x1 per section, the
// previous input of a section being the previous output of the one before.
float allpassChain(const float* coefs, float* state, float& previousInput, float x) {
  float in = x;
  float prevIn = previousInput;
  previousInput = x;
  for (int k = 0; k < 4; ++k) {
    const float out = coefs[k] * (in - state[k]) + prevIn;
    // Taken before the overwrite: the next section needs this section's old output as its previous
    // input.
    prevIn = state[k];
    state[k] = out;
    in = out;
  }
  return in;
}

const float kChainA[4] = {0.0771150813f, 0.482070625f, 0.796820462f, 0.941251457f};
const float kChainB[4] = {0.265968531f, 0.665104151f, 0.88410151f, 0.982005417f};

const float kBaseDelay[6] = {36, 73, 127, 146, 197, 347};
const float kBaseGain[6] = {14, 12, 12, 12, 12, 10};

}  // namespace

Coefs peakingEq(float frequency, float gainDb, float sampleRate, float q) {
  const double w0 = 2.0 * kPi * guardFrequency(frequency, sampleRate) / static_cast<double>(sampleRate);
  const double cs = std::cos(w0), sn = std::sin(w0);
  // Half the decibels go into A because it scales the numerator and divides the denominator: 9 dB
  // gives A = 1.679 and a centre gain of A squared, 2.818.
  const double A = std::pow(10.0, static_cast<double>(gainDb) / 40.0);
  // Here q acts through sinh, unlike in resonantHighPass: a q of 0.7071 gives a factor of 0.7675,
  // not 0.7071.
  const double alpha = sn * std::sinh(1.0 / (2.0 * static_cast<double>(q)));
  const double den = 1.0 + alpha / A;
  return store(-2.0 * cs / den, (1.0 - alpha / A) / den, (1.0 + alpha * A) / den, -2.0 * cs / den,
               (1.0 - alpha * A) / den);
}

Coefs highShelf(float frequency, float gainDb, float sampleRate, float slope) {
  const double w0 = 2.0 * kPi * guardFrequency(frequency, sampleRate) / static_cast<double>(sampleRate);
  const double cs = std::cos(w0), sn = std::sin(w0);
  const double A = std::pow(10.0, static_cast<double>(gainDb) / 40.0);
  // The root needs a non-negative argument. At the tone stage's lowest setting, -24 dB with a
  // slope of 1.414, A is 0.251 and the argument is 0.752 - 0.561 = 0.191.
  const double beta = sn * std::sqrt((A * A + 1.0) / static_cast<double>(slope) - (A - 1.0) * (A - 1.0));
  const double den = (A + 1.0) - (A - 1.0) * cs + beta;
  return store(2.0 * ((A - 1.0) - (A + 1.0) * cs) / den, ((A + 1.0) - (A - 1.0) * cs - beta) / den,
               A * ((A + 1.0) + (A - 1.0) * cs + beta) / den, -2.0 * A * ((A - 1.0) + (A + 1.0) * cs) / den,
               A * ((A + 1.0) + (A - 1.0) * cs - beta) / den);
}

Coefs resonantHighPass(float frequency, float sampleRate, float q) {
  const double w0 = 2.0 * kPi * guardFrequency(frequency, sampleRate) / static_cast<double>(sampleRate);
  const double cs = std::cos(w0), sn = std::sin(w0);
  const double alpha = sn / (2.0 * static_cast<double>(q));
  const double den = 1.0 + alpha;
  return store(-2.0 * cs / den, (1.0 - alpha) / den, (1.0 + cs) / 2.0 / den, -(1.0 + cs) / den,
               (1.0 + cs) / 2.0 / den);
}

Coefs butterworthHighPass(float frequency, float sampleRate) {
  const double c = std::tan(kPi * guardFrequency(frequency, sampleRate) / static_cast<double>(sampleRate));
  const double n = 1.0 / (1.0 + kSqrt2 * c + c * c);
  return store(2.0 * (c * c - 1.0) * n, (1.0 - kSqrt2 * c + c * c) * n, n, -2.0 * n, n);
}

Coefs butterworthLowPass(float frequency, float sampleRate) {
  // The reciprocal of the high-pass's tangent mirrors the response: the denominator keeps its
  // shape, and the positive b1 puts the zeros at half the rate instead of at zero frequency.
  const double c = 1.0 / std::tan(kPi * guardFrequency(frequency, sampleRate) / static_cast<double>(sampleRate));
  const double n = 1.0 / (1.0 + kSqrt2 * c + c * c);
  return store(2.0 * (1.0 - c * c) * n, (1.0 - kSqrt2 * c + c * c) * n, n, 2.0 * n, n);
}

float Df1::run(float x) {
  // The whole sum is formed in double and rounded to float once. The rounded value is also what
  // feeds back through y1, so regrouping the terms or keeping a double state changes the result.
  const double y = static_cast<double>(c.b0) * x + static_cast<double>(c.b1) * x1 + static_cast<double>(c.b2) * x2 -
                   (static_cast<double>(c.a1) * y1 + static_cast<double>(c.a2) * y2);
  const float out = static_cast<float>(y);
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = out;
  return out;
}

float Df2::run(float x) {
  const float w = static_cast<float>(x - (static_cast<double>(c.a1) * w1 + static_cast<double>(c.a2) * w2));
  const float y = static_cast<float>(static_cast<double>(c.b0) * w + static_cast<double>(c.b1) * w1 +
                                     static_cast<double>(c.b2) * w2);
  w2 = w1;
  w1 = w;
  return y;
}

float Halfband::pair(float first, float second) {
  const float a = allpassChain(kChainA, stateA, prevEven, first);
  // Chain B contributes its last output from the previous call, which is the one-sample delay
  // between the two polyphase branches. Running chain B before this line would remove that delay
  // and spoil the half-band response.
  const float result = 0.5f * (a + stateB[3]);
  allpassChain(kChainB, stateB, prevOdd, second);
  return result;
}

ReferenceEffect::ReferenceEffect() {
  for (int t = 0; t < 6; ++t) {
    tapDelay_[t] = kBaseDelay[t];
    tapGain_[t] = kBaseGain[t];
  }
  setProgram(0);
}

void ReferenceEffect::setSampleRate(float sr) {
  sampleRate_ = sr;
  toneSmoothing_ = static_cast<float>(std::pow(0.001, 1.0 / static_cast<double>(sr)));
  tonePeriod_ = static_cast<int32_t>(sr / 500.0f);

  // Pre-amplifier.
  boostGain_ = 1.0f;
  preEnvelope_ = 1.0f;
  distort_ = false;
  boostGliding_ = false;
  prePrevious_ = 0.0f;
  // One minus this factor, applied for 0.25 s (11025 samples at 44100 Hz), leaves a thousandth of
  // the distance to the target. The other envelope times follow the same rule.
  preAttack_ = 1.0 - std::pow(0.001, 1.0 / (0.25 * static_cast<double>(sr)));
  preRelease_ = 1.0 - std::pow(0.001, 1.0 / (0.2 * static_cast<double>(sr)));
  fillShaper(preTable_);
  inputLowPass_.c = butterworthLowPass(3500.0f, sr);
  midBoost_.c = peakingEq(400.0f, 9.0f, sr, 0.707106769f);
  highPass_.c = resonantHighPass(180.0f, sr, 1.41421354f);

  // Power amplifier.
  powPrevious_ = 0.0f;
  fillShaper(powTable_);
}

void ReferenceEffect::resume() {
  // Must come before the current values are copied from the targets below, because the size target
  // depends on the sample rate. The compressor envelope and the tone filters' histories are not
  // cleared here.
  updateRoomTargets();
  for (int t = 0; t < 6; ++t) {
    tapDelay_[t] = kBaseDelay[t];
    tapGain_[t] = kBaseGain[t];
  }
  highPass1_.clear();
  highPass2_.clear();
  lowPass_.clear();
  for (float& s : delayLine_) s = 0.0f;
  writeIndex_ = 0;
  mixCurrent_ = mixTarget_;
  sizeCurrent_ = sizeTarget_;
  cutoffCurrent_ = cutoffTarget_;

  presenceCurrent_ = presenceTarget_ = stored_[5];
  toneCurrent_ = toneTarget_ = stored_[6];
  toneCountdown_ = 1;
  // Restores the distortion switch and boost glide that setSampleRate resets, and recomputes the
  // compressor times for the present rate.
  setProgram(currentProgram_);
}

void ReferenceEffect::setProgram(int program) {
  // Set first, because setParameter writes each value back into the current program; otherwise the
  // new values would overwrite the old program.
  currentProgram_ = program;
  for (int i = 0; i < 11; ++i) setParameter(i, programs_[program][i]);
}

void ReferenceEffect::compressorRebuild() {
  const double thr = std::pow(10.0, (36.0 * compThreshold_ - 36.0) / 20.0);
  const double ratio = 19.0 * compRatio_ + 1.0;
  const double e = 1.0 / ratio - 1.0;
  for (int i = 0; i < 1024; ++i) {
    const double x = i / 512.0;
    // Gain above the threshold, indexed by level in steps of 1/512. At ratio 2 the exponent is
    // -0.5, so a level of twice the threshold gets a gain of 0.707 and comes out 3 dB higher
    // instead of 6.
    gainTable_[i] = x <= thr ? 1.0f : static_cast<float>(std::pow(x * (1.0 / thr), e));
  }
}

void ReferenceEffect::updateRoomTargets() {
  const float size = stored_[9], color = stored_[10];
  const float speaker = static_cast<float>(13.0 * size + 2.2);
  if (sampleRate_ != roomRate_) {
    outputPeriod_ = static_cast<int32_t>(sampleRate_ / 100.0f);
    roomSmoothing_ = static_cast<float>(1.0 - std::pow(0.001, 2.0 / static_cast<double>(sampleRate_)));
    sizeStep_ = static_cast<float>(2.0 / static_cast<double>(sampleRate_));
    roomRate_ = sampleRate_;
  }
  mixTarget_ = static_cast<float>(color / 14.0);
  // Stretches the tap delays with the rate so that echo times in seconds stay the same. A stored
  // size of 1 gives speaker 15.2 and, at 44100 Hz, a factor of 1.267, so the longest tap is about
  // 440 samples.
  sizeTarget_ = static_cast<float>((speaker / 12.0) * (sampleRate_ / 44100.0));
  cutoffTarget_ = static_cast<float>(6.5 / speaker);
}

void ReferenceEffect::setParameter(int index, float value) {
  if (index < 0 || index > 10) return;
  programs_[currentProgram_][index] = value;
  stored_[index] = value;
  switch (index) {
    case 0:
      compThreshold_ = value;
      compressorRebuild();
      break;
    case 1:
      compRatio_ = value;
      compressorRebuild();
      break;
    case 2:
      compMakeup_ = static_cast<float>(std::pow(10.0, (36.0 * value - 18.0) / 20.0));
      break;
    case 3: {
      const double t = 250.0 * value;
      // The time is in milliseconds, 0 to 250. Zero makes the envelope take the table's gain at
      // once, without a division by zero.
      compAttack_ = t == 0.0 ? 1.0 : 1.0 - std::pow(0.001, 1.0 / (t * sampleRate_ / 1000.0));
      break;
    }
    case 4: {
      const double t = 2475.0 * value + 25.0;
      compRelease_ = 1.0 - std::pow(0.001, 1.0 / (t * sampleRate_ / 1000.0));
      break;
    }
    case 5:
      presenceTarget_ = value;
      break;
    case 6:
      toneTarget_ = value;
      break;
    case 7:
      distort_ = value >= 0.5f;
      prePrevious_ = 0.0f;
      break;
    case 8:
      boostTarget_ = static_cast<float>(std::pow(2.0, 6.0 * value));
      boostGliding_ = true;
      break;
    default:
      updateRoomTargets();
      break;
  }
}

float ReferenceEffect::sample(float s) {
  // Compressor.
  {
    const float scaled = std::fabs(s) * 512.0f;
    // Compared as a float before the cast, since a huge level would not fit an int. Levels from
    // about 2 upwards share the last entry.
    const int i = scaled < 1024.0f ? static_cast<int>(scaled) : 1023;
    const float g = gainTable_[i];
    const float d = g - compEnvelope_;
    // The envelope holds a gain, not a level, so a rising value means the signal is getting
    // quieter and takes the release rate.
    if (d > 0)
      compEnvelope_ += d * compRelease_;
    else
      compEnvelope_ += d * compAttack_;
    s = s * compEnvelope_ * compMakeup_;
  }

  // Tone stage.
  if (--toneCountdown_ == 0) {
    toneFilter_.c = highShelf(1500.0f, 24.0f * (toneCurrent_ - 1.0f), sampleRate_, 1.41421366f);
    presenceFilter_.c = peakingEq(320.0f, 24.0f * presenceCurrent_ - 12.0f, sampleRate_, 0.707106769f);
    toneCountdown_ = tonePeriod_;
  }
  presenceCurrent_ += (presenceTarget_ - presenceCurrent_) * toneSmoothing_;
  toneCurrent_ += (toneTarget_ - toneCurrent_) * toneSmoothing_;
  s = toneFilter_.run(presenceFilter_.run(s) + 1e-20f);

  // Pre-amplifier.
  if (!distort_) {
    s = s * 7.0f;
  } else {
    const float u = inputLowPass_.run(s + 1e-20f);
    const float v = u * boostGain_;
    const float q = 0.25f * v;
    const float d = q * q - preEnvelope_;
    if (d > 0)
      preEnvelope_ += d * preAttack_;
    else
      preEnvelope_ += d * preRelease_;
    preEnvelope_ = preEnvelope_ < 8.0f ? preEnvelope_ : 8.0f;
    const float h = highPass_.run(midBoost_.run(v));
    // The level follower is added as an offset, pushing the wave off centre before the clamp. The
    // clamp also keeps the table positions below within 1 to 4095.
    const float c = clampf(h + preEnvelope_, -1.0f, 1.0f);
    const float p = prePrevious_;
    // Four points on the line from the previous clamped value to this one, starting at the old
    // value. The new value itself becomes the first point of the next sample.
    const float qs[4] = {p, 0.75f * p + 0.25f * c, 0.5f * p + 0.5f * c, 0.25f * p + 0.75f * c};
    prePrevious_ = c;
    float sh[4];
    for (int k = 0; k < 4; ++k) sh[k] = lookup(preTable_, 2047.0f * qs[k] + 2048.0f);
    // Both calls share one filter's history, so the earlier pair must go first.
    const float e0 = dec4to2_.pair(sh[0], sh[1]);
    const float e1 = dec4to2_.pair(sh[2], sh[3]);
    s = dec2to1_.pair(e0, e1);
    if (boostGliding_) {
      const float g = static_cast<float>(boostGain_ + (boostTarget_ - boostGain_) * preRelease_);
      // The glide only creeps closer, so within one percent it jumps to the target and stops.
      if (0.99 * g < boostTarget_ && boostTarget_ < 1.01 * g) {
        boostGain_ = boostTarget_;
        boostGliding_ = false;
      } else {
        boostGain_ = g;
      }
    }
  }

  // Power amplifier.
  {
    // The limit times 256 is 2046, so table positions stay within 2 to 4094. One unit of input is
    // half a unit of tanh's argument.
    const float v = clampf(s + 1e-20f, -7.9921875f, 7.9921875f);
    const float q0 = powPrevious_;
    const float q1 = 0.5f * (powPrevious_ + v);
    powPrevious_ = v;
    s = powDec_.pair(lookup(powTable_, 256.0f * q0 + 2048.0f), lookup(powTable_, 256.0f * q1 + 2048.0f));
  }

  // Room stage.
  if (--outputCountdown_ == 0) {
    highPass1_.c = butterworthHighPass(cutoffCurrent_ * 200.0f, roomRate_);
    highPass2_.c = highPass1_.c;
    const float lp = cutoffCurrent_ * 7000.0f;
    lowPass_.c = butterworthLowPass(lp < 16000.0f ? lp : 16000.0f, roomRate_);
    outputCountdown_ = outputPeriod_;
  }
  mixCurrent_ += (mixTarget_ - mixCurrent_) * roomSmoothing_;
  cutoffCurrent_ += (cutoffTarget_ - cutoffCurrent_) * roomSmoothing_;
  if (sizeCurrent_ != sizeTarget_) {
    const float n = sizeCurrent_ < sizeTarget_ ? sizeCurrent_ + sizeStep_ : sizeCurrent_ - sizeStep_;
    // Snaps once the next step would land less than a step from the target; otherwise the size
    // could swing around it for ever.
    if (n + sizeStep_ <= sizeTarget_ || n - sizeStep_ >= sizeTarget_)
      sizeCurrent_ = n;
    else
      sizeCurrent_ = sizeTarget_;
  }
  float acc = 0.0f;
  for (int t = 0; t < 6; ++t) {
    // Reads behind the write position and wraps: with writeIndex_ 10, a delay of 36 and size 1,
    // -26 becomes 16358.
    float pos = static_cast<float>(writeIndex_) - tapDelay_[t] * sizeCurrent_;
    while (pos < 0) pos += 16384.0f;
    int j = static_cast<int>(pos);
    const float f = pos - static_cast<float>(j);
    j &= 16383;  // a tiny negative position rounds up to exactly one past the end
    acc += (delayLine_[j] + f * (delayLine_[(j + 1) & 16383] - delayLine_[j])) * tapGain_[t];
  }
  const float y = (acc * mixCurrent_ + s) * 0.43f;
  // Stored after the taps are read and without their sum, so echoes never feed back.
  delayLine_[writeIndex_] = s;
  writeIndex_ = (writeIndex_ + 1) & 16383;
  const float u = highPass1_.run(y + denormalOffset_);
  const float v = highPass2_.run(u + denormalOffset_);
  const float z = lowPass_.run(v);
  // Flipping the sign each sample keeps the tiny offset from building up as a constant level.
  denormalOffset_ = -denormalOffset_;
  return z;
}

void ReferenceEffect::process(const float* left, const float* right, float* out, int n) {
  // Denormals are flushed on the audio path, as the product does.
  const unsigned int saved = _mm_getcsr();
  _mm_setcsr(saved | 0x8040);
  for (int i = 0; i < n; ++i) {
    // A sample that is not a number, infinite, or so large that a filter
    // could overflow to infinity is silence (the bound is the effect's).
    float mono = (left[i] + right[i]) * 0.5f;
    // Written as a negated comparison because NaN fails every comparison; testing for greater than
    // the bound would let it through.
    if (!(std::fabs(mono) <= 1e15f)) mono = 0.0f;
    out[i] = sample(mono);
  }
  // Gives the caller back its own floating-point mode.
  _mm_setcsr(saved);
}

}  // namespace tonref
