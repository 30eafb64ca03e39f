#include "tools/render/demo_pluck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "tools/render/demo_riff.h"

namespace render {

namespace {

struct Note {
  double start;
  int midi;
  double length;  // how long it rings before the hand damps it
  float velocity;
};

// A small linear congruential generator: the same sequence everywhere.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<float>(state_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
  }

 private:
  uint32_t state_;
};

// A picked string: a delay line of one period filled with a bright noise
// burst, less one copy of it shifted by the picking point (picked close to
// the bridge, which keeps the upper harmonics), fed back through an uneven
// two-point average that damps the treble less than the riff's strings do.
// The bridge pickup adds its thin, one-zero high-pass on the way out.
void pluck(const Note& note, uint32_t seed, std::vector<float>& out) {
  const double frequency = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0);
  const std::size_t period = std::max<std::size_t>(4, std::size_t(std::lround(kDemoSampleRate / frequency)));
  std::vector<float> burst(period);
  Noise noise(seed);
  for (float& s : burst) s = noise.next();
  const std::size_t pickOffset = std::max<std::size_t>(1, period / 8);
  std::vector<float> line(period);
  for (std::size_t i = 0; i < period; ++i) line[i] = note.velocity * 0.5f * (burst[i] - burst[(i + pickOffset) % period]);

  const std::size_t start = std::size_t(note.start * kDemoSampleRate);
  const std::size_t held = std::size_t(note.length * kDemoSampleRate);
  const std::size_t release = std::size_t(0.08 * kDemoSampleRate);
  const std::size_t end = std::min(out.size(), start + held + release);
  const float sustainLoss = 0.9992f - 0.000004f * float(note.midi - 45);
  std::size_t pos = 0;
  float previous = 0.0f;
  for (std::size_t i = start; i < end; ++i) {
    const std::size_t nextPos = pos + 1 == period ? 0 : pos + 1;
    const float loss = i - start < held ? sustainLoss : 0.95f;
    const float value = line[pos];
    line[pos] = loss * (0.7f * value + 0.3f * line[nextPos]);
    pos = nextPos;
    const float picked = value - 0.55f * previous;
    previous = value;
    const std::size_t left = end - i;
    const float fade = left < 64 ? float(left) / 64.0f : 1.0f;
    out[i] += picked * fade;
  }
}

std::vector<Note> line() {
  // 100 beats per minute, in A minor.
  const double eighth = 0.3;
  std::vector<Note> notes;
  double t = 0.0;
  // Two bars of picked arpeggios, each string left ringing to the bar's end.
  const std::initializer_list<int> bars[] = {{45, 52, 57, 60, 64, 60, 57, 52}, {53, 57, 60, 64, 65, 64, 60, 57}};
  for (const auto& bar : bars) {
    const double barEnd = t + 8 * eighth;
    int step = 0;
    for (int midi : bar) {
      const float velocity = step % 4 == 0 ? 0.9f : 0.55f + 0.05f * float(step % 3);
      notes.push_back({t, midi, barEnd - t, velocity});
      t += eighth;
      ++step;
    }
  }
  // A melody on the top strings, each note damped as the next is picked.
  for (int midi : {69, 72, 74, 76, 74, 72}) {
    notes.push_back({t, midi, eighth * 0.95, 0.8f});
    t += eighth;
  }
  // An A minor chord rolled upwards and left to ring.
  float velocity = 0.85f;
  for (int midi : {45, 52, 57, 60, 64, 69}) {
    notes.push_back({t, midi, 1.6, velocity});
    t += 0.02;
    velocity *= 0.96f;
  }
  return notes;
}

}  // namespace

std::vector<float> demoPluck() {
  const std::vector<Note> notes = line();
  double end = 0.0;
  for (const Note& n : notes) end = std::max(end, n.start + n.length);
  std::vector<float> out(std::size_t((end + 0.2) * kDemoSampleRate), 0.0f);
  uint32_t seed = 0x51c7u;
  for (const Note& n : notes) pluck(n, seed++, out);

  float peak = 0.0f;
  for (float s : out) peak = std::max(peak, std::fabs(s));
  if (peak > 0.0f) {
    const float scale = 0.25118864f / peak;  // -12 dBFS
    for (float& s : out) s *= scale;
  }
  return out;
}

}  // namespace render
