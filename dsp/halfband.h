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
    if (n >= 3) {
      // Skewed (see Skew): section 0 of step m, 1 of m - 1, 2 of m - 2, 3 of
      // m - 3 in each iteration, primed and drained at the block's ends.
      Skew s = skewed(lanes());
      sections<0, 0>(s, pairAt(in));
      sections<0, 1>(s, pairAt(in + 2));
      sections<0, 2>(s, pairAt(in + 4));
      for (int m = 3; m < n; ++m) out[m - 3] = skewStep<0, 3>(s, pairAt(in + 2 * m));
      out[n - 3] = skewStep<1, 3>(s, _mm_setzero_ps());
      out[n - 2] = skewStep<2, 3>(s, _mm_setzero_ps());
      out[n - 1] = skewStep<3, 3>(s, _mm_setzero_ps());
      setLanes(plain(s));
      return;
    }
#endif
    HalfbandDecimator d = *this;  // locals, so stores to out alias nothing
    for (int m = 0; m < n; ++m) out[m] = d.processPair(in[2 * m], in[2 * m + 1]);
    *this = d;
  }

  // Two decimators in a row, from four times the rate to the base rate: n
  // output samples from 4n input samples, exactly
  //   first.processBlock(in, in, 2n); second.processBlock(in, out, n);
  // in is scratch (its first 2n samples may be overwritten); out may be in.
  static void processTwoStages(HalfbandDecimator& first, HalfbandDecimator& second, float* in,
                               float* out, int n) {
#if defined(TONMARK_HALFBAND_FUSED)
    // One loop, both decimators skewed, the second's step k in the
    // iteration of the first's steps 2k + 3 and 2k + 4, whose outputs are
    // the pair it takes. The coefficients are read from memory (the same
    // for both), leaving the sixteen registers to the state.
    if (n >= 5) {
      Skew a = skewed(first.lanes());
      Skew b = skewed(second.lanes());
      auto x = [in](int m) { return pairAt(in + 2 * m); };
      sections<0, 0>(a, x(0));
      sections<0, 1>(a, x(1));
      sections<0, 2>(a, x(2));
      auto pairOf = [](float y0, float y1) { return _mm_setr_ps(y0, y1, 0.0f, 0.0f); };
      float y0 = skewStep<0, 3>(a, x(3));
      sections<0, 0>(b, pairOf(y0, skewStep<0, 3>(a, x(4))));
      y0 = skewStep<0, 3>(a, x(5));
      sections<0, 1>(b, pairOf(y0, skewStep<0, 3>(a, x(6))));
      y0 = skewStep<0, 3>(a, x(7));
      sections<0, 2>(b, pairOf(y0, skewStep<0, 3>(a, x(8))));
      for (int k = 3; k < n - 2; ++k) {
        y0 = skewStep<0, 3>(a, x(2 * k + 3));
        float y1 = skewStep<0, 3>(a, x(2 * k + 4));
        out[k - 3] = skewStep<0, 3>(b, pairOf(y0, y1));
      }
      y0 = skewStep<0, 3>(a, x(2 * n - 1));
      out[n - 5] = skewStep<0, 3>(b, pairOf(y0, skewStep<1, 3>(a, _mm_setzero_ps())));
      y0 = skewStep<2, 3>(a, _mm_setzero_ps());
      out[n - 4] = skewStep<0, 3>(b, pairOf(y0, skewStep<3, 3>(a, _mm_setzero_ps())));
      out[n - 3] = skewStep<1, 3>(b, _mm_setzero_ps());
      out[n - 2] = skewStep<2, 3>(b, _mm_setzero_ps());
      out[n - 1] = skewStep<3, 3>(b, _mm_setzero_ps());
      first.setLanes(plain(a));
      second.setLanes(plain(b));
      return;
    }
#endif
    first.processBlock(in, in, 2 * n);
    second.processBlock(in, out, n);
  }

  // processTwoStages with a third decimator in lanes 2 and 3 of the
  // second's steps: the third's sample j is stepped in the loop's iteration
  // j + kLag (the iteration of the second's step j + kLag, which gives the
  // second's output j + kLag - 3) on the pair feed(j) gives (in lanes 0 and
  // 1), which may read out[j], the second's output j, final by then; the
  // third's output j then replaces it in out[j]. feed is called for j = 0,
  // 1, ... in order. Returns how many of the third's samples were done (the
  // caller runs the rest, from out[done] on); 0 where the loop is not fused
  // or n is short.
  static constexpr int kLag = 7;
  template <typename Feed>
  static int processThreeStages(HalfbandDecimator& first, HalfbandDecimator& second,
                                HalfbandDecimator& third, float* in, float* out, int n, Feed&& feed) {
#if defined(TONMARK_HALFBAND_FUSED)
    static_assert(kLag >= 4, "feed(j) reads out[j], final three iterations after the second's step j");
    if (n >= kLag + 5) {
      Skew a = skewed(first.lanes());
      Skew bc = joined(skewed(second.lanes()), skewed(third.lanes()));
      auto x = [in](int m) { return pairAt(in + 2 * m); };
      auto pairOf = [](float y0, float y1) { return _mm_setr_ps(y0, y1, 0.0f, 0.0f); };
      auto withFeed = [&](float y0, float y1, int j) { return _mm_movelh_ps(pairOf(y0, y1), feed(j)); };
      sections<0, 0>(a, x(0));
      sections<0, 1>(a, x(1));
      sections<0, 2>(a, x(2));
      // The second primed; lanes 2 and 3 (the third) are left as they are.
      float y0 = skewStep<0, 3>(a, x(3));
      sections<0, 0, kNone, kNone>(bc, pairOf(y0, skewStep<0, 3>(a, x(4))));
      y0 = skewStep<0, 3>(a, x(5));
      sections<0, 1, kNone, kNone>(bc, pairOf(y0, skewStep<0, 3>(a, x(6))));
      y0 = skewStep<0, 3>(a, x(7));
      sections<0, 2, kNone, kNone>(bc, pairOf(y0, skewStep<0, 3>(a, x(8))));
      int k = 3;
      for (; k < kLag; ++k) {
        y0 = skewStep<0, 3>(a, x(2 * k + 3));
        float y1 = skewStep<0, 3>(a, x(2 * k + 4));
        out[k - 3] = _mm_cvtss_f32(skewStep2<0, 3, kNone, kNone>(bc, pairOf(y0, y1)));
      }
      // The third primed.
      auto primeThird = [&](auto step) {
        y0 = skewStep<0, 3>(a, x(2 * k + 3));
        float y1 = skewStep<0, 3>(a, x(2 * k + 4));
        out[k - 3] = _mm_cvtss_f32(step(withFeed(y0, y1, k - kLag)));
        ++k;
      };
      primeThird([&](__m128 v) { return skewStep2<0, 3, 0, 0>(bc, v); });
      primeThird([&](__m128 v) { return skewStep2<0, 3, 0, 1>(bc, v); });
      primeThird([&](__m128 v) { return skewStep2<0, 3, 0, 2>(bc, v); });
      auto both = [&](__m128 o) {
        out[k - 3] = _mm_cvtss_f32(o);
        out[k - 3 - kLag] = _mm_cvtss_f32(_mm_movehl_ps(o, o));
      };
      for (; k < n - 2; ++k) {
        y0 = skewStep<0, 3>(a, x(2 * k + 3));
        float y1 = skewStep<0, 3>(a, x(2 * k + 4));
        both(skewStep2<0, 3, 0, 3>(bc, withFeed(y0, y1, k - kLag)));
      }
      y0 = skewStep<0, 3>(a, x(2 * n - 1));
      both(skewStep2<0, 3, 0, 3>(bc, withFeed(y0, skewStep<1, 3>(a, _mm_setzero_ps()), k - kLag)));
      ++k;
      y0 = skewStep<2, 3>(a, _mm_setzero_ps());
      both(skewStep2<0, 3, 0, 3>(bc, withFeed(y0, skewStep<3, 3>(a, _mm_setzero_ps()), k - kLag)));
      ++k;
      both(skewStep2<1, 3, 1, 3>(bc, _mm_setzero_ps()));
      ++k;
      both(skewStep2<2, 3, 2, 3>(bc, _mm_setzero_ps()));
      ++k;
      both(skewStep2<3, 3, 3, 3>(bc, _mm_setzero_ps()));
      first.setLanes(plain(a));
      second.setLanes(plain(bc));
      third.setLanes(plain(upper(bc)));
      return n - kLag;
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

  // The sections skewed across steps: an iteration on input x(m) runs
  // section 0 of step m, section 1 of step m - 1, 2 of m - 2 and 3 of m - 3,
  // so that its four sections depend only on the iteration before, not on
  // one another. Held between iterations: the chains' input x(m - 1), and of
  // each section k its last output tk and the one before, tkp (which section
  // k + 1 adds in): t0 = t0(m - 1), t1 = t1(m - 2), t2 = t2(m - 3), t3 =
  // t3(m - 4). From the plain state (skewed), three iterations that run
  // sections 0..0, 0..1 and 0..2 prime it; after the last input, three that
  // run 1..3, 2..3 and 3..3 drain it, and the state is plain again (plain).
  struct Skew {
    __m128 held, t0, t0p, t1, t1p, t2, t2p, t3;
  };
  static Skew skewed(const Lanes& l) { return Skew{l.held, l.s0, l.s0, l.s1, l.s1, l.s2, l.s2, l.s3}; }
  static Lanes plain(const Skew& s) { return Lanes{s.held, s.t0, s.t1, s.t2, s.t3}; }
  // The state of lo in lanes 0 and 1 and of hi in lanes 2 and 3.
  static Skew joined(const Skew& lo, const Skew& hi) {
    return Skew{_mm_movelh_ps(lo.held, hi.held), _mm_movelh_ps(lo.t0, hi.t0), _mm_movelh_ps(lo.t0p, hi.t0p),
                _mm_movelh_ps(lo.t1, hi.t1),     _mm_movelh_ps(lo.t1p, hi.t1p), _mm_movelh_ps(lo.t2, hi.t2),
                _mm_movelh_ps(lo.t2p, hi.t2p),   _mm_movelh_ps(lo.t3, hi.t3)};
  }
  // Lanes 2 and 3 moved down to 0 and 1.
  static Skew upper(const Skew& s) {
    auto down = [](__m128 v) { return _mm_movehl_ps(v, v); };
    return Skew{down(s.held), down(s.t0), down(s.t0p), down(s.t1), down(s.t1p), down(s.t2), down(s.t2p), down(s.t3)};
  }
  // An empty range of sections.
  static constexpr int kNone = 4;

  // One skewed iteration running sections kLo..kHi in lanes 0 and 1 and
  // kLoU..kHiU in lanes 2 and 3 (the same as lanes 0 and 1 unless given);
  // each section runs on every lane, and a lane pair's state is kept where
  // its range leaves the section out. Gives the new t3 (section 3's output).
  template <int kLo, int kHi, int kLoU = kLo, int kHiU = kHi>
  static __m128 sections(Skew& s, __m128 x) {
    constexpr bool lo[4] = {kLo <= 0 && 0 <= kHi, kLo <= 1 && 1 <= kHi, kLo <= 2 && 2 <= kHi,
                            kLo <= 3 && 3 <= kHi};
    constexpr bool hi[4] = {kLoU <= 0 && 0 <= kHiU, kLoU <= 1 && 1 <= kHiU, kLoU <= 2 && 2 <= kHiU,
                            kLoU <= 3 && 3 <= kHiU};
    __m128 n3 = s.t3, n2 = s.t2, n1 = s.t1, n0 = s.t0;
    if constexpr (lo[3] || hi[3])
      n3 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[3]), _mm_sub_ps(s.t2, s.t3)), s.t2p);
    if constexpr (lo[2] || hi[2])
      n2 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[2]), _mm_sub_ps(s.t1, s.t2)), s.t1p);
    if constexpr (lo[1] || hi[1])
      n1 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[1]), _mm_sub_ps(s.t0, s.t1)), s.t0p);
    if constexpr (lo[0] || hi[0]) n0 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[0]), _mm_sub_ps(x, s.t0)), s.held);
    // The section's new output (and its last one moved to tkp) where it ran.
    auto update = [](bool l, bool h, __m128& t, __m128& tp, __m128 n) {
      if (l && h) {
        tp = t;
        t = n;
      } else if (l) {
        tp = lowerOf(t, tp);
        t = lowerOf(n, t);
      } else if (h) {
        tp = lowerOf(tp, t);
        t = lowerOf(t, n);
      }
    };
    __m128 unused = s.t3;
    update(lo[3], hi[3], s.t3, unused, n3);
    update(lo[2], hi[2], s.t2, s.t2p, n2);
    update(lo[1], hi[1], s.t1, s.t1p, n1);
    __m128 previous = s.held;
    update(lo[0], hi[0], s.t0, s.t0p, n0);
    update(lo[0], hi[0], s.held, previous, x);
    return n3;
  }
  // Lanes 0 and 1 of p, 2 and 3 of q.
  static __m128 lowerOf(__m128 p, __m128 q) { return _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 2, 1, 0)); }
  // A skewed iteration that runs section 3: processPair's output of step m - 3.
  template <int kLo, int kHi>
  static float skewStep(Skew& s, __m128 x) {
    __m128 heldB = _mm_shuffle_ps(s.t3, s.t3, 1);
    __m128 t3 = sections<kLo, kHi>(s, x);
    return 0.5f * (_mm_cvtss_f32(t3) + _mm_cvtss_f32(heldB));
  }
  // The same for two decimators at once, one in lanes 0 and 1, one in lanes
  // 2 and 3: their outputs in lanes 0 and 2.
  template <int kLo, int kHi, int kLoU, int kHiU>
  static __m128 skewStep2(Skew& s, __m128 x) {
    __m128 heldB = _mm_shuffle_ps(s.t3, s.t3, _MM_SHUFFLE(3, 3, 1, 1));
    __m128 t3 = sections<kLo, kHi, kLoU, kHiU>(s, x);
    return _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(t3, heldB));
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
