#pragma once
// The built-in demo: a plucked-string guitar riff of single notes and
// chords, synthesised on the spot so the renderer needs no audio file. The
// result is the same on every machine and build: the string model uses
// plain arithmetic and an integer-seeded noise generator.

#include <vector>

namespace render {

constexpr int kDemoSampleRate = 44100;

// The riff as mono samples at kDemoSampleRate, peaking at -6 dBFS.
std::vector<float> demoRiff();

}  // namespace render
