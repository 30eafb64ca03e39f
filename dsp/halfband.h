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
#include <type_traits>
#include <utility>
// The fused two-stage loop needs the sixteen vector registers of x86-64; on
// 32-bit x86 (eight) its state would spill, so there the stages run apart.
#if defined(__x86_64__) || defined(_M_X64)
#define TONMARK_HALFBAND_FUSED 1
#endif
// The skewed loops are built from small templates and lambdas that must all
// inline: one left out of line takes the loop's state to memory.
#define TONMARK_HALFBAND_INLINE __attribute__((always_inline))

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

  // n output samples from 2n input samples; out may be in. Skewed where the
  // build says (kBlockSkew, see Skew).
  void processBlock(const float* in, float* out, int n) {
#if defined(TONMARK_HALFBAND_SSE2)
    if (n >= (kBlockSkew != 0 ? depthOf(kBlockSkew) : 1)) {
      skewedBlock<kBlockSkew>(in, out, n);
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
    if (n >= depthOf(kSecondSkew) + tailPairs(kFirstSkew)) {
      fusedStages<kFirstSkew, kSecondSkew, 0>(first, second, second, in, out, n, static_cast<NoFeed*>(nullptr));
      return;
    }
#endif
    first.processBlock(in, in, 2 * n);
    second.processBlock(in, out, n);
  }

  // processTwoStages with a third decimator in lanes 2 and 3 of the
  // second's steps: the third's sample j is stepped in the loop's iteration
  // j + kLag (the iteration of the second's step j + kLag, which gives the
  // second's output j + kLag - (the second's skew depth)) on the pair
  // feed(j) gives (in lanes 0 and 1), which may read out[j], the second's
  // output j, final by then; the third's output j then replaces it in
  // out[j]. feed is called for j = 0, 1, ... in order. Returns how many of
  // the third's samples were done (the caller runs the rest, from out[done]
  // on); 0 where the loop is not fused or n is short. The loop calls a local
  // copy of feed and assigns it back at the end, so a feed that keeps its
  // state by value keeps it in registers (stores to out cannot alias it).
  static constexpr int kLag = 7;
  template <typename Feed>
  static int processThreeStages(HalfbandDecimator& first, HalfbandDecimator& second,
                                HalfbandDecimator& third, float* in, float* out, int n, Feed& feed) {
#if defined(TONMARK_HALFBAND_FUSED)
    if (n >= kLag + depthOf(kSecondSkew) + tailPairs(kFirstSkew)) {
      fusedStages<kFirstSkew, kSecondSkew, kLag>(first, second, third, in, out, n, &feed);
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

  // The sections skewed across steps. A skew pattern B has bit k (k = 1,
  // 2, 3) set where section k runs one step behind section k - 1: section k
  // is at level(B, k), the number of those bits up to k, and an iteration on
  // input x(m) runs each section k on step m - level(B, k). Sections a step
  // apart depend only on the iteration before, not on one another.
  // kSkewFull (section k at m - k, depth 3) makes all four independent;
  // kSkewHalf (sections 0 and 1 at m, 2 and 3 at m - 1, depth 1) keeps two
  // chains of two. Held between iterations: the chains' input x(m - 1), of
  // each section k its last output tk and, where section k + 1 runs a step
  // behind it, the one before, tkp (which section k + 1 adds in). From the
  // plain state (skewed), depth iterations that run levels 0..0, 0..1, ...
  // prime it; after the last input, depth iterations that run levels
  // 1..depth, 2..depth, ... drain it, and the state is plain again (plain).
  static constexpr unsigned kSkewFull = 0b1110;
  static constexpr unsigned kSkewHalf = 0b0100;
  static constexpr int levelOf(unsigned b, int k) {
    int d = 0;
    for (int i = 1; i <= k; ++i) d += static_cast<int>((b >> i) & 1u);
    return d;
  }
  static constexpr int depthOf(unsigned b) { return levelOf(b, 3); }
  // The fused loops take the first decimator's outputs in pairs; the pairs
  // whose samples come out of its drain (and the step before, so that they
  // pair up) run after the loop.
  static constexpr int tailPairs(unsigned b) { return (depthOf(b) + 1) / 2; }
  // The skew of each loop, per build. On 32-bit x86 the skewed state (eight
  // vectors for a decimator) does not fit the eight vector registers: the
  // fully skewed processBlock took twice the plain loop's time there, the
  // half skew as long as the plain loop, so it stays plain.
#if defined(TONMARK_HALFBAND_FUSED)
  static constexpr unsigned kBlockSkew = kSkewFull;
  static constexpr unsigned kFirstSkew = kSkewFull;
  static constexpr unsigned kSecondSkew = kSkewFull;
#else
  static constexpr unsigned kBlockSkew = 0;
#endif
  // No level: the range that leaves lanes 2 and 3 as they are.
  static constexpr int kNoLevel = 4;

  struct Skew {
    __m128 held, t0, t0p, t1, t1p, t2, t2p, t3;
  };
  static Skew skewed(const Lanes& l) { return Skew{l.held, l.s0, l.s0, l.s1, l.s1, l.s2, l.s2, l.s3}; }
  static Lanes plain(const Skew& s) { return Lanes{s.held, s.t0, s.t1, s.t2, s.t3}; }
  // The state of lo in lanes 0 and 1 and of hi in lanes 2 and 3.
  static Skew joined(const Skew& lo, const Skew& hi) {
    auto join = [](__m128 l, __m128 h) { return _mm_movelh_ps(l, h); };
    return Skew{join(lo.held, hi.held), join(lo.t0, hi.t0), join(lo.t0p, hi.t0p), join(lo.t1, hi.t1),
                join(lo.t1p, hi.t1p),   join(lo.t2, hi.t2), join(lo.t2p, hi.t2p), join(lo.t3, hi.t3)};
  }
  // Lanes 2 and 3 moved down to 0 and 1.
  static Skew upper(const Skew& s) {
    auto down = [](__m128 v) { return _mm_movehl_ps(v, v); };
    return Skew{down(s.held), down(s.t0), down(s.t0p), down(s.t1), down(s.t1p), down(s.t2), down(s.t2p), down(s.t3)};
  }
  // Lanes 0 and 1 of p, 2 and 3 of q.
  static __m128 lowerOf(__m128 p, __m128 q) { return _mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 2, 1, 0)); }

  // One skewed iteration running the sections of levels kLo..kHi in lanes 0
  // and 1 and kLoU..kHiU in lanes 2 and 3 (the same unless given); each
  // section runs on every lane, and a lane pair's state is kept where its
  // range leaves the section out. held is the chains' previous input x(m -
  // 1) (s.held is left as it is). Gives section 3's new output.
  template <unsigned B, int kLo, int kHi, int kLoU = kLo, int kHiU = kHi>
  static __m128 sections(Skew& s, __m128 x, __m128 held) {
    constexpr auto runs = [](int k, int from, int to) { return from <= levelOf(B, k) && levelOf(B, k) <= to; };
    constexpr bool lo[4] = {runs(0, kLo, kHi), runs(1, kLo, kHi), runs(2, kLo, kHi), runs(3, kLo, kHi)};
    constexpr bool hi[4] = {runs(0, kLoU, kHiU), runs(1, kLoU, kHiU), runs(2, kLoU, kHiU), runs(3, kLoU, kHiU)};
    constexpr bool behind[4] = {false, ((B >> 1) & 1u) != 0, ((B >> 2) & 1u) != 0, ((B >> 3) & 1u) != 0};
    auto section = [](int k, __m128 in, __m128 inBefore, __m128 out) {
      return _mm_add_ps(_mm_mul_ps(_mm_load_ps(kLaneCoefs[k]), _mm_sub_ps(in, out)), inBefore);
    };
    __m128 n0 = s.t0, n1 = s.t1, n2 = s.t2, n3 = s.t3;
    // Each section on its input now and before: its predecessor's output of
    // this iteration and its last one where the two are at the same step,
    // else its predecessor's last two.
    if constexpr (lo[3] || hi[3]) n3 = behind[3] ? section(3, s.t2, s.t2p, s.t3) : n3;
    if constexpr (lo[2] || hi[2]) n2 = behind[2] ? section(2, s.t1, s.t1p, s.t2) : n2;
    if constexpr (lo[1] || hi[1]) n1 = behind[1] ? section(1, s.t0, s.t0p, s.t1) : n1;
    if constexpr (lo[0] || hi[0]) n0 = section(0, x, held, s.t0);
    if constexpr ((lo[1] || hi[1]) && !behind[1]) n1 = section(1, n0, s.t0, s.t1);
    if constexpr ((lo[2] || hi[2]) && !behind[2]) n2 = section(2, n1, s.t1, s.t2);
    if constexpr ((lo[3] || hi[3]) && !behind[3]) n3 = section(3, n2, s.t2, s.t3);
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
    update(lo[0], hi[0], s.t0, s.t0p, n0);
    return n3;
  }
  // The same with the chains' previous input held in s.
  template <unsigned B, int kLo, int kHi, int kLoU = kLo, int kHiU = kHi>
  static __m128 sections(Skew& s, __m128 x) {
    __m128 t3 = sections<B, kLo, kHi, kLoU, kHiU>(s, x, s.held);
    constexpr bool lo0 = kLo <= 0 && 0 <= kHi, hi0 = kLoU <= 0 && 0 <= kHiU;
    if constexpr (lo0 && hi0)
      s.held = x;
    else if constexpr (lo0)
      s.held = lowerOf(x, s.held);
    else if constexpr (hi0)
      s.held = lowerOf(s.held, x);
    return t3;
  }
  // A skewed iteration that runs section 3 (kHi is the depth): processPair's
  // output of step m - depth.
  template <unsigned B, int kLo, int kHi, typename... Held>
  static float skewStep(Skew& s, __m128 x, Held... held) {
    __m128 heldB = _mm_shuffle_ps(s.t3, s.t3, 1);
    __m128 t3 = sections<B, kLo, kHi>(s, x, held...);
    return 0.5f * (_mm_cvtss_f32(t3) + _mm_cvtss_f32(heldB));
  }
  // The same for two decimators at once, one in lanes 0 and 1, one in lanes
  // 2 and 3: their outputs in lanes 0 and 2.
  template <unsigned B, int kLo, int kHi, int kLoU, int kHiU>
  static __m128 skewStep2(Skew& s, __m128 x) {
    __m128 heldB = _mm_shuffle_ps(s.t3, s.t3, _MM_SHUFFLE(3, 3, 1, 1));
    __m128 t3 = sections<B, kLo, kHi, kLoU, kHiU>(s, x);
    return _mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(t3, heldB));
  }
  // f(std::integral_constant<int, i>) for i = 0 .. N - 1.
  template <int N, typename F>
  TONMARK_HALFBAND_INLINE static void unrolled(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) TONMARK_HALFBAND_INLINE {
      (f(std::integral_constant<int, I>{}), ...);
    }(std::make_integer_sequence<int, N>{});
  }

  // processBlock skewed by B (n >= its depth, and n >= 1; pattern 0 is the
  // plain loop). Skewed, the chains' previous input is read again from in
  // (out overwrites no input sample still to be read).
  template <unsigned B>
  void skewedBlock(const float* in, float* out, int n) {
    constexpr int D = depthOf(B);
    auto x = [in](int m) { return pairAt(in + 2 * m); };
    Skew s = skewed(lanes());
    if constexpr (D == 0) {
      out[0] = skewStep<B, 0, 0>(s, x(0));
    } else {
      sections<B, 0, 0>(s, x(0));
      unrolled<D - 1>([&](auto i) TONMARK_HALFBAND_INLINE {
        constexpr int I = decltype(i)::value + 1;
        sections<B, 0, I>(s, x(I), x(I - 1));
      });
    }
    if constexpr (D == 0) {
      for (int m = 1; m < n; ++m) out[m] = skewStep<B, 0, 0>(s, x(m));
    } else {
      for (int m = D; m < n; ++m) out[m - D] = skewStep<B, 0, D>(s, x(m), x(m - 1));
      s.held = x(n - 1);
    }
    unrolled<D>([&](auto j) TONMARK_HALFBAND_INLINE {
      constexpr int J = decltype(j)::value + 1;
      out[n - 1 - D + J] = skewStep<B, J, D>(s, _mm_setzero_ps());
    });
    setLanes(plain(s));
  }

  // The fused loops: the first decimator skewed by BA (odd depth), the
  // second by BB, its step k in the iteration of the first's steps 2k + DA
  // and 2k + DA + 1, whose outputs are the pair it takes. With kThirdLag >
  // 0, third runs in lanes 2 and 3 of the second's steps as
  // processThreeStages says (n >= kThirdLag + DB + tailPairs(BA)); else
  // third and feed are unused (n >= DB + tailPairs(BA)). The coefficients
  // are read from memory (the same for both), leaving the sixteen registers
  // to the state.
  struct NoFeed {
    __m128 operator()(int) const { return _mm_setzero_ps(); }
  };
  template <unsigned BA, unsigned BB, int kThirdLag, typename Feed>
  static void fusedStages(HalfbandDecimator& first, HalfbandDecimator& second, HalfbandDecimator& third,
                          float* in, float* out, int n, Feed* feed) {
    constexpr int DA = depthOf(BA), DB = depthOf(BB), kTail = tailPairs(BA);
    static_assert(DA % 2 == 1, "the first's outputs pair up only after an odd depth");
    static_assert(kThirdLag == 0 || kThirdLag > DB, "feed(j) reads out[j], final DB iterations after step j");
    constexpr bool kThird = kThirdLag > 0;
    constexpr int kAll = kThird ? 0 : kNoLevel, kAllTo = kThird ? DB : -1;  // the third's full range
    Feed local = [&] {
      if constexpr (kThird)
        return *feed;
      else
        return Feed{};
    }();
    Skew a = skewed(first.lanes());
    Skew b = kThird ? joined(skewed(second.lanes()), skewed(third.lanes())) : skewed(second.lanes());
    auto x = [in](int m) { return pairAt(in + 2 * m); };
    auto pairOf = [](float y0, float y1) { return _mm_setr_ps(y0, y1, 0.0f, 0.0f); };
    // The first's steps 2k + DA and 2k + DA + 1, steady.
    auto firstPair = [&](int k) TONMARK_HALFBAND_INLINE {
      int m = 2 * k + DA;
      float y0 = skewStep<BA, 0, DA>(a, x(m), x(m - 1));
      return pairOf(y0, skewStep<BA, 0, DA>(a, x(m + 1), x(m)));
    };
    auto fed = [&](__m128 pair, int j) TONMARK_HALFBAND_INLINE {
      if constexpr (kThird)
        return _mm_movelh_ps(pair, local(j));
      else
        return pair;
    };
    int k = 0;
    auto store = [&](__m128 o, bool third) TONMARK_HALFBAND_INLINE {
      out[k - DB] = _mm_cvtss_f32(o);
      if (kThird && third) out[k - DB - kThirdLag] = _mm_cvtss_f32(_mm_movehl_ps(o, o));
    };
    sections<BA, 0, 0>(a, x(0));
    unrolled<DA - 1>([&](auto i) TONMARK_HALFBAND_INLINE {
      constexpr int I = decltype(i)::value + 1;
      sections<BA, 0, I>(a, x(I), x(I - 1));
    });
    unrolled<DB>([&](auto i) TONMARK_HALFBAND_INLINE {
      constexpr int I = decltype(i)::value;
      sections<BB, 0, I, kNoLevel, -1>(b, firstPair(k));
      ++k;
    });
    if constexpr (kThird) {
      for (; k < kThirdLag; ++k) store(skewStep2<BB, 0, DB, kNoLevel, -1>(b, firstPair(k)), false);
      unrolled<DB>([&](auto i) TONMARK_HALFBAND_INLINE {
        constexpr int I = decltype(i)::value;
        store(skewStep2<BB, 0, DB, 0, I>(b, fed(firstPair(k), k - kThirdLag)), false);
        ++k;
      });
    }
#pragma GCC unroll 2
    for (; k < n - kTail; ++k) store(skewStep2<BB, 0, DB, kAll, kAllTo>(b, fed(firstPair(k), k - kThirdLag)), true);
    // The first's last step and its drain, in pairs.
    float y[DA + 1];
    y[0] = skewStep<BA, 0, DA>(a, x(2 * n - 1), x(2 * n - 2));
    unrolled<DA>([&](auto j) TONMARK_HALFBAND_INLINE {
      constexpr int J = decltype(j)::value + 1;
      y[J] = skewStep<BA, J, DA>(a, _mm_setzero_ps());
    });
    a.held = x(2 * n - 1);
    unrolled<kTail>([&](auto p) TONMARK_HALFBAND_INLINE {
      constexpr int P = decltype(p)::value;
      store(skewStep2<BB, 0, DB, kAll, kAllTo>(b, fed(pairOf(y[2 * P], y[2 * P + 1]), k - kThirdLag)), true);
      ++k;
    });
    unrolled<DB>([&](auto j) TONMARK_HALFBAND_INLINE {
      constexpr int J = decltype(j)::value + 1;
      store(skewStep2<BB, J, DB, kThird ? J : kNoLevel, kAllTo>(b, _mm_setzero_ps()), true);
      ++k;
    });
    first.setLanes(plain(a));
    second.setLanes(plain(b));
    if constexpr (kThird) third.setLanes(plain(upper(b)));
    if constexpr (kThird) *feed = local;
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
