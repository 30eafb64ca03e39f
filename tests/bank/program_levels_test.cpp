// The factory programs, played each built-in input of the render tool
// through the built module as a host plays it: none of them clips, and their
// RMS levels lie within a few dB of each other on the riff, which they are
// balanced on, so that switching programs never jumps in loudness. On the
// quieter DI line the clean programs follow the input's level down while the
// distorted ones saturate to much the same level as before: the spread there
// is wider, and held to what the README says of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/vst_host.h"
#include "tools/render/demo_inputs.h"
#include "tools/render/demo_riff.h"

namespace {

struct Level {
  std::string name;
  double rmsDb;
  double peak;
};

Level play(const testhost::PluginLibrary& library, int program, const std::vector<float>& signal) {
  testhost::Effect effect(library.callMain());
  EXPECT_TRUE(effect);
  constexpr int kBlock = 512;
  effect.setProgram(program);
  effect.start(static_cast<float>(render::kDemoSampleRate), kBlock);
  std::vector<float> in(kBlock), left(kBlock), right(kBlock);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  double sum = 0, peak = 0;
  for (std::size_t at = 0; at < signal.size(); at += kBlock) {
    const int n = static_cast<int>(std::min<std::size_t>(kBlock, signal.size() - at));
    std::copy(signal.begin() + static_cast<long>(at), signal.begin() + static_cast<long>(at) + n, in.begin());
    effect.record()->processReplacing(effect.record(), inputs, outputs, n);
    for (int i = 0; i < n; ++i) {
      sum += static_cast<double>(left[i]) * left[i];
      peak = std::max(peak, static_cast<double>(std::fabs(left[i])));
    }
  }
  return Level{effect.programName(), 10.0 * std::log10(sum / static_cast<double>(signal.size())), peak};
}

struct Limit {
  const char* input;
  double maxSpreadDb;
};

class FactoryProgramLevels : public ::testing::TestWithParam<Limit> {};

TEST_P(FactoryProgramLevels, StayWithinTheirSpreadAndNeverClip) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  const render::DemoInput* input = render::findDemoInput(GetParam().input);
  ASSERT_NE(input, nullptr);
  const std::vector<float> signal = input->samples();
  ASSERT_FALSE(signal.empty());

  std::vector<Level> levels;
  for (int p = 0; p < 16; ++p) levels.push_back(play(library, p, signal));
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
  EXPECT_LE(loudest->rmsDb - quietest->rmsDb, GetParam().maxSpreadDb)
      << loudest->name << " is louder than " << quietest->name << " by more than " << GetParam().maxSpreadDb
      << " dB\n"
      << table;
}

INSTANTIATE_TEST_SUITE_P(BuiltInInputs, FactoryProgramLevels,
                         ::testing::Values(Limit{"riff", 6.0}, Limit{"pluck", 16.0}),
                         [](const ::testing::TestParamInfo<Limit>& info) { return std::string(info.param.input); });

}  // namespace
