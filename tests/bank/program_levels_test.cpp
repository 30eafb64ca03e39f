// The factory programs, played the demo riff through the built module as a
// host plays it: their RMS levels lie within 6 dB of each other, so that
// switching programs never jumps in loudness, and none of them clips.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/vst_host.h"
#include "tools/render/demo_riff.h"

namespace {

struct Level {
  std::string name;
  double rmsDb;
  double peak;
};

Level play(const testhost::PluginLibrary& library, int program, const std::vector<float>& riff) {
  testhost::Effect effect(library.callMain());
  EXPECT_TRUE(effect);
  constexpr int kBlock = 512;
  effect.setProgram(program);
  effect.start(static_cast<float>(render::kDemoSampleRate), kBlock);
  std::vector<float> in(kBlock), left(kBlock), right(kBlock);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  double sum = 0, peak = 0;
  for (std::size_t at = 0; at < riff.size(); at += kBlock) {
    const int n = static_cast<int>(std::min<std::size_t>(kBlock, riff.size() - at));
    std::copy(riff.begin() + static_cast<long>(at), riff.begin() + static_cast<long>(at) + n, in.begin());
    effect.record()->processReplacing(effect.record(), inputs, outputs, n);
    for (int i = 0; i < n; ++i) {
      sum += static_cast<double>(left[i]) * left[i];
      peak = std::max(peak, static_cast<double>(std::fabs(left[i])));
    }
  }
  return Level{effect.programName(), 10.0 * std::log10(sum / static_cast<double>(riff.size())), peak};
}

TEST(FactoryPrograms, LevelsOnTheDemoRiffStayWithinSixDecibelsAndNeverClip) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  const std::vector<float> riff = render::demoRiff();
  ASSERT_FALSE(riff.empty());

  std::vector<Level> levels;
  for (int p = 0; p < 16; ++p) levels.push_back(play(library, p, riff));
  const auto [quietest, loudest] = std::minmax_element(
      levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.rmsDb < b.rmsDb; });

  std::string table;
  for (const Level& l : levels) {
    char row[96];
    std::snprintf(row, sizeof row, "%-20s RMS %6.1f dBFS  peak %6.1f dBFS\n", l.name.c_str(), l.rmsDb,
                  20.0 * std::log10(l.peak));
    table += row;
    EXPECT_LT(l.peak, 1.0) << l.name << " clips";
    EXPECT_FALSE(l.name.empty()) << "the default bank did not load";
  }
  EXPECT_LE(loudest->rmsDb - quietest->rmsDb, 6.0)
      << loudest->name << " is louder than " << quietest->name << " by more than 6 dB\n"
      << table;
}

}  // namespace
