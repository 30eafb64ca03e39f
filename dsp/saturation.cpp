#include "dsp/saturation.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TONMARK_SHAPER_SSE2 1
#endif
// The front loop's low-pass and mid-boost pair pays where its seven state
// and coefficient vectors have sixteen registers around them (x86-64); with
// the eight of 32-bit x86 they spill and the loop is slower than the two
// scalar filters.
#if defined(TONMARK_BIQUAD_SSE2) && (defined(__x86_64__) || defined(_M_X64))
#define TONMARK_PREAMP_FRONT_PAIR 1
#endif
#if defined(TONMARK_SHAPER_SSE2) && (defined(__x86_64__) || defined(_M_X64))
#define TONMARK_PREAMP_SHAPE_IN_FRONT 1
#endif

namespace dsp {

namespace {

// Samples by which the interpolation and lookups trail the clip in the
// front loop (x86-64): far enough that the clipped sample they read is
// stored, not still at the end of the previous step's high-pass (one behind
// is slower than two separate loops), and near enough that few samples are
// left to the plain loop at a pass's end.
constexpr int32_t kShapeLag = 2;

// Clamps x to -limit..limit; a NaN becomes -limit, so no table index is
// ever formed from it.
// Written as a maximum and then a minimum, which x86 does without a branch
// (maxss keeps its second operand when the first is NaN).
inline float clampNanLow(float x, float limit) {
  float low = x > -limit ? x : -limit;
  return low < limit ? low : limit;
}

#if defined(TONMARK_SHAPER_SSE2)
// The positions are never negative: unsigned indices need no sign
// extension to address the table. Entries i and i + 1 in lanes 0 and 1, in
// one 8-byte load.
inline __m128 tablePair(const float* t, uint32_t i) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + i)));
}

// The entry pairs of the indices in lanes 0 and 1 of k, interleaved: lo0
// lo1 hi0 hi1. On x86-64 the two indices take one move to an integer
// register and are split there (the vector pipes are the busy ones).
inline __m128 lowerPairs(const float* t, __m128i k) {
#if defined(__x86_64__) || defined(_M_X64)
  uint64_t k01 = static_cast<uint64_t>(_mm_cvtsi128_si64(k));
  return _mm_unpacklo_ps(tablePair(t, static_cast<uint32_t>(k01)), tablePair(t, static_cast<uint32_t>(k01 >> 32)));
#else
  return _mm_unpacklo_ps(tablePair(t, static_cast<uint32_t>(_mm_cvtsi128_si32(k))),
                         tablePair(t, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)))));
#endif
}

// Four table lookups at once, each lane exactly ShaperTable::lookup. Each
// lane's two neighbouring entries come in one 8-byte load.
inline __m128 lookup4(const float* t, __m128 pos) {
  __m128i k = _mm_cvttps_epi32(pos);
  __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(k));
#if defined(__x86_64__) || defined(_M_X64)
  __m128 p01 = lowerPairs(t, k);                         // lo0 lo1 hi0 hi1
  __m128 p23 = lowerPairs(t, _mm_unpackhi_epi64(k, k));  // lo2 lo3 hi2 hi3
#else
  // 32-bit x86: the four indices through memory.
  alignas(16) uint32_t index[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
  __m128 p01 = _mm_unpacklo_ps(tablePair(t, index[0]), tablePair(t, index[1]));
  __m128 p23 = _mm_unpacklo_ps(tablePair(t, index[2]), tablePair(t, index[3]));
#endif
  __m128 lo = _mm_movelh_ps(p01, p23);
  __m128 hi = _mm_movehl_ps(p23, p01);
  return _mm_add_ps(lo, _mm_mul_ps(f, _mm_sub_ps(hi, lo)));
}

// Two lookups at once in lanes 0 and 1 (lanes 2 and 3 of pos at a valid
// position too), each exactly ShaperTable::lookup.
inline __m128 lookup2(const float* t, __m128 pos) {
  __m128i k = _mm_cvttps_epi32(pos);
  __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(k));
  __m128 p01 = lowerPairs(t, k);
  __m128 hi = _mm_movehl_ps(p01, p01);
  return _mm_add_ps(p01, _mm_mul_ps(f, _mm_sub_ps(hi, p01)));
}

#endif

}  // namespace

#if defined(TONMARK_SHAPER_SSE2)
// The power amplifier's input pair of sample j formed from the
// pre-amplifier's output x[j], exactly as PowerampStage::processBlock forms
// it: the clamped sample and the point half-way from the one before, looked
// up in lanes 0 and 1. Its state is its own (copied into the decimation
// loop and back), so that the loop's stores cannot reach it. Named outside
// the unnamed namespace so that profiles place the loop it is inlined in.
struct PreampPowerFeed {
  const float* x;
  const float* table;
  __m128 previous;  // lane 0; lanes 1 to 3 zero

  __m128 operator()(int32_t j) {
    // clampNanLow as maxss then minss: maxss gives its second operand for
    // a NaN, as the comparison does.
    const __m128 limit = _mm_set_ss(7.9921875f);
    __m128 v = _mm_add_ss(_mm_load_ss(x + j), _mm_set_ss(1e-20f));
    v = _mm_min_ss(_mm_max_ss(v, _mm_set_ss(-7.9921875f)), limit);
    __m128 q1 = _mm_mul_ss(_mm_set_ss(0.5f), _mm_add_ss(previous, v));
    __m128 pos = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(256.0f), _mm_unpacklo_ps(previous, q1)),
                            _mm_set1_ps(2048.0f));
    previous = v;
    return lookup2(table, pos);
  }
};
#endif

void ShaperTable::fill() {
  double x = -4.0;
  for (int k = 0; k < 4096; ++k) {
    t[k] = static_cast<float>(std::tanh(x) + 1e-20);
    x += 1.0 / 512.0;
  }
  t[4096] = 0.0f;
}

void PreampStage::prepare(float sampleRate) {
  boostGain_ = 1.0f;
  envelope_ = 1.0f;
  flags_ = 0;
  previousSample_ = 0.0f;
  attackCoef_ = 1.0 - std::pow(0.001, 1.0 / (0.25 * sampleRate));
  releaseCoef_ = 1.0 - std::pow(0.001, 1.0 / (0.2 * sampleRate));
  shaper_.fill();
  inputLowPass_ = designButterworthLowPass(3500.0f, sampleRate);
  midBoost_ = designPeakingEq(400.0f, 9.0f, sampleRate, 0.707106769f);
  highPass_ = designResonantHighPass(180.0f, sampleRate, 1.41421354f);
}

void PreampStage::setDistort(float v) {
  flags_ = (flags_ & ~kModeMask) | (v >= 0.5f ? kDistortion : 0u);
  previousSample_ = 0.0f;
}

void PreampStage::setBoost(float v) {
  boostTarget_ = static_cast<float>(std::pow(2.0, 6.0 * v));
  flags_ |= kBoostGliding;
}

void PreampStage::processBlock(float* buffer, int32_t n) {
  if (n <= 0) return;
  if (distortion()) {
    processDistortion(buffer, n, nullptr);
    return;
  }
  for (int32_t i = 0; i < n; ++i) buffer[i] *= 7.0f;
}

void PreampStage::processBlock(float* buffer, int32_t n, PowerampStage& power) {
  if (n <= 0) return;
  if (distortion()) {
    processDistortion(buffer, n, &power);
    return;
  }
  for (int32_t i = 0; i < n; ++i) buffer[i] *= 7.0f;
  power.processBlock(buffer, n);
}

// The distortion path runs in passes over up to kPassLength samples, so that
// the serial recursions of each pass (filters, bias, glide, allpass chains)
// overlap across samples instead of waiting on one another. Every value is
// formed by the same operations in the same order as sample by sample.
void PreampStage::processDistortion(float* buffer, int32_t n, PowerampStage* power) {
  for (int32_t start = 0; start < n; start += kPassLength) {
    const int32_t m = std::min(kPassLength, n - start);
    float* x = buffer + start;

    // Per sample: the input low-pass, boost with its glide and bias envelope
    // (front), the mid boost (middle), then the high-pass and the clip
    // (back). The three run staggered, front at sample i, middle at i - 1,
    // back at i - 2, so that each step's three recursions do not wait on one
    // another; each filter still sees its samples in order. On x86-64 the
    // four-times interpolation and the lookups run in the same loop a few
    // samples behind the clip; elsewhere they follow as a pass of their own.
    BiquadDF2 lp = inputLowPass_;
    BiquadDF2 mid = midBoost_;
    BiquadDF2 hp = highPass_;
    float gain = boostGain_;
    const float target = boostTarget_;
    float envelope = envelope_;
    bool gliding = (flags_ & kBoostGliding) != 0;
    const double attack = attackCoef_;
    const double release = releaseCoef_;
    const float* t = shaper_.t;
    float p = previousSample_;
    float* clipped = boosted_;
    // shape(k) interpolates sample k four times (from p, the sample before
    // it) and looks the four points up.
#if defined(TONMARK_SHAPER_SSE2)
    // Lane k holds qk; lane 0 is p + 0 * c, which is p.
    const __m128 fromP = _mm_setr_ps(1.0f, 0.75f, 0.5f, 0.25f);
    const __m128 fromC = _mm_setr_ps(0.0f, 0.25f, 0.5f, 0.75f);
    const __m128 scale = _mm_set1_ps(2047.0f);
    const __m128 centre = _mm_set1_ps(2048.0f);
    // p in every lane, the last sample's broadcast carried to the next.
    __m128 pAll = _mm_set1_ps(p);
    auto shape = [&](int32_t k) {
      __m128 cAll = _mm_set1_ps(clipped[k]);
      __m128 q = _mm_add_ps(_mm_mul_ps(pAll, fromP), _mm_mul_ps(cAll, fromC));
      _mm_storeu_ps(shaped_ + 4 * k, lookup4(t, _mm_add_ps(_mm_mul_ps(scale, q), centre)));
      pAll = cAll;
    };
    auto lastShaped = [&] { return _mm_cvtss_f32(pAll); };
#else
    auto shape = [&](int32_t k) {
      float c = clipped[k];
      float q1 = 0.75f * p + 0.25f * c;
      float q2 = 0.5f * p + 0.5f * c;
      float q3 = 0.25f * p + 0.75f * c;
      shaped_[4 * k] = shaper_.lookup(2047.0f * p + 2048.0f);
      shaped_[4 * k + 1] = shaper_.lookup(2047.0f * q1 + 2048.0f);
      shaped_[4 * k + 2] = shaper_.lookup(2047.0f * q2 + 2048.0f);
      shaped_[4 * k + 3] = shaper_.lookup(2047.0f * q3 + 2048.0f);
      p = c;
    };
    auto lastShaped = [&] { return p; };
#endif
    // Samples shaped so far; the rest are shaped after the front loop.
    int32_t shapedCount = 0;
    // front(y) takes sample i's low-pass output y and gives its boosted
    // value, leaving its bias in envelope.
    auto front = [&](float y) {
      float v = y * gain;
      float quarter = 0.25f * v;
      float d = quarter * quarter - envelope;
      envelope = static_cast<float>(envelope + d * (d > 0.0f ? attack : release));
      envelope = std::min(envelope, 8.0f);
      if (gliding) {
        float g = static_cast<float>(gain + (target - gain) * release);
        if (0.99 * g < target && target < 1.01 * g) {
          gain = target;
          gliding = false;
        } else {
          gain = g;
        }
      }
      return v;
    };
    auto back = [&](int32_t i, float u, float b) { clipped[i] = clampNanLow(hp.run(u) + b, 1.0f); };
    // In flight: v1, b1 out of front for sample i - 1; u2, b2 out of the
    // middle for sample i - 2.
    float v1 = front(lp.run(x[0] + 1e-20f)), b1 = envelope;
    if (m >= 2) {
      float u2, b2;
#if defined(TONMARK_PREAMP_FRONT_PAIR)
      // The input low-pass and the mid boost as the two lanes of one
      // double-precision pair, the low-pass at sample i, the mid boost at
      // i - 1.
      BiquadDF2Pair pair(lp, mid);
      auto both = [&](int32_t i, float& u) {
        __m128 y = pair.run(_mm_setr_ps(x[i] + 1e-20f, v1, 0.0f, 0.0f));
        u = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
        return front(_mm_cvtss_f32(y));
      };
#else
      auto both = [&](int32_t i, float& u) {
        float v = front(lp.run(x[i] + 1e-20f));
        u = mid.run(v1);
        return v;
      };
#endif
      float v = both(1, u2);
      b2 = b1;
      v1 = v;
      b1 = envelope;
      auto step = [&](int32_t i) {
        float u;
        v = both(i, u);
        float b = envelope;
        back(i - 2, u2, b2);
        u2 = u;
        b2 = b1;
        v1 = v;
        b1 = b;
      };
      int32_t i = 2;
#if defined(TONMARK_PREAMP_SHAPE_IN_FRONT)
      // The interpolation and lookups of sample i - 2 - kShapeLag in the
      // same loop: they wait on nothing in flight, so they take the issue
      // slots that the front's recurrences leave idle.
      for (const int32_t end = std::min(m, kShapeLag + 2); i < end; ++i) step(i);
      for (; i < m; ++i) {
        shape(i - 2 - kShapeLag);
        step(i);
      }
      shapedCount = std::max(0, m - 2 - kShapeLag);
#else
      for (; i < m; ++i) step(i);
#endif
#if defined(TONMARK_PREAMP_FRONT_PAIR)
      pair.store(lp, mid);
#endif
      float u = mid.run(v1);
      back(m - 2, u2, b2);
      back(m - 1, u, b1);
    } else {
      back(0, mid.run(v1), b1);
    }
    inputLowPass_ = lp;
    midBoost_ = mid;
    highPass_ = hp;
    boostGain_ = gain;
    envelope_ = envelope;
    flags_ = gliding ? (flags_ | kBoostGliding) : (flags_ & ~kBoostGliding);
    for (int32_t k = shapedCount; k < m; ++k) shape(k);
    previousSample_ = lastShaped();

    // Back to the base rate in two half-band steps.
#if defined(TONMARK_HALFBAND_FUSED)
    if (power == nullptr) {
      HalfbandDecimator::processTwoStages(decimator4to2_, decimator2to1_, shaped_, x, m);
      continue;
    }
    // With the power amplifier's decimator in the spare lanes of the second
    // step, a few samples behind: its input pair is formed here from this
    // stage's output exactly as PowerampStage::processBlock forms it.
    PreampPowerFeed feed{x, power->shaper_.t, _mm_set_ss(power->previousSample_)};
    int32_t done = HalfbandDecimator::processThreeStages(decimator4to2_, decimator2to1_,
                                                         power->decimator_, shaped_, x, m, feed);
    power->previousSample_ = _mm_cvtss_f32(feed.previous);
    power->processBlock(x + done, m - done);
#else
    HalfbandDecimator::processTwoStages(decimator4to2_, decimator2to1_, shaped_, x, m);
    if (power != nullptr) power->processBlock(x, m);
#endif
  }
}

void PowerampStage::prepare(float) {
  previousSample_ = 0.0f;
  shaper_.fill();
}

void PowerampStage::processBlock(float* buffer, int32_t n) {
  const int32_t pass = 256;
  for (int32_t start = 0; start < n; start += pass) {
    const int32_t m = std::min(pass, n - start);
    float* x = buffer + start;
    // The clamped input first (in place), then the two points per sample.
    for (int32_t i = 0; i < m; ++i) x[i] = clampNanLow(x[i] + 1e-20f, 7.9921875f);
    float previous = previousSample_;
    int32_t i = 0;
#if defined(TONMARK_SHAPER_SSE2)
    // Two samples at a time: lanes q0, q1 of sample i, then of sample i + 1.
    const __m128 scale = _mm_set1_ps(256.0f);
    const __m128 centre = _mm_set1_ps(2048.0f);
    for (; i + 2 <= m; i += 2) {
      float v0 = x[i], v1 = x[i + 1];
      __m128 q = _mm_setr_ps(previous, 0.5f * (previous + v0), v0, 0.5f * (v0 + v1));
      _mm_storeu_ps(shaped_ + 2 * i, lookup4(shaper_.t, _mm_add_ps(_mm_mul_ps(scale, q), centre)));
      previous = v1;
    }
#endif
    for (; i < m; ++i) {
      float v = x[i];
      float q1 = 0.5f * (previous + v);
      shaped_[2 * i] = shaper_.lookup(256.0f * previous + 2048.0f);
      shaped_[2 * i + 1] = shaper_.lookup(256.0f * q1 + 2048.0f);
      previous = v;
    }
    previousSample_ = previous;
    decimator_.processBlock(shaped_, x, m);
  }
}

}  // namespace dsp
