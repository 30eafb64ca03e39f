#include "tools/render/demo_riff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace render {

namespace {

// One plucked note: when it starts, which string pitch (MIDI note number),
// how long it is held, and how hard it is picked (0..1).
struct Note {
  double start;
  int midi;
  double length;
  float velocity;
};

// A small linear congruential generator: the same sequence everywhere.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// A string by the Karplus-Strong method: a delay line of one period filled
// with a noise burst, fed back through a two-point average. While the note is
// held the loop loses little; once released it is damped by the fretting
// hand within a fraction of a second.
void pluck(const Note& note, uint32_t seed, std::vector<float>& out) {
  const double frequency = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
  const std::size_t period = std::max<std::size_t>(2, std::size_t(std::lround(kDemoSampleRate / frequency)));
  std::vector<float> line(period);
  Noise noise(seed);
  // A softer pick gives a darker burst: a one-pole low-pass over the noise.
  const float brightness = 0.35f + 0.6f * note.velocity;
  float smooth = 0.0f;
  for (float& s : line) {
    smooth += brightness * (noise.next() - smooth);
    s = smooth * note.velocity;
  }

  const std::size_t start = std::size_t(note.start * kDemoSampleRate);
  const std::size_t held = std::size_t(note.length * kDemoSampleRate);
  const std::size_t release = std::size_t(0.12 * kDemoSampleRate);
  const std::size_t end = std::min(out.size(), start + held + release);
  // Low strings ring longer than high ones.
  const float sustainLoss = 0.9985f - 0.0000025f * float(note.midi - 40) * float(note.midi - 40);
  std::size_t pos = 0;
  for (std::size_t i = start; i < end; ++i) {
    const std::size_t nextPos = pos + 1 == period ? 0 : pos + 1;
    const float loss = i - start < held ? sustainLoss : 0.965f;
    const float value = line[pos];
    line[pos] = loss * 0.5f * (value + line[nextPos]);
    pos = nextPos;
    // A short fade at the very end avoids a click when the note is cut.
    const std::size_t left = end - i;
    const float fade = left < 64 ? float(left) / 64.0f : 1.0f;
    out[i] += value * fade;
  }
}

// A chord strummed downwards: the strings a few milliseconds apart.
void strum(std::vector<Note>& notes, double start, std::initializer_list<int> strings, double length,
           float velocity) {
  double t = start;
  for (int midi : strings) {
    notes.push_back({t, midi, length - (t - start), velocity});
    t += 0.011;
    velocity *= 0.94f;
  }
}

std::vector<Note> riff() {
  // 112 beats per minute, in E minor.
  const double beat = 60.0 / 112.0;
  const double eighth = beat / 2;
  std::vector<Note> notes;
  double t = 0.0;
  // Two power chords with muted eighths on the low E between them.
  strum(notes, t, {40, 47, 52}, beat * 0.95, 0.9f);
  t += beat;
  for (int i = 0; i < 3; ++i, t += eighth) notes.push_back({t, 40, eighth * 0.45, 0.7f});
  strum(notes, t, {43, 50, 55}, eighth * 0.9, 0.85f);  // G5
  t += eighth;
  strum(notes, t, {45, 52, 57}, beat * 0.95, 0.9f);  // A5
  t += beat;
  // A single-note line up the E minor pentatonic scale.
  const int line[] = {52, 55, 57, 59, 62, 64, 62, 59};
  for (int midi : line) {
    notes.push_back({t, midi, eighth * 0.9, 0.8f});
    t += eighth;
  }
  // D5 and C5 pushes, then the open E minor chord left to ring.
  strum(notes, t, {50, 57, 62}, eighth * 0.9, 0.85f);
  t += eighth;
  strum(notes, t, {48, 55, 60}, beat * 0.9, 0.85f);
  t += beat;
  strum(notes, t, {40, 47, 52, 55, 59, 64}, beat * 4, 1.0f);
  return notes;
}

}  // namespace

std::vector<float> demoRiff() {
  const std::vector<Note> notes = riff();
  double end = 0.0;
  for (const Note& n : notes) end = std::max(end, n.start + n.length);
  std::vector<float> out(std::size_t((end + 0.25) * kDemoSampleRate), 0.0f);
  uint32_t seed = 0x7a11u;
  for (const Note& n : notes) pluck(n, seed++, out);

  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f) {
    const float scale = 0.5f / peak;
    for (float& s : out) s *= scale;
  }
  return out;
}

}  // namespace render
