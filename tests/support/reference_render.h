#pragma once
// The reference every other format is compared with: a signal rendered
// through the built VST 2 module, loaded and driven as a host does, and the
// test signals the format tests share.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace reftest {

// A stereo signal, one vector per channel.
struct Stereo {
  std::vector<float> left;
  std::vector<float> right;
  size_t frames() const { return left.size(); }
};

// A guitar-like test signal: decaying plucked partials at a few pitches,
// some silence, and a loud burst, different in the two channels. The same
// for the same arguments on every build.
Stereo testSignal(size_t frames, double sampleRate);

// A parameter change at a frame of the render (frame 0: before the first
// sample).
struct ParameterChange {
  size_t frame;
  int32_t index;
  float value;
};

struct RenderSettings {
  double sampleRate = 44100.0;
  int32_t blockSize = 512;
  int32_t program = 0;                        // chosen before the effect is switched on
  std::vector<std::pair<int32_t, float>> set; // then these values, in order
  std::vector<ParameterChange> changes;       // while it plays, sorted by frame
};

// Renders input through the VST 2 module in pluginFolder (default: the
// build's plug-in folder): main, effOpen, program, values, sample rate,
// block size, resume, then processReplacing in blocks of blockSize, cut at
// every change's frame, each change made with setParameter between blocks.
// Empty, with error set, when the module cannot be loaded.
Stereo renderThroughVst2(const Stereo& input, const RenderSettings& settings, std::string* error = nullptr,
                         const std::string& pluginFolder = {});

// The index of the first frame where a and b differ in either channel (bit
// for bit), or -1 when they are equal; a difference in length counts at the
// shorter length.
int64_t firstDifference(const Stereo& a, const Stereo& b);

}  // namespace reftest
