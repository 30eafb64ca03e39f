#include "dsp/room_stage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__) || defined(_M_X64)
#include <emmintrin.h>
#define TONMARK_ROOM_SSE2 1
#endif
// 32-bit x86 has eight vector registers, too few for the output filters'
// two pairs of state and coefficients: there the state that is not needed
// until a step later is kept in memory (see PairWithSlack).
#if defined(TONMARK_ROOM_SSE2) && !(defined(__x86_64__) || defined(_M_X64))
#define TONMARK_ROOM_SLACK_IN_MEMORY 1
#endif

namespace dsp {

namespace {

bool sameBits(float a, float b) {
  uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;
}

const float kBaseDelays[RoomStage::kTapCount] = {36.0f, 73.0f, 127.0f, 146.0f, 197.0f, 347.0f};
const float kBaseGains[RoomStage::kTapCount] = {14.0f, 12.0f, 12.0f, 12.0f, 12.0f, 10.0f};

#if defined(TONMARK_ROOM_SLACK_IN_MEMORY)
// BiquadDF1Pair::run's arithmetic with only the last output, which every
// step waits on, held in a register (y1, a variable of the caller's). The
// inputs' history and the older output are needed a step or more after they
// are made, so they go to memory and come back in time, and the
// coefficients are read from memory: left to itself the compiler spills
// whichever values it likes, the last output among them, and each step then
// waits for a store and a load.
struct Slack {
  __m128d x1, x2, y2;
};

inline __m128 runWithSlack(const BiquadDF1Pair& c, __m128d& y1, Slack& slack, __m128 in) {
  __m128d x = _mm_cvtps_pd(in);
  __m128d feed = _mm_add_pd(_mm_add_pd(_mm_mul_pd(c.b0, x), _mm_mul_pd(c.b1, slack.x1)),
                            _mm_mul_pd(c.b2, slack.x2));
  __m128d back = _mm_add_pd(_mm_mul_pd(c.a1, y1), _mm_mul_pd(c.a2, slack.y2));
  __m128 y = _mm_cvtpd_ps(_mm_sub_pd(feed, back));
  slack.x2 = slack.x1;
  slack.x1 = x;
  slack.y2 = y1;
  y1 = _mm_cvtps_pd(y);
  // The slack is stored here and loaded again for the next step.
  asm("" : "+m"(slack));
  return y;
}

// The pair's state back from the register and the slack.
inline void settle(BiquadDF1Pair& c, __m128d y1, const Slack& slack) {
  c.x1 = slack.x1;
  c.x2 = slack.x2;
  c.y1 = y1;
  c.y2 = slack.y2;
}
#endif

}  // namespace

RoomStage::RoomStage() {
  std::fill(delayLine_, delayLine_ + kLineLength, 0.0f);
  for (int i = 0; i < kTapCount; ++i) {
    taps_[i] = RoomTap{kBaseDelays[i], kBaseDelays[i], kBaseGains[i], kBaseGains[i]};
  }
}

void RoomStage::updateTargets(float size, float color, float sampleRate) {
  // The speaker size is kept as a float, like the targets made from it.
  const float speaker = static_cast<float>(13.0 * size + 2.2);
  if (sampleRate != roomRate_) {
    outputPeriod_ = std::max(1, static_cast<int32_t>(sampleRate / 100.0));
    roomSmoothing_ = static_cast<float>(1.0 - std::pow(0.001, 2.0 / sampleRate));
    sizeStep_ = static_cast<float>(2.0 / sampleRate);
    roomRate_ = sampleRate;
  }
  mixTarget_ = static_cast<float>(color / 14.0);
  sizeTarget_ = static_cast<float>((speaker / 12.0) * (sampleRate / 44100.0));
  cutoffTarget_ = static_cast<float>(6.5 / speaker);
}

void RoomStage::reset() {
  for (RoomTap& t : taps_) {
    t.delay = t.baseDelay;
    t.gain = t.baseGain;
  }
  designed_ = false;
  highPass1_.clearState();
  highPass2_.clearState();
  lowPass_.clearState();
  std::fill(delayLine_, delayLine_ + kLineLength, 0.0f);
  writeIndex_ = 0;
  mixCurrent_ = mixTarget_;
  sizeCurrent_ = sizeTarget_;
  cutoffCurrent_ = cutoffTarget_;
  auto finite = [](const BiquadCoefs& c) {
    return std::isfinite(c.a1) && std::isfinite(c.a2) && std::isfinite(c.b0) && std::isfinite(c.b1) &&
           std::isfinite(c.b2);
  };
  if (!finite(highPass1_.c) || !finite(highPass2_.c) || !finite(lowPass_.c)) {
    if (!std::isfinite(cutoffCurrent_)) cutoffCurrent_ = cutoffTarget_ = 1.0f;
    redesignOutputFilters();
  }
}

void RoomStage::redesignOutputFilters() {
  // A design from the same values as the one in force would give the same
  // coefficients again.
  if (designed_ && sameBits(cutoffCurrent_, designedCutoff_) &&
      sameBits(roomRate_, designedRate_)) {
    return;
  }
  designed_ = true;
  designedCutoff_ = cutoffCurrent_;
  designedRate_ = roomRate_;
  BiquadCoefs hp = designButterworthHighPass(cutoffCurrent_ * 200.0f, roomRate_);
  highPass1_ = hp;
  highPass2_ = hp;
  lowPass_ = designButterworthLowPass(std::min(cutoffCurrent_ * 7000.0f, 16000.0f), roomRate_);
}

// The block is cut at every redesign, which comes first in its sample; each
// stretch between runs in passes: glides, then reflections, then the output
// filters, so that each pass's serial recursions overlap across samples.
void RoomStage::processBlock(float* buffer, int32_t n) {
  int32_t i = 0;
  while (i < n) {
    if (outputCountdown_ == 1) {
      redesignOutputFilters();
      outputCountdown_ = outputPeriod_ + 1;
    }
    int32_t m = std::min({n - i, outputCountdown_ - 1, kPassLength});
    float shortest = std::min(sizeCurrent_, sizeTarget_) * taps_[0].delay;
    float longest = std::max(sizeCurrent_, sizeTarget_) * taps_[kTapCount - 1].delay;
    if (shortest >= 2.0f && longest + static_cast<float>(kPassLength) + 2.0f < kLineLength) {
      processPass(buffer + i, m);
    } else {
      processSerial(buffer + i, m);
    }
    outputCountdown_ -= m;
    i += m;
  }
}

void RoomStage::processPass(float* buffer, int32_t n) {
  // Glides and the size slew.
  float mixCurrent = mixCurrent_;
  float cutoffCurrent = cutoffCurrent_;
  float sizeCurrent = sizeCurrent_;
  const float mixTarget = mixTarget_;
  const float cutoffTarget = cutoffTarget_;
  const float sizeTarget = sizeTarget_;
  const float sizeStep = sizeStep_;
  const float smoothing = roomSmoothing_;
  int32_t settled = n;
  for (int32_t i = 0; i < n; ++i) {
    const float mixBefore = mixCurrent;
    const float cutoffBefore = cutoffCurrent;
    mixCurrent += (mixTarget - mixCurrent) * smoothing;
    cutoffCurrent += (cutoffTarget - cutoffCurrent) * smoothing;
    bool sizeMoved = false;
    if (sizeCurrent != sizeTarget) {
      float next = sizeCurrent < sizeTarget ? sizeCurrent + sizeStep : sizeCurrent - sizeStep;
      if (next + sizeStep <= sizeTarget || next - sizeStep >= sizeTarget) {
        sizeCurrent = next;
      } else {
        sizeCurrent = sizeTarget;
      }
      sizeMoved = true;
    }
    mixOf_[i] = mixCurrent;
    sizeOf_[i] = sizeCurrent;
    // A step that changed no bit of the glides, with the size at its target,
    // is the last that changes anything: every further step has the same
    // operands.
    if (!sizeMoved && sameBits(mixCurrent, mixBefore) && sameBits(cutoffCurrent, cutoffBefore)) {
      settled = i + 1;
      break;
    }
  }
  // Glides settled from the first step on leave one value for the whole pass:
  // then only the first four entries are filled, and every sample reads them
  // (keep masks the index to 0).
  const int32_t keep = settled == 1 ? 0 : -1;
  const int32_t filled = settled == 1 ? std::min(n, 4) : n;
  std::fill(mixOf_ + settled, mixOf_ + filled, mixCurrent);
  std::fill(sizeOf_ + settled, sizeOf_ + filled, sizeCurrent);
  mixCurrent_ = mixCurrent;
  cutoffCurrent_ = cutoffCurrent;
  sizeCurrent_ = sizeCurrent;

  // Reflections. Every read lies at least two samples behind its own write
  // position and less than a ring minus a pass ahead, so the whole pass can
  // be written into the line first.
  float delays[kTapCount];
  float gains[kTapCount];
  for (int k = 0; k < kTapCount; ++k) {
    delays[k] = taps_[k].delay;
    gains[k] = taps_[k].gain;
  }
  float* line = delayLine_;
  const int32_t first = writeIndex_;
  {
    // The pass into the ring in at most two straight copies (the same
    // slots as one masked index a sample).
    const int32_t untilEnd = std::min(n, kLineLength - first);
    std::memcpy(line + first, buffer, sizeof(float) * static_cast<size_t>(untilEnd));
    std::memcpy(line, buffer + untilEnd, sizeof(float) * static_cast<size_t>(n - untilEnd));
  }
  int32_t i = 0;
#if defined(TONMARK_ROOM_SSE2)
  // Four samples at a time, one lane each: every lane does exactly the
  // scalar loop's operations in the same order.
  {
    const __m128 zero = _mm_setzero_ps();
    const __m128 ring = _mm_set1_ps(static_cast<float>(kLineLength));
    const __m128i mask = _mm_set1_epi32(kLineMask);
    const __m128i one = _mm_set1_epi32(1);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    alignas(16) int32_t lower[4];
    alignas(16) int32_t upper[4];
    for (; i + 4 <= n; i += 4) {
      __m128i index = _mm_and_si128(_mm_add_epi32(_mm_set1_epi32(first + i), lanes), mask);
      __m128 w = _mm_cvtepi32_ps(index);
      __m128 size = _mm_loadu_ps(sizeOf_ + (i & keep));
      __m128 acc = zero;
      // The six taps written out (the same sums in the same order), so that
      // a group of four samples is one stretch of code without a branch
      // back: the taps' loads, lookups and sums of one group overlap those
      // of the next.
#pragma GCC unroll 6
      for (int k = 0; k < kTapCount; ++k) {
        __m128 pos = _mm_sub_ps(w, _mm_mul_ps(_mm_set1_ps(delays[k]), size));
        pos = _mm_add_ps(pos, _mm_and_ps(_mm_cmplt_ps(pos, zero), ring));
        __m128i j = _mm_cvttps_epi32(pos);
        __m128 f = _mm_sub_ps(pos, _mm_cvtepi32_ps(j));
        j = _mm_and_si128(j, mask);
        // Four consecutive slots that stop short of the ring's end (so that
        // no upper neighbour wraps) are two unaligned loads; otherwise one
        // load per lane. The same slots are read either way.
        const int32_t j0 = _mm_cvtsi128_si32(j);
        __m128 lo, hi;
        if (j0 + 4 <= kLineMask &&
            _mm_movemask_epi8(_mm_cmpeq_epi32(j, _mm_add_epi32(_mm_set1_epi32(j0), lanes))) == 0xffff) {
          lo = _mm_loadu_ps(line + j0);
          hi = _mm_loadu_ps(line + j0 + 1);
        } else {
          _mm_store_si128(reinterpret_cast<__m128i*>(lower), j);
          _mm_store_si128(reinterpret_cast<__m128i*>(upper), _mm_and_si128(_mm_add_epi32(j, one), mask));
          lo = _mm_setr_ps(line[lower[0]], line[lower[1]], line[lower[2]], line[lower[3]]);
          hi = _mm_setr_ps(line[upper[0]], line[upper[1]], line[upper[2]], line[upper[3]]);
        }
        __m128 term = _mm_mul_ps(_mm_add_ps(lo, _mm_mul_ps(f, _mm_sub_ps(hi, lo))), _mm_set1_ps(gains[k]));
        acc = _mm_add_ps(acc, term);
      }
      __m128 y = _mm_add_ps(_mm_mul_ps(acc, _mm_loadu_ps(mixOf_ + (i & keep))), _mm_loadu_ps(buffer + i));
      _mm_storeu_ps(dry_ + i, _mm_mul_ps(y, _mm_set1_ps(0.43f)));
    }
  }
#endif
  for (; i < n; ++i) {
    const int32_t writeIndex = (first + i) & kLineMask;
    const float w = static_cast<float>(writeIndex);
    const float size = sizeOf_[i & keep];
    float acc = 0.0f;
    for (int k = 0; k < kTapCount; ++k) {
      float pos = w - delays[k] * size;
      // One turn of the ring at most: every delay is shorter than the ring.
      pos = pos < 0.0f ? pos + static_cast<float>(kLineLength) : pos;
      int32_t j = static_cast<int32_t>(pos);
      float f = pos - static_cast<float>(j);
      // A tiny negative position plus the ring length can round up to the
      // length itself: that slot is slot 0.
      j &= kLineMask;
      float lo = line[j];
      acc += (lo + f * (line[(j + 1) & kLineMask] - lo)) * gains[k];
    }
    dry_[i] = (acc * mixOf_[i & keep] + buffer[i]) * 0.43f;
  }
  writeIndex_ = (first + n) & kLineMask;

  // Output filters.
  BiquadDF1 hp1 = highPass1_;
  BiquadDF1 hp2 = highPass2_;
  BiquadDF1 lp = lowPass_;
  float offset = denormalOffset_;
  // Sample by sample, for passes too short for the staggered loops below.
  auto serial = [&] {
    for (int32_t i = 0; i < n; ++i) {
      float u = hp1.run(dry_[i] + offset);
      float v = hp2.run(u + offset);
      buffer[i] = lp.run(v);
      offset = -offset;
    }
  };
#if defined(TONMARK_ROOM_SLACK_IN_MEMORY)
  // As below (the second high-pass two samples behind the first, the
  // low-pass one more behind), with the values passed between the filters
  // through memory as well: the first high-pass's output for sample i
  // replaces dry_[i], where the second reads it two steps later, and the
  // second's output goes to buffer[i], where the low-pass reads it a step
  // later and leaves its own.
  if (n >= 3) {
    dry_[0] = hp1.run(dry_[0] + offset);
    dry_[1] = hp1.run(dry_[1] - offset);
    BiquadDF1 idle;
    BiquadDF1Pair pairState(hp1, hp2);
    BiquadDF1Pair lowState(lp, idle);
    __m128d pairY1 = pairState.y1, lowY1 = lowState.y1;
    Slack pairSlack{pairState.x1, pairState.x2, pairState.y2};
    Slack lowSlack{lowState.x1, lowState.x2, lowState.y2};
    auto high = [&](int32_t i, float off) {
      __m128 in = _mm_add_ps(_mm_setr_ps(dry_[i], dry_[i - 2], 0.0f, 0.0f), _mm_set1_ps(off));
      __m128 y = runWithSlack(pairState, pairY1, pairSlack, in);
      _mm_store_ss(dry_ + i, y);
      _mm_store_ss(buffer + i - 2, _mm_shuffle_ps(y, y, 1));
    };
    high(2, offset);
    offset = -offset;
    for (int32_t i = 3; i < n; ++i) {
      // offset is the offset of samples i and i - 2.
      high(i, offset);
      __m128 v = _mm_load_ss(buffer + i - 3);
      _mm_store_ss(buffer + i - 3, runWithSlack(lowState, lowY1, lowSlack, v));
      offset = -offset;
    }
    settle(pairState, pairY1, pairSlack);
    settle(lowState, lowY1, lowSlack);
    pairState.store(hp1, hp2);
    lowState.store(lp, idle);
    // offset is the offset of sample n, and so of sample n - 2.
    buffer[n - 3] = lp.run(buffer[n - 3]);
    buffer[n - 2] = lp.run(hp2.run(dry_[n - 2] + offset));
    buffer[n - 1] = lp.run(hp2.run(dry_[n - 1] - offset));
  } else {
    serial();
  }
#elif defined(TONMARK_ROOM_SSE2)
  // The two high-passes as the two lanes of one double-precision pair, the
  // first at sample i and the second two samples behind, at i - 2 (so that
  // the first's output is a step old when the second takes it), and the
  // low-pass one more behind, at i - 3; each filter still sees its samples
  // in order, with the offset of its sample (samples i and i - 2 share one).
  if (n >= 3) {
    float uA = hp1.run(dry_[0] + offset);  // in flight: sample i - 2 out of the first
    float uB = hp1.run(dry_[1] - offset);  // sample i - 1 out of the first
    BiquadDF1Pair pair(hp1, hp2);
    // The low-pass in lane 0 of a pair of its own (lane 1 filters zeros),
    // its state held as doubles.
    BiquadDF1 idle;
    BiquadDF1Pair low(lp, idle);
    __m128 y = pair.run(_mm_add_ps(_mm_setr_ps(dry_[2], uA, 0.0f, 0.0f), _mm_set1_ps(offset)));
    float vPrev = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));  // sample i - 3 out of the second
    uA = uB;
    uB = _mm_cvtss_f32(y);
    offset = -offset;
    for (int32_t i = 3; i < n; ++i) {
      // offset is the offset of samples i and i - 2.
      y = pair.run(_mm_add_ps(_mm_setr_ps(dry_[i], uA, 0.0f, 0.0f), _mm_set1_ps(offset)));
      buffer[i - 3] = _mm_cvtss_f32(low.run(_mm_set_ss(vPrev)));
      vPrev = _mm_cvtss_f32(_mm_shuffle_ps(y, y, 1));
      uA = uB;
      uB = _mm_cvtss_f32(y);
      offset = -offset;
    }
    pair.store(hp1, hp2);
    low.store(lp, idle);
    // offset is the offset of sample n, and so of sample n - 2.
    buffer[n - 3] = lp.run(vPrev);
    buffer[n - 2] = lp.run(hp2.run(uA + offset));
    buffer[n - 1] = lp.run(hp2.run(uB - offset));
  } else {
    serial();
  }
#else
  // Staggered by a sample each: the first high-pass at sample i, the second
  // at i - 1, the low-pass at i - 2, so that their recursions overlap; each
  // filter still sees its samples in order, with the offset of its sample.
  if (n >= 2) {
    // In flight: u1, sample i - 1 out of the first; v2, sample i - 2 out of
    // the second.
    float u0 = hp1.run(dry_[0] + offset);
    float u1 = hp1.run(dry_[1] - offset);
    float v2 = hp2.run(u0 + offset);
    for (int32_t i = 2; i < n; ++i) {
      // offset is the offset of sample i - 2.
      float u = hp1.run(dry_[i] + offset);
      float v = hp2.run(u1 - offset);
      buffer[i - 2] = lp.run(v2);
      u1 = u;
      v2 = v;
      offset = -offset;
    }
    // offset is the offset of sample n - 2, and so of sample n.
    float v = hp2.run(u1 - offset);
    buffer[n - 2] = lp.run(v2);
    buffer[n - 1] = lp.run(v);
  } else {
    serial();
  }
#endif
  highPass1_ = hp1;
  highPass2_ = hp2;
  lowPass_ = lp;
  denormalOffset_ = offset;
}

void RoomStage::processSerial(float* buffer, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const float x = buffer[i];
    mixCurrent_ += (mixTarget_ - mixCurrent_) * roomSmoothing_;
    cutoffCurrent_ += (cutoffTarget_ - cutoffCurrent_) * roomSmoothing_;
    if (sizeCurrent_ != sizeTarget_) {
      float next =
          sizeCurrent_ < sizeTarget_ ? sizeCurrent_ + sizeStep_ : sizeCurrent_ - sizeStep_;
      if (next + sizeStep_ <= sizeTarget_ || next - sizeStep_ >= sizeTarget_) {
        sizeCurrent_ = next;
      } else {
        sizeCurrent_ = sizeTarget_;
      }
    }
    float acc = 0.0f;
    const float w = static_cast<float>(writeIndex_);
    for (const RoomTap& t : taps_) {
      float pos = w - t.delay * sizeCurrent_;
      while (pos < 0.0f) pos += static_cast<float>(kLineLength);
      int32_t j = static_cast<int32_t>(pos);
      float f = pos - static_cast<float>(j);
      j &= kLineMask;
      float lo = delayLine_[j];
      acc += (lo + f * (delayLine_[(j + 1) & kLineMask] - lo)) * t.gain;
    }
    float y = (acc * mixCurrent_ + x) * 0.43f;
    delayLine_[writeIndex_] = x;
    writeIndex_ = (writeIndex_ + 1) & kLineMask;
    float u = highPass1_.run(y + denormalOffset_);
    float v = highPass2_.run(u + denormalOffset_);
    buffer[i] = lowPass_.run(v);
    denormalOffset_ = -denormalOffset_;
  }
}

}  // namespace dsp
