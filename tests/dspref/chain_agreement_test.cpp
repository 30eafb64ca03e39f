// The effect in-process against the reference chain: the same settings, the
// same input, the same host calls, compared sample for sample at three rates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plugin/amp_effect.h"
#include "tests/dspref/reference_chain.h"

namespace {

enum class Signal { Guitar, QuietGuitar, Impulses, Silence, LoudBursts, GuitarThenSilence, BadSamples };

// Host calls made at a sample position, between blocks.
struct Event {
  int at;
  enum Kind { Parameter, Program, Resume, Rate } kind;
  int index;  // parameter or program
  float value;  // parameter value, or the new sample rate (followed by resume)
};

struct Case {
  const char* name;
  Signal signal;
  float values[11];  // program 0
  std::vector<Event> events;
  float second[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // program 1
  float seconds = 0.75f;
  // false: no setSampleRate and resume before the first block, the effect
  // runs as constructed (as if the host had called both at 44100 Hz).
  bool hostPrepares = true;
};

#define NO_SECOND {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}

//                       thr   ratio gain  atk   rel   pres  tone  dist  boost size  color
#define CLEAN            {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f}
#define LEAD             {0.5f, 0.5f, 0.6f, 0.2f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.7f, 0.6f}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {"AllZero", Signal::Guitar, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
      {"Clean", Signal::Guitar, CLEAN, {}},
      {"CleanImpulses", Signal::Impulses, CLEAN, {}},
      {"CleanSilence", Signal::Silence, CLEAN, {}},
      {"DistortBoost0", Signal::Guitar, {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 0.5f, 0.8f, 1.0f, 0.0f, 0.5f, 0.5f}, {}},
      {"DistortBoostHalf", Signal::Guitar, LEAD, {}},
      {"DistortBoost1", Signal::Guitar, {0.5f, 0.5f, 0.6f, 0.2f, 0.3f, 0.7f, 0.6f, 1.0f, 1.0f, 0.7f, 0.6f}, {}},
      // Played softly, so that the distortion does not clip all the time
      // and the boost glide and the bias envelope shape every sample.
      {"DistortSoftBoostGlide",
       Signal::QuietGuitar,
       {1.0f, 0.0f, 0.2f, 0.2f, 0.3f, 0.5f, 0.7f, 1.0f, 0.3f, 0.6f, 0.5f},
       {{9000, Event::Parameter, 8, 0.6f}, {20000, Event::Parameter, 8, 0.1f}}},
      {"DistortImpulses", Signal::Impulses, LEAD, {}},
      {"DistortSilence", Signal::Silence, LEAD, {}},
      {"DistortLoud", Signal::LoudBursts, {0.3f, 0.8f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f}, {}},
      {"DistortThenSilence", Signal::GuitarThenSilence, {0.5f, 0.5f, 0.5f, 0.2f, 0.3f, 0.5f, 0.5f, 1.0f, 0.3f, 0.4f, 0.4f}, {}},
      // Values whose bell and shelf gains (24 x Presence - 12, 24 x (Tone - 1))
      // round to other coefficients when formed in double instead of float.
      {"ToneGainRounding",
       Signal::Guitar,
       {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 0.14f, 0.10f, 0.0f, 0.0f, 0.5f, 0.5f},
       {{10000, Event::Parameter, 5, 0.79f},
        {10000, Event::Parameter, 6, 0.33f},
        {20000, Event::Parameter, 5, 0.82f},
        {25000, Event::Parameter, 5, 0.48f},
        {25000, Event::Parameter, 6, 0.04f}}},
      {"SizeColorMin", Signal::Guitar, {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, {}},
      {"SizeColorMax", Signal::Impulses, {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f}, {}},
      {"CompHardFast", Signal::LoudBursts, {0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f}, {}},
      {"CompOffSlow", Signal::LoudBursts, {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f}, {}},
      {"CompMid", Signal::Guitar, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.5f}, {}},
      {"TinySize", Signal::Impulses, {0.6f, 0.3f, 0.5f, 0.1f, 0.2f, 0.5f, 1.0f, 0.0f, 0.0f, 0.00102f, 1.0f}, {}},
      {"ChangesMidStream",
       Signal::Guitar,
       CLEAN,
       {{3001, Event::Parameter, 7, 1.0f},
        {5000, Event::Parameter, 8, 1.0f},
        {9000, Event::Parameter, 9, 1.0f},
        {9000, Event::Parameter, 10, 0.0f},
        {12345, Event::Parameter, 5, 0.0f},
        {12345, Event::Parameter, 6, 0.2f},
        {20000, Event::Parameter, 0, 0.1f},
        {20000, Event::Parameter, 1, 0.9f},
        {22222, Event::Parameter, 3, 0.0f},
        {22222, Event::Parameter, 4, 0.0f},
        {25000, Event::Parameter, 2, 0.9f},
        {30000, Event::Parameter, 9, 0.0f},
        {31000, Event::Parameter, 7, 1.0f},  // the same value again: the interpolation restarts
        {40000, Event::Parameter, 8, 0.0f},
        {45000, Event::Parameter, 7, 0.0f},
        {50000, Event::Parameter, 10, 1.0f}}},
      {"ProgramChanges",
       Signal::Guitar,
       CLEAN,
       {{7000, Event::Program, 1, 0}, {21000, Event::Program, 0, 0}, {33000, Event::Program, 1, 0}},
       LEAD},
      {"ResumeMidStream",
       Signal::Guitar,
       LEAD,
       {{8000, Event::Parameter, 9, 0.1f}, {15000, Event::Resume, 0, 0}, {15001, Event::Parameter, 6, 0.0f}}},
      // Minutes of silence end in denormal states unless they are flushed;
      // a few seconds already reach them in distortion at a low boost.
      {"DistortLongSilence", Signal::GuitarThenSilence, {0.5f, 0.5f, 0.5f, 0.2f, 0.3f, 0.5f, 0.5f, 1.0f, 0.3f, 0.4f, 0.4f},
       {}, NO_SECOND, 9.0f},
      {"CleanLongSilence", Signal::GuitarThenSilence, {0.4f, 0.6f, 0.5f, 0.1f, 0.1f, 0.9f, 0.3f, 0.0f, 0.0f, 0.2f, 0.8f},
       {}, NO_SECOND, 9.0f},
      {"BadSamplesClean", Signal::BadSamples, CLEAN, {}},
      {"BadSamplesDistort", Signal::BadSamples, LEAD, {}},
      // A rate change and back: every design made for the new rate, then
      // for the old one again, from the same current values.
      {"RateChangesMidStream",
       Signal::Guitar,
       LEAD,
       {{6000, Event::Rate, 0, 48000.0f}, {13000, Event::Rate, 0, 44100.0f}, {13000, Event::Parameter, 5, 0.7f},
        {20000, Event::Rate, 0, 96000.0f}, {20000, Event::Parameter, 7, 0.0f}, {26000, Event::Rate, 0, 44100.0f}}},
      // Values set again to what they are, and glides that settle between
      // changes: the redesigns from unchanged values and the settled glides.
      {"SameValuesAgain",
       Signal::Guitar,
       {0.5f, 0.5f, 0.6f, 0.2f, 0.3f, 0.7f, 0.6f, 1.0f, 0.5f, 0.7f, 0.6f},
       {{4001, Event::Parameter, 5, 0.7f}, {4001, Event::Parameter, 6, 0.6f}, {4001, Event::Parameter, 10, 0.6f},
        {9999, Event::Parameter, 6, 0.61f}, {10087, Event::Parameter, 6, 0.6f}, {15000, Event::Parameter, 9, 0.7f},
        {15000, Event::Parameter, 10, 0.0f}, {16000, Event::Parameter, 10, 0.6f}, {30011, Event::Parameter, 5, 0.0f},
        {30012, Event::Parameter, 5, 0.7f}}},
      // Everything at its limits, loud and then silent.
      {"ExtremesHigh", Signal::GuitarThenSilence, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {}},
      {"ExtremesLow", Signal::LoudBursts, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, {}},
      {"NoHostPreparation",
       Signal::Guitar,
       LEAD,
       {{2000, Event::Parameter, 9, 0.2f}, {4000, Event::Parameter, 8, 1.0f}},
       NO_SECOND,
       0.75f,
       false},
  };
  return all;
}

// Deterministic noise in -1..1.
struct Noise {
  uint32_t state = 12345;
  float next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f;
  }
};

// Plucked strings: decaying harmonics every 0.35 s, a little noise.
void makeSignal(Signal kind, float sr, int n, std::vector<float>& left, std::vector<float>& right) {
  left.assign(n, 0.0f);
  right.assign(n, 0.0f);
  Noise noise;
  const double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63};
  const int pluck = static_cast<int>(0.35 * sr);
  for (int i = 0; i < n; ++i) {
    double l = 0.0, r = 0.0;
    switch (kind) {
      case Signal::Guitar:
      case Signal::QuietGuitar:
      case Signal::GuitarThenSilence: {
        if (kind == Signal::GuitarThenSilence && i >= n / 3) break;
        const int which = i / pluck;
        const double t = (i % pluck) / static_cast<double>(sr);
        const double f = notes[which % 6];
        for (int h = 1; h <= 6; ++h)
          l += 0.6 / h * std::exp(-t * (3.0 + h)) * std::sin(2.0 * 3.14159265358979 * f * h * t + h);
        r = l * 0.8 + 1e-3 * noise.next();
        if (kind == Signal::QuietGuitar) {
          l *= 0.03;
          r *= 0.03;
        }
        break;
      }
      case Signal::Impulses:
        if (i % 4000 == 17) l = r = (i / 4000) % 2 ? 1.0 : -0.7;
        break;
      case Signal::Silence:
        break;
      case Signal::BadSamples: {
        const double t = i / static_cast<double>(sr);
        l = 0.5 * std::sin(2.0 * 3.14159265358979 * 196.0 * t) * std::exp(-t);
        r = l;
        switch (i % 5000) {
          case 100: l = std::nan(""); break;
          case 200: r = HUGE_VAL; break;
          case 300: l = r = 1e20; break;
          case 400: l = HUGE_VAL; r = -HUGE_VAL; break;
          case 500: l = r = 3e38; break;  // the sum overflows
          case 600: l = r = 1e14; break;  // enormous, still taken
          case 700: l = -HUGE_VAL; break;
          default: break;
        }
        break;
      }
      case Signal::LoudBursts: {
        const bool on = (i / 6000) % 2 == 0;
        if (on) l = r = 6.0 * std::sin(2.0 * 3.14159265358979 * 220.0 * i / sr) + 0.5 * noise.next();
        break;
      }
    }
    left[i] = static_cast<float>(l);
    right[i] = static_cast<float>(r);
  }
}

// Distance in representable floats.
int64_t floatSteps(float a, float b) {
  auto ordered = [](float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i < 0 ? static_cast<int64_t>(INT32_MIN) - i : static_cast<int64_t>(i);
  };
  return std::llabs(ordered(a) - ordered(b));
}

struct Agreement {
  int differing = 0;
  int firstDifference = -1;
  int64_t largestSteps = 0;
  float largestAbsolute = 0.0f;
};

template <typename Effect>
void apply(Effect& effect, const Event& e) {
  switch (e.kind) {
    case Event::Parameter:
      effect.setParameter(e.index, e.value);
      break;
    case Event::Program:
      effect.setProgram(e.index);
      break;
    case Event::Resume:
      effect.resume();
      break;
    case Event::Rate:
      effect.setSampleRate(e.value);
      effect.resume();
      break;
  }
}

template <typename Effect>
void setUp(Effect& effect, const Case& c, float sr) {
  effect.setProgram(1);
  for (int i = 0; i < 11; ++i) effect.setParameter(i, c.second[i]);
  effect.setProgram(0);
  for (int i = 0; i < 11; ++i) effect.setParameter(i, c.values[i]);
  effect.setSampleRate(sr);
  effect.resume();
}

enum class Blocks { Mixed, One };

Agreement compare(const Case& c, float sr, Blocks blocks = Blocks::Mixed, bool accumulate = false) {
  const int n = static_cast<int>(sr * c.seconds);
  std::vector<float> left, right;
  makeSignal(c.signal, sr, n, left, right);

  std::unique_ptr<AmpEffect> product(new AmpEffect(nullptr, nullptr, {}));
  std::unique_ptr<tonref::ReferenceEffect> reference(new tonref::ReferenceEffect());
  if (c.hostPrepares) {
    setUp(*product, c, sr);
    setUp(*reference, c, sr);
  } else {
    // The effect is ready at construction; the reference gets the calls
    // that readiness stands for, then the same changes as the effect.
    sr = 44100.0f;
    reference->setSampleRate(sr);
    reference->resume();
    for (int i = 0; i < 11; ++i) {
      product->setParameter(i, c.values[i]);
      reference->setParameter(i, c.values[i]);
    }
  }

  // What process adds to: the host's own signal in the outputs.
  std::vector<float> expected(n), out0(n), out1(n), host0(n), host1(n);
  if (accumulate) {
    for (int i = 0; i < n; ++i) {
      host0[i] = out0[i] = 0.25f * left[i] + 0.01f;
      host1[i] = out1[i] = -0.5f * right[i];
    }
  }
  const int blockSizes[] = {512, 1, 7, 64, 4096, 333, 100};
  int block = 0;
  size_t nextEvent = 0;
  for (int pos = 0; pos < n;) {
    while (nextEvent < c.events.size() && c.events[nextEvent].at <= pos) {
      apply(*product, c.events[nextEvent]);
      apply(*reference, c.events[nextEvent]);
      ++nextEvent;
    }
    int len = std::min(blocks == Blocks::One ? n : blockSizes[block++ % 7], n - pos);
    if (nextEvent < c.events.size()) len = std::min(len, c.events[nextEvent].at - pos);
    float* inputs[2] = {left.data() + pos, right.data() + pos};
    float* outputs[2] = {out0.data() + pos, out1.data() + pos};
    if (accumulate)
      product->process(inputs, outputs, len);
    else
      product->processReplacing(inputs, outputs, len);
    if (block % 5 == 0) {
      // Empty and negative blocks change nothing, state or outputs.
      product->processReplacing(inputs, outputs, 0);
      product->process(inputs, outputs, -3);
    }
    reference->process(left.data() + pos, right.data() + pos, expected.data() + pos, len);
    pos += len;
  }

  Agreement a;
  for (int i = 0; i < n; ++i) {
    const float want0 = accumulate ? host0[i] + expected[i] : expected[i];
    const float want1 = accumulate ? host1[i] + expected[i] : expected[i];
    const int64_t steps = std::max(floatSteps(out0[i], want0), floatSteps(out1[i], want1));
    if (steps == 0) continue;
    if (a.firstDifference < 0) a.firstDifference = i;
    ++a.differing;
    if (steps > a.largestSteps) a.largestSteps = steps;
    a.largestAbsolute = std::max(a.largestAbsolute, std::fabs(out0[i] - want0));
  }
  return a;
}

const Case& named(const char* name) {
  for (const Case& c : cases())
    if (std::string(c.name) == name) return c;
  ADD_FAILURE() << name;
  return cases()[0];
}

class ChainAgreement : public testing::TestWithParam<std::tuple<size_t, float>> {};

TEST_P(ChainAgreement, MatchesTheReferenceBitForBit) {
  const Case& c = cases()[std::get<0>(GetParam())];
  const float sr = std::get<1>(GetParam());
  const Agreement a = compare(c, sr);
  EXPECT_EQ(a.differing, 0) << c.name << " at " << sr << " Hz: first difference at sample " << a.firstDifference
                            << ", largest " << a.largestSteps << " float steps (" << a.largestAbsolute << ")";
}

INSTANTIATE_TEST_SUITE_P(Settings, ChainAgreement,
                         testing::Combine(testing::Range<size_t>(0, cases().size()),
                                          testing::Values(22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f)),
                         [](const testing::TestParamInfo<ChainAgreement::ParamType>& info) {
                           return std::string(cases()[std::get<0>(info.param)].name) + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(info.param)));
                         });

// Blocks longer than the work buffer, and process adding to what the
// outputs hold.
TEST(ChainAgreementBlocks, LongBlocksAndAddingOutputsMatchTheReference) {
  struct Run {
    const char* name;
    float sr;
    Blocks blocks;
    bool accumulate;
  } runs[] = {
      {"DistortBoostHalf", 96000.0f, Blocks::One, false},  // 72000 samples in one call
      {"ChangesMidStream", 192000.0f, Blocks::One, false},
      {"Clean", 44100.0f, Blocks::Mixed, true},
      {"DistortLoud", 96000.0f, Blocks::One, true},
  };
  for (const Run& r : runs) {
    const Agreement a = compare(named(r.name), r.sr, r.blocks, r.accumulate);
    EXPECT_EQ(a.differing, 0) << r.name << " at " << r.sr << " Hz (" << (r.accumulate ? "process" : "processReplacing")
                              << "): first difference at sample " << a.firstDifference << ", largest "
                              << a.largestSteps << " float steps";
  }
}

}  // namespace
