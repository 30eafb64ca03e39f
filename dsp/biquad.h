#pragma once
// Second-order sections: the coefficient record, its two runners and the five
// designs every linear filter of the chain is made from.
//
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). Designs work in
// double precision and store their results as floats; the runners keep their
// state in floats and form their sums in double precision. A record assigned
// new coefficients keeps its delay state, so a redesign never clicks.

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TONMARK_BIQUAD_SSE2 1
#endif

namespace dsp {

// pi as 4 * atan(1), computed once at load time; every design uses it.
extern const double kPi;

struct BiquadCoefs {
  float a1 = 0.0f;
  float a2 = 0.0f;
  float b0 = 1.0f;
  float b1 = 0.0f;
  float b2 = 0.0f;
};

// Direct form I: y = b0 x + b1 x1 + b2 x2 - (a1 y1 + a2 y2).
struct BiquadDF1 {
  BiquadCoefs c;
  float y1 = 0.0f, y2 = 0.0f, x1 = 0.0f, x2 = 0.0f;

  BiquadDF1& operator=(const BiquadCoefs& coefs) {
    c = coefs;
    return *this;
  }

  float run(float x) {
    double acc = static_cast<double>(c.b0) * x + static_cast<double>(c.b1) * x1 +
                 static_cast<double>(c.b2) * x2 -
                 (static_cast<double>(c.a1) * y1 + static_cast<double>(c.a2) * y2);
    float y = static_cast<float>(acc);
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }

  void clearState() { y1 = y2 = x1 = x2 = 0.0f; }

  template <typename F>
  void forEachState(F&& f) const {
    f(y1);
    f(y2);
    f(x1);
    f(x2);
  }
};

// Direct form II: w = x - (a1 w1 + a2 w2); y = b0 w + b1 w1 + b2 w2.
// w is kept as a float (it becomes the state) before the output sum.
struct BiquadDF2 {
  BiquadCoefs c;
  float w1 = 0.0f, w2 = 0.0f;

  BiquadDF2& operator=(const BiquadCoefs& coefs) {
    c = coefs;
    return *this;
  }

  float run(float x) {
    float w = static_cast<float>(static_cast<double>(x) - (static_cast<double>(c.a1) * w1 +
                                                           static_cast<double>(c.a2) * w2));
    float y = static_cast<float>(static_cast<double>(c.b0) * w + static_cast<double>(c.b1) * w1 +
                                 static_cast<double>(c.b2) * w2);
    w2 = w1;
    w1 = w;
    return y;
  }

  void clearState() { w1 = w2 = 0.0f; }

  template <typename F>
  void forEachState(F&& f) const {
    f(w1);
    f(w2);
  }
};

#if defined(TONMARK_BIQUAD_SSE2)
// Two direct-form-I sections (BiquadDF1) as the two lanes of double-precision vectors:
// each lane does exactly BiquadDF1::run's arithmetic, with its own
// coefficients; the state is held as the doubles of its floats.
struct BiquadDF1Pair {
  __m128d b0, b1, b2, a1, a2;
  __m128d x1, x2, y1, y2;

  BiquadDF1Pair(const BiquadDF1& f, const BiquadDF1& s)
      : b0(_mm_setr_pd(f.c.b0, s.c.b0)),
        b1(_mm_setr_pd(f.c.b1, s.c.b1)),
        b2(_mm_setr_pd(f.c.b2, s.c.b2)),
        a1(_mm_setr_pd(f.c.a1, s.c.a1)),
        a2(_mm_setr_pd(f.c.a2, s.c.a2)),
        x1(_mm_setr_pd(f.x1, s.x1)),
        x2(_mm_setr_pd(f.x2, s.x2)),
        y1(_mm_setr_pd(f.y1, s.y1)),
        y2(_mm_setr_pd(f.y2, s.y2)) {}

  // Lanes 0 and 1 of in through the two sections; their outputs in lanes 0
  // and 1.
  __m128 run(__m128 in) {
    __m128d x = _mm_cvtps_pd(in);
    __m128d feed = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1)), _mm_mul_pd(b2, x2));
    __m128d back = _mm_add_pd(_mm_mul_pd(a1, y1), _mm_mul_pd(a2, y2));
    __m128 y = _mm_cvtpd_ps(_mm_sub_pd(feed, back));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = _mm_cvtps_pd(y);
    return y;
  }

  // The floats back (exact: every double here is a float's).
  void store(BiquadDF1& f, BiquadDF1& s) const {
    alignas(16) double v[2];
    _mm_store_pd(v, x1);
    f.x1 = static_cast<float>(v[0]);
    s.x1 = static_cast<float>(v[1]);
    _mm_store_pd(v, x2);
    f.x2 = static_cast<float>(v[0]);
    s.x2 = static_cast<float>(v[1]);
    _mm_store_pd(v, y1);
    f.y1 = static_cast<float>(v[0]);
    s.y1 = static_cast<float>(v[1]);
    _mm_store_pd(v, y2);
    f.y2 = static_cast<float>(v[0]);
    s.y2 = static_cast<float>(v[1]);
  }
};
#endif

#if defined(TONMARK_BIQUAD_SSE2)
// Two direct-form-II sections (BiquadDF2) as the two lanes of double-precision
// vectors: each lane does exactly BiquadDF2::run's arithmetic, with its own
// coefficients; the state is held as the doubles of its floats.
struct BiquadDF2Pair {
  __m128d b0, b1, b2, a1, a2;
  __m128d w1, w2;

  BiquadDF2Pair(const BiquadDF2& f, const BiquadDF2& s)
      : b0(_mm_setr_pd(f.c.b0, s.c.b0)),
        b1(_mm_setr_pd(f.c.b1, s.c.b1)),
        b2(_mm_setr_pd(f.c.b2, s.c.b2)),
        a1(_mm_setr_pd(f.c.a1, s.c.a1)),
        a2(_mm_setr_pd(f.c.a2, s.c.a2)),
        w1(_mm_setr_pd(f.w1, s.w1)),
        w2(_mm_setr_pd(f.w2, s.w2)) {}

  // Lanes 0 and 1 of in through the two sections; their outputs in lanes 0
  // and 1.
  __m128 run(__m128 in) {
    __m128d x = _mm_cvtps_pd(in);
    __m128d wide = _mm_sub_pd(x, _mm_add_pd(_mm_mul_pd(a1, w1), _mm_mul_pd(a2, w2)));
    __m128d w = _mm_cvtps_pd(_mm_cvtpd_ps(wide));  // w is kept as a float
    __m128d y = _mm_add_pd(_mm_add_pd(_mm_mul_pd(b0, w), _mm_mul_pd(b1, w1)), _mm_mul_pd(b2, w2));
    w2 = w1;
    w1 = w;
    return _mm_cvtpd_ps(y);
  }

  // The floats back (exact: every double here is a float's).
  void store(BiquadDF2& f, BiquadDF2& s) const {
    alignas(16) double v[2];
    _mm_store_pd(v, w1);
    f.w1 = static_cast<float>(v[0]);
    s.w1 = static_cast<float>(v[1]);
    _mm_store_pd(v, w2);
    f.w2 = static_cast<float>(v[0]);
    s.w2 = static_cast<float>(v[1]);
  }
};
#endif

// Frequencies in Hz, gains in dB. A frequency at or above 0.499 of the
// sample rate is designed at 0.499 of the rate, so every section stays
// stable at every rate (the output low-pass asks for 16 kHz even at 32 kHz).
BiquadCoefs designPeakingEq(float frequency, float gainDb, float sampleRate, float q);
BiquadCoefs designHighShelf(float frequency, float gainDb, float sampleRate, float slope);
BiquadCoefs designResonantHighPass(float frequency, float sampleRate, float q);
BiquadCoefs designButterworthHighPass(float frequency, float sampleRate);
BiquadCoefs designButterworthLowPass(float frequency, float sampleRate);

}  // namespace dsp
