// Compares a render of the shared test signal made by a host (Ardour's
// export, 32-bit float WAV at 48 kHz, program 0, nothing changed) with the
// VST 2 module's render of the same signal, sample for sample from a frame
// on (the host's own start, before its glides settle, may differ).
//   vst3_ardour_compare FILE.wav FROM_FRAME [--dry | --after-silence N [CYCLE]]
// --dry compares with the test signal itself (the host's path without the
// plug-in); --after-silence N renders N frames of silence through the VST 2
// module first, as the host ran the plug-in before the signal started (the
// effect's state after silence is not its state when just switched on).
// With CYCLE, the host may have run the plug-in a few of its cycles fewer
// than N: N, N - CYCLE, ... down to N - 8 CYCLE are tried, and the first that
// matches is named.
// Exit status 0 when equal from there, 1 when not (or unreadable).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/reference_render.h"

namespace {

uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool readFloatWav(const std::string& path, reftest::Stereo& out, uint32_t& rate, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  bool fmtOk = false;
  for (size_t i = 12; i + 8 <= d.size();) {
    const uint32_t n = le32(&d[i + 4]);
    if (i + 8 + n > d.size()) break;
    if (std::memcmp(&d[i], "fmt ", 4) == 0 && n >= 16) {
      fmtOk = le16(&d[i + 8]) == 3 && le16(&d[i + 10]) == 2 && le16(&d[i + 22]) == 32;
      rate = le32(&d[i + 12]);
    } else if (std::memcmp(&d[i], "data", 4) == 0) {
      if (!fmtOk) {
        error = "not 32-bit float stereo";
        return false;
      }
      const size_t frames = n / 8;
      out.left.resize(frames);
      out.right.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        std::memcpy(&out.left[f], &d[i + 8 + f * 8], 4);
        std::memcpy(&out.right[f], &d[i + 12 + f * 8], 4);
      }
      return true;
    }
    i += 8 + n + (n & 1);
  }
  error = "no data chunk";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool dry = argc == 4 && std::strcmp(argv[3], "--dry") == 0;
  const bool lead = (argc == 5 || argc == 6) && std::strcmp(argv[3], "--after-silence") == 0;
  if (argc != 3 && !dry && !lead) {
    std::fprintf(stderr, "usage: %s FILE.wav FROM_FRAME [--dry | --after-silence N [CYCLE]]\n", argv[0]);
    return 2;
  }
  reftest::Stereo host;
  uint32_t rate = 0;
  std::string error;
  if (!readFloatWav(argv[1], host, rate, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const size_t from = std::strtoul(argv[2], nullptr, 10);
  if (host.frames() <= from) {
    std::fprintf(stderr, "%s: %zu frames, none from frame %zu on\n", argv[1], host.frames(), from);
    return 1;
  }
  reftest::RenderSettings settings;
  settings.sampleRate = rate;
  const size_t most = lead ? std::strtoul(argv[4], nullptr, 10) : 0;
  const size_t cycle = argc == 6 ? std::strtoul(argv[5], nullptr, 10) : 0;
  const reftest::Stereo input = reftest::testSignal(host.frames(), rate);
  reftest::Stereo reference = input;
  for (int tries = 0; !dry && tries <= (cycle > 0 ? 8 : 0); ++tries) {
    const size_t silence = most - std::min(most, static_cast<size_t>(tries) * cycle);
    reftest::Stereo led;
    led.left.assign(silence, 0.0f);
    led.right.assign(silence, 0.0f);
    led.left.insert(led.left.end(), input.left.begin(), input.left.end());
    led.right.insert(led.right.end(), input.right.begin(), input.right.end());
    reference = reftest::renderThroughVst2(led, settings, &error);
    if (reference.frames() != led.frames()) break;
    reference.left.erase(reference.left.begin(), reference.left.begin() + static_cast<long>(silence));
    reference.right.erase(reference.right.begin(), reference.right.begin() + static_cast<long>(silence));
    if (lead) std::printf("after %zu frames of silence: ", silence);
    if (reftest::firstDifference(reference, host) == -1 || silence == 0) break;
    std::printf("differs\n");
  }
  if (reference.frames() != host.frames()) {
    std::fprintf(stderr, "VST 2 render failed: %s\n", error.c_str());
    return 1;
  }
  size_t differing = 0, first = 0, firstAny = host.frames();
  double largest = 0.0;
  for (size_t f = 0; f < host.frames(); ++f) {
    const bool same = host.left[f] == reference.left[f] && host.right[f] == reference.right[f];
    if (same) continue;
    if (firstAny == host.frames()) firstAny = f;
    if (f < from) continue;
    if (differing++ == 0) first = f;
    largest = std::max({largest, std::fabs(double(host.left[f]) - double(reference.left[f])),
                        std::fabs(double(host.right[f]) - double(reference.right[f]))});
  }
  std::printf("%zu frames at %u Hz; first difference at frame %zd\n", host.frames(), rate,
              firstAny == host.frames() ? -1 : static_cast<ssize_t>(firstAny));
  if (differing == 0) {
    std::printf("equal to the %s from frame %zu on\n", dry ? "test signal" : "VST 2 render", from);
    return 0;
  }
  std::printf("%zu frames differ from frame %zu on, the first at %zu (%.9g / %.9g against %.9g / %.9g), "
              "largest difference %.3g\n",
              differing, from, first, host.left[first], host.right[first], reference.left[first],
              reference.right[first], largest);
  return 1;
}
