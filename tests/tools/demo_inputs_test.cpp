// The built-in inputs of tonmark-render: each is the same on every call, at
// the level and of the length it claims, the two differ as they should (in
// level and in brightness), and --demo chooses them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tools/render/demo_inputs.h"
#include "tools/render/demo_riff.h"
#include "tests/tools/render_fixture.h"

namespace {

double peakDb(const std::vector<float>& x) {
  float peak = 0;
  for (float s : x) peak = std::max(peak, std::fabs(s));
  return 20.0 * std::log10(double(peak));
}

double rms(const std::vector<float>& x) {
  double sum = 0;
  for (float s : x) sum += double(s) * s;
  return std::sqrt(sum / double(x.size()));
}

// The frequency of the sine whose sample-to-sample differences have the same
// RMS relative to the signal's own: a rough measure of where the energy lies.
double brightnessHz(const std::vector<float>& x) {
  double sum = 0;
  for (std::size_t i = 1; i < x.size(); ++i) sum += (double(x[i]) - x[i - 1]) * (double(x[i]) - x[i - 1]);
  const double ratio = std::sqrt(sum / double(x.size() - 1)) / rms(x);
  return render::kDemoSampleRate / kPi * std::asin(ratio / 2);
}

struct Expected {
  const char* name;
  double peakDb;
  double minSeconds, maxSeconds;
};

TEST(DemoInputs, EachIsDeterministicAtItsLevelAndLength) {
  const Expected cases[] = {{"riff", -6.02, 6.5, 8.5}, {"pluck", -12.0, 7.5, 9.5}};
  ASSERT_EQ(render::demoInputs().size(), std::size(cases));
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    const render::DemoInput* input = render::findDemoInput(c.name);
    ASSERT_NE(input, nullptr);
    const std::vector<float> x = input->samples();
    EXPECT_EQ(x, input->samples());
    EXPECT_NEAR(peakDb(x), c.peakDb, 0.01);
    const double seconds = double(x.size()) / render::kDemoSampleRate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    EXPECT_TRUE(std::all_of(x.begin(), x.end(), [](float s) { return std::isfinite(s); }));
    // It ends in silence rather than being cut off mid-note.
    EXPECT_LT(std::fabs(x.back()), 1e-4f);
  }
  EXPECT_EQ(render::findDemoInput("Riff"), nullptr);
  EXPECT_EQ(render::findDemoInput(""), nullptr);
}

// The second input exists to show the programs on material unlike the riff:
// clearly quieter and clearly brighter.
TEST(DemoInputs, ThePluckIsQuieterAndBrighterThanTheRiff) {
  const std::vector<float> riff = render::findDemoInput("riff")->samples();
  const std::vector<float> pluck = render::findDemoInput("pluck")->samples();
  EXPECT_LT(20.0 * std::log10(rms(pluck) / rms(riff)), -8.0);
  EXPECT_GT(brightnessHz(pluck), 1.5 * brightnessHz(riff))
      << "pluck " << brightnessHz(pluck) << " Hz, riff " << brightnessHz(riff) << " Hz";
}

// The render fixture under a name of this file's own (the fixture's class is
// a different one in each test file).
class DemoRenderTest : public RenderTest {};

TEST_F(DemoRenderTest, DemoChoosesTheBuiltInInput) {
  struct Case {
    std::vector<std::string> args;
    const char* name;
    std::string output;  // the default output's name
  };
  const Case cases[] = {
      {{}, "riff", "demo.wav"},
      {{"--demo", "riff"}, "riff", "demo.wav"},
      {{"--demo=pluck"}, "pluck", "demo-pluck.wav"},
  };
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output + " " + c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--plugin", kTonmark});
    const RunResult run = render(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("demo ") + c.name + " -> " + c.output), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(std::string("1 channel of the demo ") + c.name + " into 2 inputs"), std::string::npos)
        << run.out;
    const render::AudioBuffer out = read(path(c.output));
    EXPECT_EQ(out.sampleRate, render::kDemoSampleRate);
    EXPECT_EQ(out.frames(), render::findDemoInput(c.name)->samples().size());
    fs::remove(path(c.output));
  }
  fs::current_path(before);

  const std::string input = writeSignal("in.wav", 44100, 100);
  struct Wrong {
    std::vector<std::string> args;
    std::string message;
  };
  const Wrong wrong[] = {
      {{"--demo", "loud"}, "--demo takes riff, pluck, not 'loud'"},
      {{"--demo"}, "--demo needs a value"},
      {{input, "--demo", "pluck"}, "--demo plays a built-in input; it takes no input file ('" + input + "')"},
  };
  for (const Wrong& w : wrong) {
    SCOPED_TRACE(w.message);
    std::vector<std::string> args = w.args;
    args.insert(args.end(), {"-o", path("out.wav"), "--plugin", kTonmark});
    if (w.message.find("needs a value") != std::string::npos) args = {"--plugin", kTonmark, "--demo"};
    const RunResult run = render(args);
    EXPECT_EQ(run.status, render::kExitUsage);
    EXPECT_NE(run.err.find(w.message), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(path("out.wav")));
  }

  const RunResult help = render({"--help"});
  for (const render::DemoInput& d : render::demoInputs()) {
    EXPECT_NE(help.out.find(std::string("  ") + d.name + " "), std::string::npos) << d.name << "\n" << help.out;
  }
}

// --all-programs ends its table with the spread of the programs' RMS levels
// and their highest peak, as measured in the files it wrote.
TEST_F(DemoRenderTest, AllProgramsReportsTheSpreadOfTheLevels) {
  const std::string input = writeSignal("in.wav", 44100, 6000);
  const RunResult run = render({input, "--all-programs", path("out"), "--plugin", kTonmark});
  ASSERT_EQ(run.status, 0) << run.err;
  double quietest = std::numeric_limits<double>::max(), loudest = 0, highest = 0;
  std::string quietName, loudName, highName;
  for (const auto& e : fs::directory_iterator(dir_ / "out")) {
    const render::AudioBuffer a = read(e.path().string());
    const double level = rms(a.samples);
    const std::string file = e.path().filename().string();
    const std::string program = file.substr(0, 2);
    if (level < quietest) quietest = level, quietName = program;
    if (level > loudest) loudest = level, loudName = program;
    const double peak = peakDb(a.samples);
    if (peak > highest || highName.empty()) highest = peak, highName = program;
  }
  char spread[160], peak[96];
  std::snprintf(spread, sizeof spread, "  spread    %.1f dB RMS, from %s \"", 20.0 * std::log10(loudest / quietest),
                quietName.c_str());
  std::snprintf(peak, sizeof peak, "  peak      at most %.1f dBFS (%s \"", highest, highName.c_str());
  EXPECT_NE(run.out.find(spread), std::string::npos) << spread << "\n" << run.out;
  EXPECT_NE(run.out.find(std::string(" dBFS) to ") + loudName + " \""), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(peak), std::string::npos) << peak << "\n" << run.out;
}

}  // namespace
