#pragma once
// The second built-in input: a clean line picked on a bridge pickup and
// recorded straight into the desk (a DI track). Arpeggiated chords, a short
// melody high on the neck and a chord left to ring: quieter than the riff
// (peaks at -12 dBFS, the headroom a DI track is usually recorded with) and
// brighter, with nothing below the open A string. Synthesised on the spot like the riff, the
// same on every machine and build.

#include <vector>

namespace render {

// The line as mono samples at kDemoSampleRate, peaking at -12 dBFS.
std::vector<float> demoPluck();

}  // namespace render
