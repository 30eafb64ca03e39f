// tonmark-probe on the built plug-in, in-process: what a host reads from the
// effect's record, and the tool's errors.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "tests/support/tool_run.h"
#include "tools/probe/probe_app.h"

namespace {

// Runs the tool's entry function inside the test and keeps its two output streams apart, unlike
// the exit status test.
testtool::ToolRun probe(const std::vector<std::string>& args) { return testtool::run(probe::runProbe, args); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Probe, ReportsTheBuiltPluginsRecordParametersAndPrograms) {
  const testtool::ToolRun r = probe({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // No argument was given, so the tool must find the built library itself. The suffix differs by
  // platform and is asked for, not written out.
  const std::string path = std::string(TONMARK_PLUGIN_DIR "/Tonmark") + platform::libraryFileSuffix();
  // The elements of a braced list in a range-for must have one type, hence the std::string around
  // the plain literals. Flags 57 is 32 + 16 + 8 + 1, one bit for each of the four words in
  // brackets.
  for (const std::string& line : {
           "Plug-in      " + path + "\n",
           std::string("Effect       Velkora Tonmark\n"),
           std::string("Vendor       Velkora, version 1000\n"),
           std::string("Unique ID    0x61376636 'a7f6'\n"),
           std::string("Inputs       2, outputs 2\n"),
           std::string("Flags        57 (has editor, can mono, can process replacing, programs are chunks)\n"),
           std::string("Programs     16, parameters 11\n"),
           std::string("   0  Comp.Thresold    0.7000  -10.8\n"),
           std::string("  15  Ambient Clean\n"),
       }) {
    EXPECT_TRUE(contains(r.out, line)) << "missing: " << line << "in:\n" << r.out;
  }
  // The test block comes through the effect, not as silence.
  const std::size_t at = r.out.find("Test block   4410 frames of 110 Hz at -6 dBFS, output peak ");
  // Has to stop the test here: npos plus an offset wraps round to a small number, and the peak
  // would be read from some other line.
  ASSERT_NE(at, std::string::npos) << r.out;
  // The limit is -40 dBFS, far below the test tone. It tells sound from silence and leaves the
  // effect's exact level open.
  EXPECT_GT(std::stod(r.out.substr(at + 60)), 0.01);
}

TEST(Probe, CommandLineAndLoadErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // the start of standard output
    const char* err;  // the start of standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: tonmark-probe [PLUGIN_LIBRARY]\n", ""},
      {{"-x"}, 2, "", "tonmark-probe: unknown option '-x'\nusage: tonmark-probe [PLUGIN_LIBRARY]\n"},
      {{"a.so", "b.so"}, 2, "", "tonmark-probe: one PLUGIN_LIBRARY, not 2 arguments\nusage: tonmark-probe"},
      {{"no-such-plugin.so"}, 1, "",
       "tonmark-probe: cannot open the plug-in 'no-such-plugin.so': No such file or directory\n"},
      {{TONMARK_PLUGIN_DIR "/skin/skin.xml"}, 1, "", "tonmark-probe: cannot load " TONMARK_PLUGIN_DIR "/skin/skin.xml: "},
  };
  for (const Case& c : cases) {
    // Each row needs at least one argument for this.
    SCOPED_TRACE(c.args[0]);
    const testtool::ToolRun r = probe(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out);
    // Compares only as much as the row gives. The skin.xml row ends at the colon because the
    // system's loader words the reason after it.
    EXPECT_EQ(r.err.substr(0, std::string(c.err).size()), c.err);
  }
}

}  // namespace
