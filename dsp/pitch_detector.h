#pragma once
// The tuner's pitch detector: the fundamental of a monophonic signal (one
// string of a guitar), as a frequency, the nearest equal-tempered note and
// its distance from it in cents.
//
// The method is the YIN difference function: d(tau) = sum over a window of
// (x[j] - x[j + tau])^2 is zero at every multiple of the period of a
// periodic signal. The lag is found on a copy decimated to about 11 kHz
// (the cumulative mean normalised d and its first dip below a threshold,
// which keeps a strong second harmonic from being taken for the note),
// then refined at the full rate: the minimum near that lag of d normalised
// for the decay of the note (1 minus the normalised correlation), and, for
// precision, the minimum near the largest multiple of the period that fits
// the analysed span, divided by that multiple. Each minimum is placed
// between samples by a parabola through its three neighbouring values.
//
// Not for the audio thread: setSampleRate allocates, and one analysis of a
// window takes about 0.15 ms at 48 kHz (3 ms per second of audio at twenty
// readings a second; bench/tuner_bench). The
// audio thread copies its input into a SampleRing (dsp/sample_ring.h); the
// GUI thread analyses the newest window of it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dsp {

struct PitchReading {
  bool valid = false;     // a note was heard
  double frequency = 0;   // Hz
  int32_t midiNote = 0;   // the nearest note, A4 (440 Hz) = 69
  int32_t octave = 0;     // scientific pitch notation: the low E string is E2
  double cents = 0;       // from that note, -50 .. +50
  float clarity = 0;      // 1 minus the normalised dip, 0..1: how periodic
  float level = 0;        // RMS of the analysed window

  // "C", "C#", ... "B" of midiNote.
  const char* noteName() const;
};

// The reading of a known frequency (valid when frequency > 0).
PitchReading describePitch(double frequency);

class PitchDetector {
 public:
  // The lowest and highest fundamental looked for: below the low E of a
  // five-string bass, above the high E of a 24-fret guitar.
  static constexpr double kMinFrequency = 30.0;
  static constexpr double kMaxFrequency = 1400.0;
  // A window quieter than this (RMS) holds no note.
  static constexpr float kSilence = 0.0005f;

  PitchDetector() { setSampleRate(48000.0); }

  // Sets the rate of the samples analysed; allocates the work buffers.
  void setSampleRate(double sampleRate);
  double sampleRate() const { return sampleRate_; }

  // The number of samples analyse wants: two of the longest periods.
  size_t windowSize() const { return span_; }

  // The pitch of samples[0 .. windowSize()), oldest first. Fewer samples
  // give no reading.
  PitchReading analyse(const float* samples, size_t count);

 private:
  double difference(const float* x, size_t window, size_t lag) const;
  // The minimum of the full-rate difference among lags around centre,
  // placed between samples; false when it lies on the edge of the range.
  bool refine(const float* x, double centre, int32_t reach, double& lag) const;

  double sampleRate_ = 0;
  size_t span_ = 0;        // samples analysed
  size_t maxLag_ = 0;      // full-rate lag of kMinFrequency
  size_t minLag_ = 0;      // full-rate lag of kMaxFrequency
  size_t decimation_ = 1;  // full-rate samples per coarse sample
  std::vector<double> coarse_;
  std::vector<double> normalised_;
};

}  // namespace dsp
