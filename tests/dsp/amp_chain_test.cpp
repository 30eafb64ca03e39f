/*
 * Exercises the whole amp chain through its public calls: rendering, parameter changes, resume,
 * sample rates and floating-point mode. The usual path is makeChain, which sets the rate, resumes
 * and then sends the program's values in that order, followed by a seeded guitarSignal, so two
 * runs can be compared bit for bit. A chain carries state from block to block, so such comparisons
 * build a fresh chain per run. Other tests send a few samples and read filters, targets and glides
 * through the accessors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "chain_fixture.h"
#include "dsp/amp_chain.h"
#include "dsp/denormals.h"

namespace {

using chaintest::kClean;
using chaintest::kCrunch;
using chaintest::kHeavy;
using chaintest::makeChain;
using chaintest::render;

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  // Comparing bytes tells +0 from -0 and lets equal NaN patterns match, unlike float ==. The size
  // test comes first so that memcmp cannot read past the shorter vector.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(AmpChain, BlockSizeDoesNotChangeOneSample) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 150000);
  for (const chaintest::Program* p : {&kCrunch, &kClean}) {
    auto reference = makeChain(*p);
    std::vector<float> whole = render(*reference, left, right, left.size());
    // 7 leaves a last block of 4 samples, and 100000 splits the signal into 100000 and 50000. A
    // counter or glide restarted at the start of a block would change the bits here.
    for (size_t block : {1u, 7u, 64u, 512u, 4096u, 100000u}) {
      auto chain = makeChain(*p);
      EXPECT_TRUE(sameBits(render(*chain, left, right, block), whole)) << block;
    }
  }
}

TEST(AmpChain, OutputsAreReplacedOrAddedTo) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 3000);
  auto a = makeChain(kCrunch);
  auto b = makeChain(kCrunch);
  // The two channels start at different values, so ignoring the add flag or adding to the wrong
  // channel cannot match. Processing advances the state, hence two chains: a's replaced output is
  // the reference for b's sums.
  std::vector<float> r0(3000, 0.25f), r1(3000, -1.0f), a0(3000, 0.25f), a1(3000, -1.0f);
  const float* in[2] = {left.data(), right.data()};
  float* replaced[2] = {r0.data(), r1.data()};
  float* added[2] = {a0.data(), a1.data()};
  a->process(in, replaced, 3000, false);
  b->process(in, added, 3000, true);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(r0[i], r1[i]);
    ASSERT_EQ(a0[i], 0.25f + r0[i]);
    ASSERT_EQ(a1[i], -1.0f + r0[i]);
  }
}

TEST(AmpChain, InPlaceProcessingMatches) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 2000);
  auto a = makeChain(kHeavy);
  auto b = makeChain(kHeavy);
  // Rendered before the in-place call, while left and right still hold the dry signal.
  std::vector<float> expected = render(*a, left, right, 2000);
  const float* in[2] = {left.data(), right.data()};
  float* out[2] = {left.data(), right.data()};
  b->process(in, out, 2000, false);
  EXPECT_TRUE(sameBits(left, expected));
}

TEST(AmpChain, EmptyBlocksTouchNothing) {
  auto chain = makeChain(kCrunch);
  float l = 0.5f, r = 0.5f, o0 = 3.0f, o1 = 4.0f;
  const float* in[2] = {&l, &r};
  float* out[2] = {&o0, &o1};
  chain->process(in, out, 0, false);
  // A negative count acts like zero, in adding mode too: the outputs keep their values and the
  // room's write index stays at 0.
  chain->process(in, out, -3, true);
  EXPECT_EQ(o0, 3.0f);
  EXPECT_EQ(o1, 4.0f);
  EXPECT_EQ(chain->room().writeIndex(), 0);
}

TEST(AmpChain, NonFiniteAndEnormousInputsAreSilence) {
  // 3e38f is finite, but two such samples add up to more than the float limit of about 3.4e38; the
  // sum of two -1e20f stays finite and must be silenced as well.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 3e38f, -1e20f};
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 20000);
  for (const chaintest::Program* p : {&kCrunch, &kClean, &kHeavy}) {
    std::vector<float> zl = left, zr = right;
    // The reference holds a true zero in both channels at this sample. The 15000 samples after it
    // must match too, which shows that the bad value left nothing behind in the chain's state.
    zl[5000] = 0.0f;
    zr[5000] = 0.0f;
    auto reference = makeChain(*p);
    std::vector<float> expected = render(*reference, zl, zr, 512);
    for (float v : bad) {
      std::vector<float> bl = left, br = right;
      bl[5000] = v;
      br[5000] = v;
      auto chain = makeChain(*p);
      EXPECT_TRUE(sameBits(render(*chain, bl, br, 512), expected)) << v;
    }
  }
}

TEST(AmpChain, FlatToneStageAtHalfPresenceAndFullTone) {
  auto chain = makeChain(kClean);  // "Presence" 0.5, "Tone" 1
  float x = 0.0f, o = 0.0f;
  const float* in[2] = {&x, &x};
  float* out[2] = {&o, &o};
  // The first sample after resume triggers the filter design, so the coefficients are read only
  // after this call. Presence 0.5 gives 24 * 0.5 - 12 = 0 dB.
  chain->process(in, out, 1, false);
  for (const dsp::BiquadDF1* f : {&chain->presenceFilter(), &chain->toneFilter()}) {
    EXPECT_EQ(f->c.b0, 1.0f);
    EXPECT_EQ(f->c.b1, f->c.a1);
    EXPECT_EQ(f->c.b2, f->c.a2);
  }
}

TEST(AmpChain, ToneChangesReachTheFiltersAtTheNextRedesign) {
  auto chain = makeChain(kCrunch);
  std::vector<float> silence(88, 0.0f), out(88);
  const float* in[2] = {silence.data(), silence.data()};
  float* outs[2] = {out.data(), out.data()};
  // The first sample after resume redesigns from the resumed values.
  chain->process(in, outs, 1, false);
  // kCrunch's presence of 0.7 becomes 24 * 0.7 - 12 = 4.8 dB. The arithmetic stays in float
  // because the comparisons below are exact.
  dsp::BiquadCoefs fresh = dsp::designPeakingEq(320.0f, 24.0f * 0.7f - 12.0f, 44100.0f,
                                                0.707106769f);
  EXPECT_EQ(chain->presenceFilter().c.b0, fresh.b0);
  EXPECT_EQ(chain->presenceFilter().c.a1, fresh.a1);
  float values[dsp::kNumParams];
  std::memcpy(values, kCrunch.values, sizeof values);
  values[dsp::kPresence] = 0.1f;
  chain->setParameter(dsp::kPresence, 0.1f, values);
  // Counted from resume at 44100 Hz, redesigns fall on samples 0 and 88. One sample is done, so
  // these 87 end just short of the second redesign, and the next single sample triggers it.
  chain->process(in, outs, 87, false);
  EXPECT_EQ(chain->presenceFilter().c.b0, fresh.b0);  // 88 samples: not yet
  chain->process(in, outs, 1, false);
  EXPECT_NE(chain->presenceFilter().c.b0, fresh.b0);
  EXPECT_NEAR(chain->presenceCurrent(), 0.1f, 1e-6f);
}

// The tone glide coefficient 0.001^(1 / rate) leaves about 1.57e-4 of a
// step after one sample and none after two.
TEST(AmpChain, ToneGlideArrivesWithinTwoSamples) {
  float values[dsp::kNumParams];
  std::memcpy(values, kClean.values, sizeof values);
  values[dsp::kPresence] = 0.0f;
  auto chain = makeChain(chaintest::Program{});
  // This second resume settles presence at 0, so the change that follows is a step of 1 and the
  // remainder reads directly as a fraction of it.
  chain->resume(values);
  chaintest::applyProgram(*chain, values);
  values[dsp::kPresence] = 1.0f;
  chain->setParameter(dsp::kPresence, 1.0f, values);
  float x = 0.0f, o = 0.0f;
  const float* in[2] = {&x, &x};
  float* out[2] = {&o, &o};
  chain->process(in, out, 1, false);
  EXPECT_NEAR(1.0f - chain->presenceCurrent(), 1.57e-4f, 2e-6f);
  chain->process(in, out, 1, false);
  // Two samples leave 1.57e-4 squared, about 2.5e-8. That is less than half the float spacing just
  // below 1 (about 3.0e-8), so the value rounds to exactly 1.
  EXPECT_EQ(chain->presenceCurrent(), 1.0f);
}

TEST(AmpChain, ParameterChangesBetweenBlocksActAtOnce) {
  auto chain = makeChain(kClean);
  float values[dsp::kNumParams];
  std::memcpy(values, kClean.values, sizeof values);
  float x = 0.1f, o = 0.0f;
  const float* in[2] = {&x, &x};
  float* out[2] = {&o, &o};
  chain->process(in, out, 1, false);
  EXPECT_FALSE(chain->preamp().distortion());
  // setParameter takes the whole array besides the single value, so the array is brought up to
  // date before the calls.
  values[dsp::kDistort] = 1.0f;
  values[dsp::kBoost] = 1.0f;
  values[dsp::kColor] = 0.0f;
  chain->setParameter(dsp::kDistort, 1.0f, values);
  chain->setParameter(dsp::kBoost, 1.0f, values);
  chain->setParameter(dsp::kColor, 0.0f, values);
  chain->process(in, out, 1, false);
  EXPECT_TRUE(chain->preamp().distortion());
  EXPECT_EQ(chain->preamp().boostTarget(), 64.0f);
  EXPECT_EQ(chain->room().mixTarget(), 0.0f);
  EXPECT_EQ(chain->room().sizeTarget(), static_cast<float>((2.2 / 12.0) * 1.0));
  // Out-of-range indices change nothing.
  chain->setParameter(11, 0.3f, values);
  chain->setParameter(-1, 0.3f, values);
  chain->process(in, out, 1, false);
  EXPECT_TRUE(chain->preamp().distortion());
}

TEST(AmpChain, ReadyAtConstructionAsIfPreparedAndResumed) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 5000);
  auto constructed = std::make_unique<dsp::AmpChain>();
  chaintest::applyProgram(*constructed, kCrunch.values);
  auto prepared = std::make_unique<dsp::AmpChain>();
  const float zeros[dsp::kNumParams] = {};
  // Spells out what construction alone must amount to: 44100 Hz and a resume with the parameters
  // at 0.
  prepared->setSampleRate(44100.0f);
  prepared->resume(zeros);
  chaintest::applyProgram(*prepared, kCrunch.values);
  std::vector<float> a = render(*constructed, left, right, 256);
  EXPECT_TRUE(sameBits(a, render(*prepared, left, right, 256)));
  double energy = 0.0;
  for (float v : a) energy += static_cast<double>(v) * v;
  // Two silent outputs would be identical as well; this bound rules that out.
  EXPECT_GT(energy, 1.0);
}

TEST(AmpChain, ResumeLeavesCompressorAndSaturationState) {
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 4000);
  auto chain = makeChain(kHeavy);
  render(*chain, left, right, 512);
  float envelope = chain->compressor().envelope();
  float bias = chain->preamp().envelope();
  float boost = chain->preamp().boostGain();
  // Resume rewinds the room and snaps its size glide to the target, but the compressor and preamp
  // gains carry over, so a resumed chain is not equal to a new one.
  chain->resume(kHeavy.values);
  EXPECT_EQ(chain->compressor().envelope(), envelope);
  EXPECT_EQ(chain->preamp().envelope(), bias);
  EXPECT_EQ(chain->preamp().boostGain(), boost);
  EXPECT_EQ(chain->room().writeIndex(), 0);
  EXPECT_EQ(chain->room().sizeCurrent(), chain->room().sizeTarget());
}

TEST(AmpChain, SampleRateSetsTheToneAndSaturationStages) {
  const float rates[] = {22050.0f, 32000.0f, 48000.0f, 96000.0f, 192000.0f};
  std::vector<float> left, right;
  for (float sr : rates) {
    chaintest::guitarSignal(left, right, 20000, sr);
    auto chain = makeChain(kHeavy, sr);
    // Boost is set to full, yet the gain in use is still 1 before the first sample: the parameter
    // moves only the target.
    EXPECT_EQ(chain->preamp().boostGain(), 1.0f);
    std::vector<float> out = render(*chain, left, right, 512);
    for (float v : out) ASSERT_TRUE(std::isfinite(v)) << sr;
    // A hundredth of a second, truncated: 22050 Hz gives 220 samples, not 220.5.
    EXPECT_EQ(chain->room().outputPeriod(), static_cast<int32_t>(sr / 100.0)) << sr;
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 2.0f) << sr;
    EXPECT_GT(peak, 0.05f) << sr;
  }
}

// Minutes of silence (opposite inputs) after a signal: no state of any
// stage may be left on a denormal number.
TEST(AmpChain, SilenceStaysFreeOfDenormals) {
  for (const chaintest::Program* p : {&kCrunch, &kClean, &kHeavy}) {
    std::vector<float> left, right;
    chaintest::guitarSignal(left, right, 44100);
    auto chain = makeChain(*p);
    render(*chain, left, right, 512);
    std::vector<float> l(44100), r(44100), o(44100);
    for (size_t i = 0; i < l.size(); ++i) {
      l[i] = 0.25f * std::sin(static_cast<float>(i) * 0.01f);
      // The sum of the channels is exactly 0 although neither buffer is silent, so a stage fed by
      // one channel alone would keep sounding.
      r[i] = -l[i];
    }
    for (int second = 0; second < 90; ++second) {
      const float* in[2] = {l.data(), r.data()};
      float* out[2] = {o.data(), o.data()};
      chain->process(in, out, 44100, false);
    }
    int denormals = 0;
    // The output can be clean while decaying filter memory sits on denormals, so the stored states
    // are visited too.
    chain->forEachState([&](float v) {
      if (std::fpclassify(v) == FP_SUBNORMAL) ++denormals;
    });
    EXPECT_EQ(denormals, 0) << p->values[dsp::kDistort];
    for (float v : o) ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL);
  }
}

#if defined(TONMARK_HAS_MXCSR)
// The flush-to-zero mode is the audio call's own: the caller's floating-point
// mode is back when process returns.
TEST(AmpChain, ProcessingRestoresTheCallersFloatingPointMode) {
  auto chain = makeChain(kCrunch);
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 512);
  const unsigned saved = _mm_getcsr();
  const unsigned flush = dsp::ScopedFlushDenormals::kFlushToZero |
                         dsp::ScopedFlushDenormals::kDenormalsAreZero;
  // Running with the flags off and then on shows that the old mode is put back, not just that the
  // flags are cleared.
  for (unsigned mode : {saved & ~flush, saved | flush}) {
    _mm_setcsr(mode);
    render(*chain, left, right, 512);
    EXPECT_EQ(_mm_getcsr(), mode);
  }
  _mm_setcsr(saved);
  // Inside a call the mode is on, so a denormal product is flushed.
  {
    dsp::ScopedFlushDenormals scope;
    // volatile makes the multiplication happen at run time under the current mode. The result,
    // 1e-40, lies below the smallest normal float (about 1.18e-38) but can still be held as a
    // denormal.
    volatile float tiny = 1e-30f;
    volatile float product = tiny * 1e-10f;
    EXPECT_EQ(product, 0.0f);
  }
  volatile float tiny = 1e-30f;
  volatile float product = tiny * 1e-10f;
  EXPECT_NE(product, 0.0f);
}
#endif

}  // namespace
