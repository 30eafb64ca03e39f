#include "dsp/pitch_detector.h"

#include <algorithm>
#include <cmath>

namespace dsp {
namespace {

constexpr const char* kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// The first dip of the normalised difference below this is the period.
constexpr double kThreshold = 0.15;
// Without such a dip, the deepest one counts if it is below this.
constexpr double kWeakThreshold = 0.35;

// Where the parabola through (-1, a), (0, b), (1, c) has its vertex,
// relative to the middle point.
double parabolaVertex(double a, double b, double c) {
  const double curvature = a - 2.0 * b + c;
  if (!(curvature > 0.0)) return 0.0;
  const double offset = 0.5 * (a - c) / curvature;
  return std::clamp(offset, -1.0, 1.0);
}

}  // namespace

const char* PitchReading::noteName() const { return kNoteNames[((midiNote % 12) + 12) % 12]; }

PitchReading describePitch(double frequency) {
  PitchReading r;
  if (!(frequency > 0.0)) return r;
  const double midi = 69.0 + 12.0 * std::log2(frequency / 440.0);
  const double nearest = std::floor(midi + 0.5);
  r.valid = true;
  r.frequency = frequency;
  r.midiNote = static_cast<int32_t>(nearest);
  r.octave = static_cast<int32_t>(std::floor(nearest / 12.0)) - 1;
  r.cents = (midi - nearest) * 100.0;
  r.clarity = 1.0f;
  return r;
}

void PitchDetector::setSampleRate(double sampleRate) {
  if (!(sampleRate > 0.0)) return;
  sampleRate_ = sampleRate;
  maxLag_ = static_cast<size_t>(std::ceil(sampleRate / kMinFrequency));
  minLag_ = std::max<size_t>(2, static_cast<size_t>(std::floor(sampleRate / kMaxFrequency)));
  decimation_ = std::max<size_t>(1, static_cast<size_t>(sampleRate / 11025.0));
  span_ = 2 * maxLag_ + 4;
  coarse_.assign(span_ / decimation_ + 1, 0.0);
  normalised_.assign(maxLag_ / decimation_ + 3, 0.0);
}

double PitchDetector::difference(const float* x, size_t window, size_t lag) const {
  // 1 minus the normalised correlation of the window with its copy lag
  // samples later: the difference that remains after the later copy is
  // scaled to fit best, so that a note dying away does not pull the
  // minimum towards shorter lags.
  double cross = 0.0, early = 0.0, late = 0.0;
  for (size_t j = 0; j < window; ++j) {
    const double a = x[j];
    const double b = x[j + lag];
    cross += a * b;
    early += a * a;
    late += b * b;
  }
  const double norm = std::sqrt(early * late);
  return norm > 0.0 ? 1.0 - cross / norm : 1.0;
}

bool PitchDetector::refine(const float* x, double centre, int32_t reach, double& lag) const {
  const size_t window = maxLag_;
  const auto first = static_cast<int64_t>(std::floor(centre)) - reach;
  const auto last = static_cast<int64_t>(std::ceil(centre)) + reach;
  if (first < 1 || static_cast<size_t>(last) + 1 + window > span_) return false;
  int64_t best = first;
  double bestValue = difference(x, window, static_cast<size_t>(first));
  double values[64];
  const int64_t count = std::min<int64_t>(last - first + 1, 64);
  values[0] = bestValue;
  for (int64_t i = 1; i < count; ++i) {
    values[i] = difference(x, window, static_cast<size_t>(first + i));
    if (values[i] < bestValue) {
      bestValue = values[i];
      best = first + i;
    }
  }
  const int64_t at = best - first;
  if (at == 0 || at == count - 1) return false;
  lag = static_cast<double>(best) + parabolaVertex(values[at - 1], values[at], values[at + 1]);
  return true;
}

PitchReading PitchDetector::analyse(const float* samples, size_t count) {
  PitchReading none;
  if (samples == nullptr || count < span_) return none;
  const float* x = samples + (count - span_);

  double energy = 0.0;
  for (size_t i = 0; i < span_; ++i) energy += static_cast<double>(x[i]) * x[i];
  none.level = static_cast<float>(std::sqrt(energy / static_cast<double>(span_)));
  if (none.level < kSilence) return none;

  // The coarse copy: means of decimation_ samples.
  const size_t d = decimation_;
  const size_t coarseCount = span_ / d;
  for (size_t i = 0; i < coarseCount; ++i) {
    double sum = 0.0;
    for (size_t k = 0; k < d; ++k) sum += x[i * d + k];
    coarse_[i] = sum / static_cast<double>(d);
  }
  const size_t coarseWindow = maxLag_ / d;
  const size_t coarseMaxLag = std::min(maxLag_ / d + 1, coarseCount - coarseWindow - 1);
  const size_t coarseMinLag = std::max<size_t>(1, minLag_ / d);

  // The cumulative mean normalised difference, lag 1 .. coarseMaxLag.
  double running = 0.0;
  normalised_[0] = 1.0;
  for (size_t lag = 1; lag <= coarseMaxLag; ++lag) {
    double sum = 0.0;
    for (size_t j = 0; j < coarseWindow; ++j) {
      const double diff = coarse_[j] - coarse_[j + lag];
      sum += diff * diff;
    }
    running += sum;
    normalised_[lag] = running > 0.0 ? sum * static_cast<double>(lag) / running : 1.0;
  }

  size_t found = 0;
  for (size_t lag = coarseMinLag; lag < coarseMaxLag; ++lag) {
    if (normalised_[lag] < kThreshold) {
      while (lag + 1 < coarseMaxLag && normalised_[lag + 1] < normalised_[lag]) ++lag;
      found = lag;
      break;
    }
  }
  if (found == 0) {
    size_t best = coarseMinLag;
    for (size_t lag = coarseMinLag; lag < coarseMaxLag; ++lag) {
      if (normalised_[lag] < normalised_[best]) best = lag;
    }
    if (normalised_[best] >= kWeakThreshold || best == coarseMinLag) return none;
    found = best;
  }
  const double dip = normalised_[found];
  double coarseLag = static_cast<double>(found);
  if (found > 1 && found + 1 <= coarseMaxLag) {
    coarseLag += parabolaVertex(normalised_[found - 1], normalised_[found], normalised_[found + 1]);
  }

  // At the full rate: the period near the coarse lag, ...
  double period = 0.0;
  if (!refine(x, coarseLag * static_cast<double>(d), static_cast<int32_t>(d) + 1, period)) return none;
  // ... then the largest multiple of it that the span holds.
  const size_t room = span_ - maxLag_ - 3;
  const auto multiple = static_cast<int32_t>(static_cast<double>(room) / period);
  if (multiple > 1) {
    double lag = 0.0;
    if (refine(x, period * multiple, 2, lag)) period = lag / multiple;
  }
  if (!(period > 0.0)) return none;

  PitchReading reading = describePitch(sampleRate_ / period);
  reading.clarity = static_cast<float>(std::clamp(1.0 - dip, 0.0, 1.0));
  reading.level = none.level;
  return reading;
}

}  // namespace dsp
