// The host side against an effect nobody here wrote. A test program of its
// own: the foreign library's leaks are not ours to find, so it runs outside
// the sanitizer build's leak checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/tools/render_fixture.h"

namespace {

// Debian's delay compensator at zero delay passes the signal with its
// output gain, whose dB value the effect itself displays.
TEST_F(RenderTest, ForeignPluginAppliesItsDisplayedGain) {
#ifdef _WIN32
  GTEST_SKIP() << "Debian's VST effects are Linux libraries: the Windows build cannot load them";
#endif
  const std::string plugin = "/usr/lib/vst/lsp-plugins/comp-delay-mono.so";
  if (!fs::exists(plugin)) {
    GTEST_SKIP() << plugin << " is missing: install Debian's lsp-plugins-vst (scripts/install-deps.sh)";
  }
  const RunResult list = render({"--list", "--plugin", plugin, "--set", "g_out=0.45"});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::size_t line = list.out.find(" g_out ");
  ASSERT_NE(line, std::string::npos) << list.out;
  std::istringstream fields(list.out.substr(line));
  std::string name, value, display;
  fields >> name >> value >> display;
  const double gainDb = std::stod(display);
  EXPECT_LT(gainDb, -1.0);

  const std::string input = writeSignal("in.wav", 48000, 24000);
  const RunResult run = render({input, "-o", path("out.wav"), "--plugin", plugin, "--set", "g_out=0.45"});
  ASSERT_EQ(run.status, 0) << run.err;
  const render::AudioBuffer in = read(input), out = read(path("out.wav"));
  ASSERT_EQ(out.channels, 1);
  ASSERT_EQ(out.frames(), in.frames());
  double sumIn = 0, sumOut = 0;
  for (std::size_t i = 0; i < in.samples.size(); ++i) {
    sumIn += double(in.samples[i]) * in.samples[i];
    sumOut += double(out.samples[i]) * out.samples[i];
  }
  EXPECT_NEAR(10 * std::log10(sumOut / sumIn), gainDb, 0.1);
}

// The stereo delay compensator at its defaults (no delay, 0 dB) passes each
// channel through on its own: the host keeps the file's channels apart and
// in order, in and out.
TEST_F(RenderTest, ForeignStereoPluginKeepsTheChannelsApart) {
#ifdef _WIN32
  GTEST_SKIP() << "Debian's VST effects are Linux libraries: the Windows build cannot load them";
#endif
  const std::string plugin = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";
  if (!fs::exists(plugin)) {
    GTEST_SKIP() << plugin << " is missing: install Debian's lsp-plugins-vst (scripts/install-deps.sh)";
  }
  render::AudioBuffer in;
  in.sampleRate = 44100;
  in.channels = 2;
  for (int i = 0; i < 5000; ++i) {
    in.samples.push_back(float(0.5 * std::sin(2 * kPi * 440 * i / 44100.0)));  // left
    in.samples.push_back(i % 1000 == 0 ? -0.25f : 0.0f);                       // right: sparse clicks
  }
  std::string error;
  ASSERT_TRUE(render::writeAudioFile(path("in.wav"), in, 0, error)) << error;
  const RunResult run = render({path("in.wav"), "-o", path("out.wav"), "--plugin", plugin, "--block", "300"});
  ASSERT_EQ(run.status, 0) << run.err;
  const render::AudioBuffer out = read(path("out.wav"));
  ASSERT_EQ(out.channels, 2);
  ASSERT_EQ(out.samples.size(), in.samples.size());
  double worst = 0;
  for (std::size_t i = 0; i < in.samples.size(); ++i) worst = std::max(worst, double(std::fabs(out.samples[i] - in.samples[i])));
  EXPECT_LT(worst, 1e-4);
}

}  // namespace
