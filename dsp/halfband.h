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
// The fused two-stage loop needs the sixteen vector registers of x86-64; on
// 32-bit x86 (eight) its state would spill, so there the stages run apart.
#if defined(__x86_64__) || defined(_M_X64)
#define TONMARK_HALFBAND_FUSED 1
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
    Lanes l = lanes();
    for (int m = 0; m < n; ++m) out[m] = step(l, pairAt(in + 2 * m));
    setLanes(l);
#else
    HalfbandDecimator d = *this;  // locals, so stores to out alias nothing
    for (int m = 0; m < n; ++m) out[m] = d.processPair(in[2 * m], in[2 * m + 1]);
    *this = d;
#endif
  }

  // Two decimators in a row, from four times the rate to the base rate: n
  // output samples from 4n input samples, exactly
  //   first.processBlock(in, in, 2n); second.processBlock(in, out, n);
  // in is scratch (its first 2n samples may be overwritten); out may be in.
  static void processTwoStages(HalfbandDecimator& first, HalfbandDecimator& second, float* in,
                               float* out, int n) {
#if defined(TONMARK_HALFBAND_FUSED)
    // One loop, the second decimator a sample behind the first, so that the
    // two decimators' allpass recursions overlap instead of one loop waiting
    // on each step of its own chain. The coefficients are read from memory
    // (the same for both), leaving the sixteen registers to the ten state
    // vectors.
    if (n >= 2) {
      Lanes a = first.lanes();
      Lanes b = second.lanes();
      float y0 = step(a, pairAt(in));
      float y1 = step(a, pairAt(in + 2));
      for (int i = 1; i < n; ++i) {
        float z0 = step(a, pairAt(in + 4 * i));
        float z1 = step(a, pairAt(in + 4 * i + 2));
        out[i - 1] = step(b, _mm_setr_ps(y0, y1, 0.0f, 0.0f));
        y0 = z0;
        y1 = z1;
      }
      out[n - 1] = step(b, _mm_setr_ps(y0, y1, 0.0f, 0.0f));
      first.setLanes(a);
      second.setLanes(b);
      return;
    }
#endif
    first.processBlock(in, in, 2 * n);
    second.processBlock(in, out, n);
  }

  // processTwoStages with a third decimator in lanes 2 and 3 of the
  // second's steps, kLag samples behind: the third's sample j is stepped in
  // the loop's iteration j + kLag + 1 on the pair feed(j) gives (in lanes 0
  // and 1), which may read out[j], the second's output j, final by then; the
  // third's output j then replaces it in out[j]. feed is called for j = 0, 1,
  // ... in order. Returns how many of the third's samples were done (the
  // caller runs the rest, from out[done] on); 0 where the loop is not fused
  // or n is short.
  static constexpr int kLag = 4;
  template <typename Feed>
  static int processThreeStages(HalfbandDecimator& first, HalfbandDecimator& second,
                                HalfbandDecimator& third, float* in, float* out, int n, Feed&& feed) {
#if defined(TONMARK_HALFBAND_FUSED)
    if (n >= kLag + 3) {
      Lanes a = first.lanes();
      Lanes b = second.lanes();
      float y0 = step(a, pairAt(in));
      float y1 = step(a, pairAt(in + 2));
      int i = 1;
      for (; i <= kLag; ++i) {
        float z0 = step(a, pairAt(in + 4 * i));
        float z1 = step(a, pairAt(in + 4 * i + 2));
        out[i - 1] = step(b, _mm_setr_ps(y0, y1, 0.0f, 0.0f));
        y0 = z0;
        y1 = z1;
      }
      b = joined(b, third.lanes());
      for (int j = 0; i < n; ++i, ++j) {
        __m128 x = _mm_movelh_ps(_mm_setr_ps(y0, y1, 0.0f, 0.0f), feed(j));
        float z0 = step(a, pairAt(in + 4 * i));
        float z1 = step(a, pairAt(in + 4 * i + 2));
        __m128 o = step2(b, x);
        out[i - 1] = _mm_cvtss_f32(o);
        out[j] = _mm_cvtss_f32(_mm_movehl_ps(o, o));
        y0 = z0;
        y1 = z1;
      }
      third.setLanes(upper(b));
      out[n - 1] = step(b, _mm_setr_ps(y0, y1, 0.0f, 0.0f));
      first.setLanes(a);
      second.setLanes(b);
      return n - 1 - kLag;
    }
#endif
    (void)third;
    (void)feed;
    processTwoStages(first, second, in, out, n);
    return 0;
  }

  // For stages that run decimators inside loops of their own (see
  // processTwoStages).
#if defined(TONMARK_HALFBAND_SSE2)
  // Chain A in lane 0, chain B in lane 1 of five vectors: the chains' held
  // inputs and the four sections' outputs. Each lane does exactly the scalar
  // sections' arithmetic (runChain). Lanes 2 and 3 may hold a second
  // decimator the same way (the coefficients are the same).
  struct Lanes {
    __m128 held, s0, s1, s2, s3;
  };
  alignas(16) static constexpr float kLaneCoefs[4][4] = {{kCoefA[0], kCoefB[0], kCoefA[0], kCoefB[0]},
                                                          {kCoefA[1], kCoefB[1], kCoefA[1], kCoefB[1]},
                                                          {kCoefA[2], kCoefB[2], kCoefA[2], kCoefB[2]},
                                                          {kCoefA[3], kCoefB[3], kCoefA[3], kCoefB[3]}};

  // The state of lo in lanes 0 and 1 and of hi in lanes 2 and 3.
  static Lanes joined(const Lanes& lo, const Lanes& hi) {
    return Lanes{_mm_movelh_ps(lo.held, hi.held), _mm_movelh_ps(lo.s0, hi.s0), _mm_movelh_ps(lo.s1, hi.s1),
                 _mm_movelh_ps(lo.s2, hi.s2), _mm_movelh_ps(lo.s3, hi.s3)};
  }
  // Lanes 2 and 3 moved down to 0 and 1.
  static Lanes upper(const Lanes& l) {
    return Lanes{_mm_movehl_ps(l.held, l.held), _mm_movehl_ps(l.s0, l.s0), _mm_movehl_ps(l.s1, l.s1),
                 _mm_movehl_ps(l.s2, l.s2), _mm_movehl_ps(l.s3, l.s3)};
  }
  Lanes lanes() const {
    return Lanes{_mm_setr_ps(inA, inB, 0.0f, 0.0f), _mm_setr_ps(a[0], b[0], 0.0f, 0.0f),
                 _mm_setr_ps(a[1], b[1], 0.0f, 0.0f), _mm_setr_ps(a[2], b[2], 0.0f, 0.0f),
                 _mm_setr_ps(a[3], b[3], 0.0f, 0.0f)};
  }
  void setLanes(const Lanes& l) {
    alignas(16) float v[4];
    _mm_store_ps(v, l.held);
    inA = v[0];
    inB = v[1];
    _mm_store_ps(v, l.s0);
    a[0] = v[0];
    b[0] = v[1];
    _mm_store_ps(v, l.s1);
    a[1] = v[0];
    b[1] = v[1];
    _mm_store_ps(v, l.s2);
    a[2] = v[0];
    b[2] = v[1];
    _mm_store_ps(v, l.s3);
    a[3] = v[0];
    b[3] = v[1];
  }
  // Two consecutive samples in lanes 0 and 1, zeros above.
  static __m128 pairAt(const float* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  // processPair on x = [first, second, 0, 0]; lanes 2 and 3 step as well.
  static float step(Lanes& l, __m128 x) {
    __m128 heldB = _mm_shuffle_ps(l.s3, l.s3, 1);
    __m128 t3 = sections(l, x);
    return 0.5f * (_mm_cvtss_f32(t3) + _mm_cvtss_f32(heldB));
  }
  // The same for two decimators at once, one in lanes 0 and 1, one in lanes
  // 2 and 3: their outputs in lanes 0 and 2.
  static __m128 step2(Lanes& l, __m128 x) {
    __m128 heldB = _mm_shuffle_ps(l.s3, l.s3, _MM_SHUFFLE(3, 3, 1, 1));
    __m128 t3 = sections(l, x);
    return _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(t3, heldB));
  }
  // The four sections of every lane; the last section's outputs.
  static __m128 sections(Lanes& l, __m128 x) {
    __m128 t0 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[0]), _mm_sub_ps(x, l.s0)), l.held);
    __m128 t1 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[1]), _mm_sub_ps(t0, l.s1)), l.s0);
    __m128 t2 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[2]), _mm_sub_ps(t1, l.s2)), l.s1);
    __m128 t3 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[3]), _mm_sub_ps(t2, l.s3)), l.s2);
    l.held = x;
    l.s0 = t0;
    l.s1 = t1;
    l.s2 = t2;
    l.s3 = t3;
    return t3;
  }
#endif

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
