#pragma once
// Polyphase IIR half-band decimator by two: two chains of four first-order
// allpass sections, y = c (x - y1) + x1, run at the lower rate. Chain A
// filters the even samples, chain B the odd ones, and the output is
// 0.5 (A(u[2m]) + B(u[2m-1])). Passes up to 0.245 of the input rate, stops
// from 0.255 on. State persists for the object's life.

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TONMARK_HALFBAND_SSE2 1
#endif

namespace dsp {

struct HalfbandDecimator {
  // Chain A (even stream): its previous input and the four section outputs.
  float inA = 0.0f;
  float a[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // Chain B (odd stream); b[3] is the held output of the last pair.
  float inB = 0.0f;
  float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};

  static constexpr float kCoefA[4] = {0.0771150813f, 0.482070625f, 0.796820462f, 0.941251457f};
  static constexpr float kCoefB[4] = {0.265968531f, 0.665104151f, 0.88410151f, 0.982005417f};

  template <typename F>
  void forEachState(F&& f) const {
    f(inA);
    f(inB);
    for (float v : a) f(v);
    for (float v : b) f(v);
  }

  // n output samples from 2n input samples; out may be in.
  void processBlock(const float* in, float* out, int n) {
#if defined(TONMARK_HALFBAND_SSE2)
    // Chain A in lane 0, chain B in lane 1: each lane does exactly the
    // scalar sections' arithmetic.
    const __m128 c0 = _mm_setr_ps(kCoefA[0], kCoefB[0], 0.0f, 0.0f);
    const __m128 c1 = _mm_setr_ps(kCoefA[1], kCoefB[1], 0.0f, 0.0f);
    const __m128 c2 = _mm_setr_ps(kCoefA[2], kCoefB[2], 0.0f, 0.0f);
    const __m128 c3 = _mm_setr_ps(kCoefA[3], kCoefB[3], 0.0f, 0.0f);
    __m128 x1 = _mm_setr_ps(inA, inB, 0.0f, 0.0f);
    __m128 s0 = _mm_setr_ps(a[0], b[0], 0.0f, 0.0f);
    __m128 s1 = _mm_setr_ps(a[1], b[1], 0.0f, 0.0f);
    __m128 s2 = _mm_setr_ps(a[2], b[2], 0.0f, 0.0f);
    __m128 s3 = _mm_setr_ps(a[3], b[3], 0.0f, 0.0f);
    for (int m = 0; m < n; ++m) {
      __m128 x = _mm_setr_ps(in[2 * m], in[2 * m + 1], 0.0f, 0.0f);
      __m128 t0 = _mm_add_ps(_mm_mul_ps(c0, _mm_sub_ps(x, s0)), x1);
      __m128 t1 = _mm_add_ps(_mm_mul_ps(c1, _mm_sub_ps(t0, s1)), s0);
      __m128 t2 = _mm_add_ps(_mm_mul_ps(c2, _mm_sub_ps(t1, s2)), s1);
      __m128 t3 = _mm_add_ps(_mm_mul_ps(c3, _mm_sub_ps(t2, s3)), s2);
      float heldB = _mm_cvtss_f32(_mm_shuffle_ps(s3, s3, 1));
      out[m] = 0.5f * (_mm_cvtss_f32(t3) + heldB);
      x1 = x;
      s0 = t0;
      s1 = t1;
      s2 = t2;
      s3 = t3;
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, x1);
    inA = lanes[0];
    inB = lanes[1];
    _mm_store_ps(lanes, s0);
    a[0] = lanes[0];
    b[0] = lanes[1];
    _mm_store_ps(lanes, s1);
    a[1] = lanes[0];
    b[1] = lanes[1];
    _mm_store_ps(lanes, s2);
    a[2] = lanes[0];
    b[2] = lanes[1];
    _mm_store_ps(lanes, s3);
    a[3] = lanes[0];
    b[3] = lanes[1];
#else
    HalfbandDecimator d = *this;  // locals, so stores to out alias nothing
    for (int m = 0; m < n; ++m) out[m] = d.processPair(in[2 * m], in[2 * m + 1]);
    *this = d;
#endif
  }

  // Two consecutive high-rate samples in, one low-rate sample out.
  float processPair(float first, float second) {
    float out = 0.5f * (runChain(kCoefA, inA, a, first) + b[3]);
    runChain(kCoefB, inB, b, second);
    return out;
  }

 private:
  // One chain of four sections on input x: held is the chain's previous
  // input, s the sections' previous outputs; gives the last section's output.
  static float runChain(const float (&k)[4], float& held, float (&s)[4], float x) {
    float t0 = k[0] * (x - s[0]) + held;
    float t1 = k[1] * (t0 - s[1]) + s[0];
    float t2 = k[2] * (t1 - s[2]) + s[1];
    float t3 = k[3] * (t2 - s[3]) + s[2];
    held = x;
    s[0] = t0;
    s[1] = t1;
    s[2] = t2;
    s[3] = t3;
    return t3;
  }
};

}  // namespace dsp
