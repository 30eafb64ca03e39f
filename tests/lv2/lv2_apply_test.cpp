// lv2apply (Debian's lilv-utils), a host nobody here wrote, renders a test
// file through the bundle: for every factory preset and for values set by
// hand, the output equals the VST 2 module's render sample for sample.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <lv2/atom/atom.h>

#include "tests/lv2/lv2_fixture.h"
#include "tests/support/scratch.h"

namespace {

using lv2test::floatText;

// Renders the same second of signal twice, once by the lv2apply command on WAV files and once
// through the VST 2 module, and compares the samples. Each case names a program and values laid
// over it: presetValues reads the program's part from the bundle through lilv, and the test turns
// both parts into -c options, while the reference gets the program number and the same values.
// This table gives the port symbol for a parameter index, so its order must be that of the VST 2
// parameters.
constexpr const char* kSymbols[lv2test::kNumParameters] = {
    "comp_threshold", "comp_ratio", "comp_gain", "comp_attack", "comp_release", "presence",
    "tone",           "distort",    "boost",     "size",        "color"};

// The port values of a preset, as lilv reads them from the bundle.
std::vector<std::pair<std::string, float>> presetValues(const std::string& presetUri) {
  lv2test::World world;
  lv2test::UridMap map;
  LilvNode* node = world.uri(presetUri.c_str());
  // The preset's own data has to be loaded into the world before a state can be made from it.
  lilv_world_load_resource(world.world(), node);
  LilvState* state = lilv_state_new_from_world(world.world(), map.mapFeature(), node);
  lilv_node_free(node);
  std::vector<std::pair<std::string, float>> values;
  // An empty list fails the caller's size check, so an unknown preset is reported there.
  if (state == nullptr) return values;
  struct Sink {
    std::vector<std::pair<std::string, float>>* values;
    LV2_URID floatType;
  } sink{&values, map.map(LV2_ATOM__Float)};
  // lilv takes a plain C function here, so the lambda captures nothing and gets the vector and the
  // float type through the user pointer.
  lilv_state_emit_port_values(
      state,
      [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
        auto* s = static_cast<Sink*>(user);
        // A value of another type is left out and not reinterpreted; the list then comes out short
        // and the caller's count shows it.
        if (type == s->floatType && size == sizeof(float)) {
          s->values->emplace_back(symbol, *static_cast<const float*>(value));
        }
      },
      &sink);
  lilv_state_free(state);
  return values;
}

struct ApplyCase {
  // Becomes part of the test's name, so it has to be unique and made of letters and digits.
  std::string name;
  int32_t program;                            // the reference's program
  std::vector<std::pair<int32_t, float>> set; // then these values
  int sampleRate;
};

std::vector<ApplyCase> cases() {
  std::vector<ApplyCase> all;
  for (int32_t p = 0; p < 16; ++p) all.push_back({"Preset" + std::to_string(p), p, {}, 44100});
  all.push_back({"DistortionOnWithBoost", 0, {{7, 1.0f}, {8, 0.6f}, {0, 0.2f}}, 44100});
  all.push_back({"DistortJustOnAtHalf", 2, {{7, 0.5f}, {8, 0.35f}}, 44100});
  all.push_back({"EveryValueAtTheEnds", 0, {{0, 0.0f}, {1, 1.0f}, {2, 1.0f}, {3, 0.0f}, {4, 1.0f}, {5, 0.0f},
                                            {6, 1.0f}, {7, 0.0f}, {8, 1.0f}, {9, 0.0f}, {10, 1.0f}},
                 44100});
  all.push_back({"SmallRoomAt48k", 9, {{9, 0.1f}, {10, 0.9f}, {3, 0.004f}}, 48000});
  return all;
}

// googletest finds this by the argument's type and prints the name instead of the struct's bytes.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class Lv2Apply : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(Lv2Apply, RendersWhatTheVst2ModuleRenders) {
  const ApplyCase& c = GetParam();
  const reftest::Stereo input = reftest::testSignal(static_cast<size_t>(c.sampleRate), c.sampleRate);
  const std::string in = testscratch::file("lv2apply", "_in.wav");
  const std::string out = testscratch::file("lv2apply", "_out.wav");
  ASSERT_TRUE(lv2test::writeWav(in, input, c.sampleRate));
  // A file left from an earlier run could otherwise be read as this run's output.
  std::remove(out.c_str());

  // The program's values as the preset carries them, then the hand-set ones.
  std::string controls;
  const auto preset = presetValues("urn:velkora:tonmark:preset:" + std::to_string(c.program));
  ASSERT_EQ(preset.size(), lv2test::kNumParameters) << "preset " << c.program << " through lilv";
  for (const auto& [symbol, value] : preset) controls += " -c " + symbol + " " + floatText(value);
  // A symbol may now stand twice, as comp_threshold does in DistortionOnWithBoost; the hand-set
  // value comes last because it has to win over the preset's.
  for (const auto& [index, value] : c.set) controls += " -c " + std::string(kSymbols[index]) + " " + floatText(value);
  const lv2test::CommandResult r =
      lv2test::runCommand("lv2apply -i '" + in + "' -o '" + out + "'" + controls + " " + lv2test::kPluginUri);
  ASSERT_EQ(r.status, 0) << r.output;
  const reftest::Stereo rendered = lv2test::readWav(out);
  ASSERT_EQ(rendered.frames(), input.frames()) << r.output;

  reftest::RenderSettings settings;
  settings.sampleRate = c.sampleRate;
  settings.program = c.program;
  settings.set = c.set;
  std::string error;
  const reftest::Stereo reference = reftest::renderThroughVst2(input, settings, &error);
  ASSERT_EQ(reference.frames(), input.frames()) << error;
  // -1 means that no sample differs; otherwise the frame shows where the two renders part.
  const int64_t at = reftest::firstDifference(rendered, reference);
  EXPECT_EQ(at, -1) << "first difference at frame " << at;
  std::remove(in.c_str());
  std::remove(out.c_str());
}

INSTANTIATE_TEST_SUITE_P(Settings, Lv2Apply, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<ApplyCase>& info) { return info.param.name; });

}  // namespace
