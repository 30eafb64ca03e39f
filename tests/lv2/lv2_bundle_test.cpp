// The bundle as Debian's LV2 tools see it: its Turtle is valid against the
// LV2 schemas (sord_validate), and lv2ls and lv2info find the plug-in with
// its ports, presets, latency port and editor.

#include <gtest/gtest.h>

#include <iterator>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "tests/lv2/lv2_fixture.h"
#include "tests/support/vst_host.h"

namespace {

// The LV2 specification bundles of lv2-dev, with their schemas.
std::string schemaFiles() {
  static const char* kSpecs[] = {"atom",   "buf-size",  "core",        "data-access", "dynmanifest", "event",
                                 "instance-access", "log", "midi",     "morph",       "options",     "parameters",
                                 "patch",  "port-groups", "port-props", "presets",    "resize-port", "schemas",
                                 "state",  "time",       "ui",          "units",       "uri-map",     "urid",
                                 "worker"};
  std::string files;
  for (const char* spec : kSpecs) {
    const std::filesystem::path dir = std::filesystem::path("/usr/lib/lv2") / (std::string(spec) + ".lv2");
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".ttl") files += " '" + entry.path().string() + "'";
    }
  }
  return files;
}

TEST(Lv2Bundle, TheTurtleIsValidAgainstTheLv2Schemas) {
  const std::string schemas = schemaFiles();
  ASSERT_NE(schemas.find("lv2core.ttl"), std::string::npos) << "lv2-dev's schemas are not installed";
  const std::string bundle = lv2test::bundleDir();
  const lv2test::CommandResult r = lv2test::runCommand("sord_validate" + schemas + " '" + bundle + "manifest.ttl' '" +
                                                       bundle + "tonmark.ttl' '" + bundle + "presets.ttl'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Found 0 errors"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("arning"), std::string::npos) << r.output;
}

TEST(Lv2Bundle, Lv2lsFindsThePlugin) {
  const lv2test::CommandResult r = lv2test::runCommand("lv2ls");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(std::string(lv2test::kPluginUri) + "\n"), std::string::npos) << r.output;
}

class Lv2Info : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    result = new lv2test::CommandResult(lv2test::runCommand(std::string("lv2info ") + lv2test::kPluginUri));
  }
  static void TearDownTestSuite() {
    delete result;
    result = nullptr;
  }
  // The block of lines lv2info prints for one port.
  static std::string port(int index) {
    const std::string& out = result->output;
    const std::string head = "\tPort " + std::to_string(index) + ":\n";
    const size_t at = out.find(head);
    if (at == std::string::npos) return {};
    const size_t end = out.find("\tPort ", at + head.size());
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  static bool has(const std::string& text, const std::string& pattern) {
    return std::regex_search(text, std::regex(pattern));
  }
  static lv2test::CommandResult* result;
};
lv2test::CommandResult* Lv2Info::result = nullptr;

TEST_F(Lv2Info, ListsThePluginItsLatencyAndItsEditor) {
  ASSERT_EQ(result->status, 0) << result->output;
  const std::string& out = result->output;
  EXPECT_TRUE(has(out, "Name: +Velkora Tonmark\n")) << out;
  EXPECT_TRUE(has(out, "Class: +Simulator Plugin\n")) << out;
  EXPECT_TRUE(has(out, "Has latency: +yes, reported by port 15\n")) << out;
  EXPECT_TRUE(has(out, "Binary: +file://[^\n]*/Tonmark.lv2/Tonmark.so\n")) << out;
  EXPECT_TRUE(has(out, "urn:velkora:tonmark#ui\n\t+Class: +http://lv2plug.in/ns/extensions/ui#X11UI\n\t+Binary: "
                       "+file://[^\n]*/Tonmark.lv2/Tonmark_ui.so\n"))
      << out;
  EXPECT_TRUE(has(out, "Extension Data: +http://lv2plug.in/ns/ext/state#interface\n")) << out;
  EXPECT_FALSE(has(out, "Required Features")) << out;
}

TEST_F(Lv2Info, ListsTheElevenParametersWithTheVst2Names) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect vst2(library.callMain());
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE("port " + std::to_string(i));
    const std::string p = port(i);
    EXPECT_TRUE(has(p, "ControlPort")) << p;
    EXPECT_TRUE(has(p, "InputPort")) << p;
    EXPECT_TRUE(has(p, std::string("Symbol: +") + lv2test::kSymbols[i] + "\n")) << p;
    EXPECT_TRUE(has(p, "Name: +" + std::regex_replace(vst2.text(effGetParamName, i), std::regex("\\."), "\\.") + "\n"))
        << p;
    EXPECT_TRUE(has(p, "Minimum: +0\\.000000\n")) << p;
    EXPECT_TRUE(has(p, "Maximum: +1\\.000000\n")) << p;
    EXPECT_EQ(has(p, "#toggled"), i == 7) << p;
  }
  EXPECT_TRUE(has(port(7), "Scale Points:\n[^P]*0\\.0 = \"OFF\"")) << port(7);
  EXPECT_TRUE(has(port(7), "Scale Points:\n[^P]*1\\.0 = \"ON\"")) << port(7);
}

TEST_F(Lv2Info, ListsTheAudioPortsAndTheLatencyPort) {
  const char* symbols[] = {"in_l", "in_r", "out_l", "out_r"};
  for (int i = 11; i < 15; ++i) {
    const std::string p = port(i);
    EXPECT_TRUE(has(p, "AudioPort")) << p;
    EXPECT_TRUE(has(p, i < 13 ? "InputPort" : "OutputPort")) << p;
    EXPECT_TRUE(has(p, std::string("Symbol: +") + symbols[i - 11] + "\n")) << p;
  }
  const std::string latency = port(15);
  EXPECT_TRUE(has(latency, "OutputPort")) << latency;
  EXPECT_TRUE(has(latency, "Symbol: +latency\n")) << latency;
  EXPECT_TRUE(port(16).empty());
}

TEST_F(Lv2Info, ListsTheSixteenFactoryPresetsByName) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect vst2(library.callMain());
  const std::string& out = result->output;
  const size_t at = out.find("Presets:");
  ASSERT_NE(at, std::string::npos) << out;
  const std::string presets = out.substr(at, out.find("\tPort 0:") - at);
  for (int p = 0; p < 16; ++p) {
    vst2.setProgram(p);
    EXPECT_TRUE(has(presets, "\n\t +" + vst2.programName() + "\n")) << vst2.programName() << "\n" << presets;
  }
  const std::regex entry("\n\t +[^ \n]");
  EXPECT_EQ(std::distance(std::sregex_iterator(presets.begin(), presets.end(), entry), std::sregex_iterator()), 16)
      << presets;
}

}  // namespace
