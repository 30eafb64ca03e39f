// The bundle as Debian's LV2 tools see it: its Turtle is valid against the
// LV2 schemas (sord_validate), and lv2ls and lv2info find the plug-in with
// its ports, presets, latency port and editor.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lv2/lv2_fixture.h"
#include "tests/support/vst_host.h"

namespace {

// The extension bundles of lv2-dev (core, atom, state, ui, ...), with their
// schemas.
std::string schemaFiles() {
  // The names are listed because /usr/lib/lv2 also holds installed plug-ins, whose Turtle has no
  // part in this check.
  static const char* kBundles[] = {"atom",   "buf-size",  "core",        "data-access", "dynmanifest", "event",
                                 "instance-access", "log", "midi",     "morph",       "options",     "parameters",
                                 "patch",  "port-groups", "port-props", "presets",    "resize-port", "schemas",
                                 "state",  "time",       "ui",          "units",       "uri-map",     "urid",
                                 "worker"};
  std::string files;
  for (const char* bundle : kBundles) {
    const std::filesystem::path dir = std::filesystem::path("/usr/lib/lv2") / (std::string(bundle) + ".lv2");
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      // Each path is added with a blank before it and in quotes, ready to follow the command's
      // name in the shell line.
      if (entry.path().extension() == ".ttl") files += " '" + entry.path().string() + "'";
    }
  }
  return files;
}

TEST(Lv2Bundle, TheTurtleIsValidAgainstTheLv2Schemas) {
  const std::string schemas = schemaFiles();
  // Missing directories are skipped without a word above, so this makes sure that at least the
  // core schema was found; without it the check would have little to check against.
  ASSERT_NE(schemas.find("lv2core.ttl"), std::string::npos) << "lv2-dev's schemas are not installed";
  const std::string bundle = lv2test::bundleDir();
  const lv2test::CommandResult r = lv2test::runCommand("sord_validate" + schemas + " '" + bundle + "manifest.ttl' '" +
                                                       bundle + "tonmark.ttl' '" + bundle + "presets.ttl'");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("Found 0 errors"), std::string::npos) << r.output;
  // Without its first letter the word matches both "Warning" and "warning", so a warning fails the
  // test even when the error count is 0.
  EXPECT_EQ(r.output.find("arning"), std::string::npos) << r.output;
}

TEST(Lv2Bundle, Lv2lsFindsThePlugin) {
  const lv2test::CommandResult r = lv2test::runCommand("lv2ls");
  ASSERT_EQ(r.status, 0) << r.output;
  // The line break after the URI keeps a longer one that begins the same way, such as the editor's
  // with "#ui", from passing for the plug-in.
  EXPECT_NE(r.output.find(std::string(lv2test::kPluginUri) + "\n"), std::string::npos) << r.output;
}

// lv2info's output as lines, each with its surrounding blanks taken off.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find_first_not_of(" \t");
    const size_t b = line.find_last_not_of(" \t");
    // A blank line is kept as an empty string and not dropped, because the end of the preset list
    // is recognised by it.
    lines.push_back(a == std::string::npos ? std::string() : line.substr(a, b - a + 1));
  }
  return lines;
}

// The value of the first "Key: value" line of lines, or "<none>".
std::string valueOf(const std::vector<std::string>& lines, const std::string& key) {
  for (const std::string& line : lines) {
    // The key has to begin the line and be followed directly by the colon, so "Name" does not
    // match a longer key that starts with it.
    if (line.rfind(key + ":", 0) != 0) continue;
    const size_t a = line.find_first_not_of(" \t", key.size() + 1);
    return a == std::string::npos ? std::string() : line.substr(a);
  }
  return "<none>";
}

bool hasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

bool endsWith(const std::string& text, const std::string& end) {
  // The length is checked first because the subtraction would wrap round for a text shorter than
  // end.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// lv2info runs once for the whole suite, and the tests only read its stored result, so they can
// run in any order.
class Lv2Info : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    result = new lv2test::CommandResult(lv2test::runCommand(std::string("lv2info ") + lv2test::kPluginUri));
  }
  static void TearDownTestSuite() {
    delete result;
    result = nullptr;
  }
  // The lines lv2info prints for one port (empty when there is none).
  static std::vector<std::string> port(int index) {
    const std::vector<std::string> all = linesOf(result->output);
    // The whole line has to match, colon included, so that port 1 is not taken for port 11 or 15.
    const std::string head = "Port " + std::to_string(index) + ":";
    auto at = std::find(all.begin(), all.end(), head);
    if (at == all.end()) return {};
    // A port's lines run up to the next line that begins with "Port ". The last port has none
    // after it, so its part goes on to the end of the output.
    auto end = std::find_if(at + 1, all.end(), [](const std::string& l) { return l.rfind("Port ", 0) == 0; });
    return std::vector<std::string>(at, end);
  }
  static std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }
  static lv2test::CommandResult* result;
};
lv2test::CommandResult* Lv2Info::result = nullptr;

TEST_F(Lv2Info, ListsThePluginItsLatencyAndItsEditor) {
  ASSERT_EQ(result->status, 0) << result->output;
  const std::vector<std::string> out = linesOf(result->output);
  // valueOf takes the first match, so this relies on the plug-in's own name being printed before
  // those of its ports.
  EXPECT_EQ(valueOf(out, "Name"), "Velkora Tonmark") << result->output;
  EXPECT_EQ(valueOf(out, "Class"), "Simulator Plugin") << result->output;
  EXPECT_EQ(valueOf(out, "Has latency"), "yes, reported by port 15") << result->output;
  EXPECT_TRUE(endsWith(valueOf(out, "Binary"), "/Tonmark.lv2/Tonmark.so")) << result->output;
  // The editor: its URI, then its class and binary.
  auto ui = std::find(out.begin(), out.end(), "urn:velkora:tonmark#ui");
  ASSERT_NE(ui, out.end()) << result->output;
  // The two lines after the URI are read by index below, so they have to exist.
  ASSERT_LT(ui + 2, out.end());
  EXPECT_EQ(ui[1], "Class:  http://lv2plug.in/ns/extensions/ui#X11UI");
  EXPECT_TRUE(ui[2].rfind("Binary: file://", 0) == 0 && endsWith(ui[2], "/Tonmark.lv2/Tonmark_ui.so")) << ui[2];
  EXPECT_EQ(valueOf(out, "Extension Data"), "http://lv2plug.in/ns/ext/state#interface") << result->output;
  EXPECT_EQ(valueOf(out, "Required Features"), "<none>") << result->output;
}

TEST_F(Lv2Info, ListsTheElevenParametersWithTheVst2Names) {
  // The VST 2 module supplies the expected names, so the test holds no copy of them. library is
  // declared before the effect and so outlives it, which keeps the module's code loaded while the
  // effect is destroyed.
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect vst2(library.callMain());
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE("port " + std::to_string(i));
    const std::vector<std::string> p = port(i);
    ASSERT_FALSE(p.empty()) << result->output;
    EXPECT_NE(joined(p).find("lv2core#ControlPort"), std::string::npos) << joined(p);
    EXPECT_NE(joined(p).find("lv2core#InputPort"), std::string::npos) << joined(p);
    EXPECT_EQ(valueOf(p, "Symbol"), lv2test::kSymbols[i]);
    EXPECT_EQ(valueOf(p, "Name"), vst2.text(effGetParamName, i));
    EXPECT_EQ(valueOf(p, "Minimum"), "0.000000");
    EXPECT_EQ(valueOf(p, "Maximum"), "1.000000");
    // Compares two truth values, so it checks both ways: port 7 must be a switch, and none of the
    // other ten may be one.
    EXPECT_EQ(valueOf(p, "Properties") == "http://lv2plug.in/ns/lv2core#toggled", i == 7) << joined(p);
  }
  EXPECT_TRUE(hasLine(port(7), "0.0 = \"OFF\"")) << joined(port(7));
  EXPECT_TRUE(hasLine(port(7), "1.0 = \"ON\"")) << joined(port(7));
}

TEST_F(Lv2Info, ListsTheAudioPortsAndTheLatencyPort) {
  const char* symbols[] = {"in_l", "in_r", "out_l", "out_r"};
  // The audio ports follow the eleven parameters: 11 and 12 are the inputs, 13 and 14 the outputs,
  // and i - 11 picks the symbol.
  for (int i = 11; i < 15; ++i) {
    const std::string p = joined(port(i));
    EXPECT_NE(p.find("lv2core#AudioPort"), std::string::npos) << p;
    EXPECT_NE(p.find(i < 13 ? "lv2core#InputPort" : "lv2core#OutputPort"), std::string::npos) << p;
    EXPECT_EQ(valueOf(port(i), "Symbol"), symbols[i - 11]) << p;
  }
  const std::string latency = joined(port(15));
  EXPECT_NE(latency.find("lv2core#OutputPort"), std::string::npos) << latency;
  EXPECT_EQ(valueOf(port(15), "Symbol"), "latency") << latency;
  // port() is empty for an index that is not listed, so the latency port, 15, is the last one.
  EXPECT_TRUE(port(16).empty());
}

TEST_F(Lv2Info, ListsTheSixteenFactoryPresetsByName) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect vst2(library.callMain());
  // The names follow "Presets:", one a line, up to the empty line.
  const std::vector<std::string> out = linesOf(result->output);
  auto at = std::find(out.begin(), out.end(), "Presets:");
  ASSERT_NE(at, out.end()) << result->output;
  std::vector<std::string> names;
  for (auto it = at + 1; it != out.end() && !it->empty(); ++it) names.push_back(*it);
  // Together with the loop below, the count rules out a missing or an additional preset; the order
  // of the names is not checked.
  EXPECT_EQ(names.size(), 16u) << result->output;
  for (int p = 0; p < 16; ++p) {
    // programName() speaks of the current program, so each one has to be selected before its name
    // is read.
    vst2.setProgram(p);
    EXPECT_TRUE(hasLine(names, vst2.programName())) << vst2.programName() << "\n" << result->output;
  }
}

}  // namespace
