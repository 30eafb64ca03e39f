// The tuner's pitch detector against tones of known pitch: steady tones
// across the guitar's range (and below, for drop tunings), tones with strong
// harmonics or a weak fundamental, plucked notes that decay, silence and
// noise; and the note names and cents of known frequencies.
#include "dsp/pitch_detector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/sample_ring.h"

namespace {

constexpr double kPi = 3.141592653589793;

// A tone of harmonics with the given amplitudes, phases spread so that the
// wave is not symmetric.
std::vector<float> tone(double frequency, double sampleRate, size_t frames, const std::vector<double>& harmonics,
                        double start = 0.0) {
  std::vector<float> v(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = start + static_cast<double>(i) / sampleRate;
    double s = 0.0;
    for (size_t h = 0; h < harmonics.size(); ++h) {
      s += harmonics[h] * std::sin(2.0 * kPi * frequency * static_cast<double>(h + 1) * t + 0.7 * static_cast<double>(h));
    }
    v[i] = static_cast<float>(0.3 * s);
  }
  return v;
}

// A plucked string: harmonics that start bright and die away, the higher
// ones faster, as a guitar string's do.
std::vector<float> pluck(double frequency, double sampleRate, size_t frames) {
  std::vector<float> v(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    double s = 0.0;
    for (int h = 1; h <= 12; ++h) {
      if (frequency * h > sampleRate / 2.2) break;
      const double amplitude = 1.0 / h * std::exp(-t * (1.5 + 0.9 * h));
      s += amplitude * std::sin(2.0 * kPi * frequency * h * t + 0.3 * h);
    }
    v[i] = static_cast<float>(0.5 * s);
  }
  return v;
}

double noteFrequency(int midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0); }

struct ToneCase {
  const char* what;
  double frequency;
  double sampleRate;
  std::vector<double> harmonics;
};

class SteadyTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(SteadyTones, WithinOneCent) {
  const ToneCase& c = GetParam();
  dsp::PitchDetector detector;
  detector.setSampleRate(c.sampleRate);
  // Several windows at different phases of the tone.
  for (double start : {0.0, 0.0123, 0.5, 1.37}) {
    const std::vector<float> x = tone(c.frequency, c.sampleRate, detector.windowSize(), c.harmonics, start);
    const dsp::PitchReading r = detector.analyse(x.data(), x.size());
    const dsp::PitchReading expected = dsp::describePitch(c.frequency);
    ASSERT_TRUE(r.valid) << c.what << " at " << start << " s";
    EXPECT_EQ(r.midiNote, expected.midiNote) << c.what;
    EXPECT_NEAR(r.cents, expected.cents, 1.0) << c.what << " at " << start << " s: " << r.frequency << " Hz";
  }
}

const std::vector<double> kSine{1.0};
const std::vector<double> kRich{1.0, 0.8, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1};
// The second harmonic louder than the fundamental, as on a low string
// through a small speaker.
const std::vector<double> kWeakFundamental{0.3, 1.0, 0.7, 0.4};

INSTANTIATE_TEST_SUITE_P(
    Range, SteadyTones,
    ::testing::Values(ToneCase{"41 Hz sine", 41.0, 48000, kSine}, ToneCase{"E1", noteFrequency(28), 48000, kRich},
                      ToneCase{"drop D1", noteFrequency(26), 48000, kRich},
                      ToneCase{"low E2", noteFrequency(40), 48000, kRich},
                      ToneCase{"E2 weak fundamental", noteFrequency(40), 48000, kWeakFundamental},
                      ToneCase{"drop D2", noteFrequency(38), 44100, kRich},
                      ToneCase{"A2 sharp 23 cents", noteFrequency(45) * std::pow(2.0, 23.0 / 1200.0), 48000, kRich},
                      ToneCase{"D3 flat 40 cents", noteFrequency(50) * std::pow(2.0, -40.0 / 1200.0), 44100, kRich},
                      ToneCase{"G3", noteFrequency(55), 96000, kRich},
                      ToneCase{"B3 weak fundamental", noteFrequency(59), 48000, kWeakFundamental},
                      ToneCase{"E4", noteFrequency(64), 48000, kRich},
                      ToneCase{"A4 sine", 440.0, 44100, kSine},
                      ToneCase{"E5 sharp 11 cents", noteFrequency(76) * std::pow(2.0, 11.0 / 1200.0), 48000, kRich},
                      ToneCase{"E6", noteFrequency(88), 48000, kRich},
                      ToneCase{"1.3 kHz sine", 1300.0, 48000, kSine},
                      ToneCase{"1.3 kHz sine at 44.1 kHz", 1300.0, 44100, kSine}));

struct PluckCase {
  int midiNote;
  double sampleRate;
};

class PluckedNotes : public ::testing::TestWithParam<PluckCase> {};

// Reading after reading as the note dies away (through the ring, as the
// program does), the note stays and the cents stay within a cent.
TEST_P(PluckedNotes, StableWhileDecaying) {
  const PluckCase& c = GetParam();
  const double f = noteFrequency(c.midiNote);
  dsp::PitchDetector detector;
  detector.setSampleRate(c.sampleRate);
  const std::vector<float> x = pluck(f, c.sampleRate, static_cast<size_t>(3.0 * c.sampleRate));
  dsp::SampleRing<32768> ring;
  std::vector<float> window(detector.windowSize());
  const size_t block = 256;
  int readings = 0;
  for (size_t at = 0; at + block <= x.size(); at += block) {
    ring.write(x.data() + at, nullptr, block);
    // About twenty readings a second, from 50 ms after the attack.
    if (at < static_cast<size_t>(0.05 * c.sampleRate) || (at / block) % 8 != 0) continue;
    if (!ring.readLatest(window.data(), window.size())) continue;
    const dsp::PitchReading r = detector.analyse(window.data(), window.size());
    if (r.level < 0.01f) break;
    ASSERT_TRUE(r.valid) << "at " << at;
    EXPECT_EQ(r.midiNote, c.midiNote) << "at " << at;
    EXPECT_NEAR(r.cents, 0.0, 1.0) << "at " << at;
    ++readings;
  }
  EXPECT_GT(readings, 20);
}

INSTANTIATE_TEST_SUITE_P(Strings, PluckedNotes,
                         ::testing::Values(PluckCase{28, 48000}, PluckCase{40, 48000}, PluckCase{45, 44100},
                                           PluckCase{50, 48000}, PluckCase{55, 48000}, PluckCase{59, 44100},
                                           PluckCase{64, 48000}, PluckCase{76, 48000}, PluckCase{88, 48000}));

TEST(PitchDetector, SilenceAndNoiseGiveNoNote) {
  dsp::PitchDetector detector;
  std::vector<float> x(detector.windowSize(), 0.0f);
  EXPECT_FALSE(detector.analyse(x.data(), x.size()).valid);
  uint32_t seed = 12345;
  for (float& v : x) {
    seed = seed * 1664525u + 1013904223u;
    v = 0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  EXPECT_FALSE(detector.analyse(x.data(), x.size()).valid);
  // Too few samples.
  EXPECT_FALSE(detector.analyse(x.data(), x.size() / 2).valid);
}

TEST(PitchDetector, NamesAndCentsOfKnownFrequencies) {
  struct Case {
    double frequency;
    const char* name;
    int octave;
    double cents;
  };
  for (const Case& c : {Case{440.0, "A", 4, 0.0}, Case{noteFrequency(40), "E", 2, 0.0},
                        Case{noteFrequency(28), "E", 1, 0.0}, Case{noteFrequency(88), "E", 6, 0.0},
                        Case{noteFrequency(61) * std::pow(2.0, 30.0 / 1200.0), "C#", 4, 30.0},
                        Case{noteFrequency(60) * std::pow(2.0, -49.0 / 1200.0), "C", 4, -49.0},
                        Case{noteFrequency(59) * std::pow(2.0, 49.0 / 1200.0), "B", 3, 49.0}}) {
    const dsp::PitchReading r = dsp::describePitch(c.frequency);
    EXPECT_STREQ(r.noteName(), c.name) << c.frequency;
    EXPECT_EQ(r.octave, c.octave) << c.frequency;
    EXPECT_NEAR(r.cents, c.cents, 1e-6) << c.frequency;
  }
  EXPECT_FALSE(dsp::describePitch(0.0).valid);
}

TEST(SampleRing, NewestSamplesAndOvertaking) {
  dsp::SampleRing<16> ring;
  float out[8];
  EXPECT_FALSE(ring.readLatest(out, 4));
  const float a[6] = {1, 2, 3, 4, 5, 6};
  const float b[6] = {3, 4, 5, 6, 7, 8};
  ring.write(a, b, 6);  // means 2, 3, 4, 5, 6, 7
  ASSERT_TRUE(ring.readLatest(out, 3));
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[2], 7.0f);
  for (int i = 0; i < 5; ++i) ring.write(a, nullptr, 6);  // wraps round
  ASSERT_TRUE(ring.readLatest(out, 6));
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[5], 6.0f);
  EXPECT_FALSE(ring.readLatest(out, 9));  // more than half the ring
}

}  // namespace

// The audio thread writes while the GUI thread reads (the test command also
// runs this under ThreadSanitizer): every copy that is not overtaken holds
// consecutive samples.
TEST(SampleRing, AReaderBesideTheWriterGetsConsecutiveSamples) {
  auto ring = std::make_unique<dsp::SampleRing<4096>>();
  std::atomic<bool> done{false};
  std::thread writer([&] {
    float block[64];
    float next = 0.0f;
    for (int b = 0; b < 4000; ++b) {
      for (float& v : block) v = next++;
      ring->write(block, nullptr, 64);
    }
    done.store(true);
  });
  std::vector<float> copy(1024);
  int good = 0;
  while (!done.load()) {
    if (!ring->readLatest(copy.data(), copy.size())) continue;
    for (size_t i = 1; i < copy.size(); ++i) ASSERT_EQ(copy[i], copy[i - 1] + 1.0f);
    ++good;
  }
  writer.join();
  ASSERT_TRUE(ring->readLatest(copy.data(), copy.size()));
  EXPECT_EQ(copy.back(), 4000.0f * 64.0f - 1.0f);
  (void)good;
}
