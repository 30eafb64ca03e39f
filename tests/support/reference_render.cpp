/*
 * Makes a repeatable test signal, plays it through the built VST 2 module and finds the first
 * frame where two renders part. A render loads the module, takes the effect record from its main,
 * sets program and values, and only then switches the effect on. Parameter changes are made
 * between blocks, so blocks are cut at their frames. When loading or main fails, the returned
 * signal is empty.
 */
#include "tests/support/reference_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/support/vst_host.h"

#ifndef TONMARK_PLUGIN_DIR
#error "TONMARK_PLUGIN_DIR names the build's plug-in folder"
#endif

namespace reftest {

Stereo testSignal(size_t frames, double sampleRate) {
  Stereo s;
  s.left.resize(frames);
  s.right.resize(frames);
  static constexpr double kPitches[] = {82.41, 110.0, 146.83, 196.0, 329.63, 659.26};
  // Notes last 0.35 s, about 15435 frames at 44100 Hz. Counting from 0, note 6 is the first silent
  // one and note 10 the first with a burst, so a signal needs more than 3.5 s to hold both.
  const size_t note = static_cast<size_t>(sampleRate * 0.35);
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    const size_t n = i / note;
    const size_t t = i % note;
    const double f = kPitches[n % 6];
    const double time = static_cast<double>(t) / sampleRate;
    double v = 0.0;
    if (n % 7 != 6) {  // every seventh note is silence
      const double env = std::exp(-time * 6.0);
      for (int h = 1; h <= 4; ++h) v += std::sin(2.0 * 3.14159265358979 * f * h * time) * env / h;
      v *= 0.35;
    }
    noise = noise * 1664525u + 1013904223u;
    // The upper 24 bits give a value from 0 to just under 1, so the hiss stays within 0.0005 of
    // zero. Its opposite sign on the right keeps the channels different in silent notes too.
    const double hiss = (static_cast<double>(noise >> 8) / 16777216.0 - 0.5) * 1e-3;
    if (n % 11 == 10 && t < note / 4) v *= 2.5;  // a loud burst now and then
    s.left[i] = static_cast<float>(v + hiss);
    s.right[i] = static_cast<float>(0.8 * v - hiss);
  }
  return s;
}

Stereo renderThroughVst2(const Stereo& input, const RenderSettings& settings, std::string* error,
                         const std::string& pluginFolder) {
  Stereo out;
  testhost::PluginLibrary library;
  const std::string folder = pluginFolder.empty() ? std::string(TONMARK_PLUGIN_DIR) : pluginFolder;
  if (!library.load(testhost::pluginFileIn(folder))) {
    if (error != nullptr) *error = library.error();
    return out;
  }
  AEffect* record = library.callMain();
  if (record == nullptr) {
    if (error != nullptr) *error = "main gave no effect";
    return out;
  }
  {
    // Leaving this scope sends effClose, which has to run while the library is still loaded.
    testhost::Effect effect(record);
    effect.setProgram(settings.program);
    for (const auto& [index, value] : settings.set) effect.setParameter(index, value);
    effect.start(static_cast<float>(settings.sampleRate), settings.blockSize);

    const size_t frames = input.frames();
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    std::vector<float> inL(input.left), inR(input.right);
    size_t next = 0;
    size_t at = 0;
    while (at < frames || next < settings.changes.size()) {
      while (next < settings.changes.size() && settings.changes[next].frame <= at) {
        effect.setParameter(settings.changes[next].index, settings.changes[next].value);
        ++next;
      }
      // A change at the frame just past the end has been made by now; later ones are dropped.
      if (at >= frames) break;
      size_t end = std::min(frames, at + static_cast<size_t>(settings.blockSize));
      // With blocks of 512 and a change at frame 700, the blocks start at 0, 512 and 700.
      // blockSize must be positive, as zero would never advance at.
      if (next < settings.changes.size()) end = std::min(end, std::max(at + 1, settings.changes[next].frame));
      float* ins[2] = {inL.data() + at, inR.data() + at};
      float* outs[2] = {out.left.data() + at, out.right.data() + at};
      record->processReplacing(record, ins, outs, static_cast<VstInt32>(end - at));
      at = end;
    }
    effect.dispatch(effMainsChanged, 0, 0);
  }
  return out;
}

int64_t firstDifference(const Stereo& a, const Stereo& b) {
  const size_t n = std::min(a.frames(), b.frames());
  for (size_t i = 0; i < n; ++i) {
    // Comparing bytes tells 0.0 from -0.0 and lets NaNs with the same bits count as equal.
    if (std::memcmp(&a.left[i], &b.left[i], sizeof(float)) != 0 ||
        std::memcmp(&a.right[i], &b.right[i], sizeof(float)) != 0) {
      return static_cast<int64_t>(i);
    }
  }
  if (a.frames() != b.frames() || a.right.size() != b.right.size()) return static_cast<int64_t>(n);
  return -1;
}

}  // namespace reftest
