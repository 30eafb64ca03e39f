#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/bank/bank_tool.h"
#include "tools/bank/program_text.h"
#include "tests/support/scratch.h"
#include "tests/support/file_text.h"
#include "tests/support/tool_run.h"

namespace {

using testfiles::readFile;
using testfiles::writeFile;
using testtool::ToolRun;

ToolRun run(const std::vector<std::string>& args) { return testtool::run(bank::runBankTool, args); }

std::string temp(const std::string& name) { return testscratch::file("bank_tool", "_" + name); }

const std::string kFactory = TONMARK_RESOURCES_DIR "/presets/factory.txt";

TEST(BankTool, ConvertsBackAndForthThroughEveryForm) {
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(readFile(kFactory), programs, error));
  const std::string expected = bank::formatPrograms(programs);

  ASSERT_EQ(run({kFactory, temp("list.fxb")}).status, 0);
  ASSERT_EQ(run({temp("list.fxb"), temp("list.txt")}).status, 0);
  ASSERT_EQ(run({"--chunk", temp("list.txt"), temp("chunk.FXB")}).status, 0);
  const ToolRun back = run({temp("chunk.FXB"), "-"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, expected);
  EXPECT_EQ(readFile(temp("list.txt")), expected);

  // One program, both program forms.
  const std::size_t second = expected.find("\n[", 1);
  writeFile(temp("one.txt"), expected.substr(0, second));
  for (const char* flag : {"", "--chunk"}) {
    std::vector<std::string> args{temp("one.txt"), temp("one.fxp")};
    if (*flag != '\0') args.insert(args.begin(), flag);
    ASSERT_EQ(run(args).status, 0) << flag;
    const ToolRun one = run({temp("one.fxp"), "-"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out, expected.substr(0, second)) << flag;
  }
  for (const char* name : {"list.fxb", "list.txt", "chunk.FXB", "one.txt", "one.fxp"}) {
    std::remove(temp(name).c_str());
  }
}

TEST(BankTool, HelpGoesToStandardOutputAndSucceeds) {
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun r = run({flag});
    EXPECT_EQ(r.status, 0) << flag;
    EXPECT_NE(r.out.find("usage: tonmark-bank"), std::string::npos) << flag;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
}

TEST(BankTool, ReportsWrongCommandLinesAndBadInput) {
  writeFile(temp("bad.txt"), "[A]\nTone = 10.05\n");
  writeFile(temp("foreign.fxb"), std::string("CcnK\0\0\0\0FBCh\0\0\0\x01xxxx", 20));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{}, 2, "usage:"},
      {{kFactory}, 2, "usage:"},
      {{kFactory, "out.wav"}, 2, "usage:"},
      {{"-", temp("x.fxb")}, 2, "usage:"},
      {{"--bank", kFactory, temp("x.fxb")}, 2, "usage:"},
      {{"--chunk", kFactory, "-"}, 2, "--chunk is for .fxb and .fxp output, not text"},
      {{temp("missing.txt"), temp("x.fxb")}, 1, "tonmark-bank: cannot read "},
      {{temp("bad.txt"), temp("x.fxb")}, 1, "bad.txt: line 2: Tone = 10.05 is no value the plug-in can store: the nearest is 10.0 (1)"},
      {{kFactory, temp("x.fxp")}, 1, "a program file holds one program, not 16"},
      {{temp("foreign.fxb"), "-"}, 1, "foreign.fxb: "},
      // The file is named once, with the reason the system gives.
      {{temp("missing.fxb"), "-"}, 1, "tonmark-bank: " + temp("missing.fxb") + ": cannot open the file ("},
      {{temp("missing.txt"), temp("x.fxb")}, 1, "cannot read " + temp("missing.txt") + " ("},
      {{kFactory, temp("no/such/x.txt")}, 1, "tonmark-bank: cannot write " + temp("no/such/x.txt") + " ("},
      {{kFactory, temp("no/such/x.fxb")}, 1, "tonmark-bank: " + temp("no/such/x.fxb") + ": cannot create "},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(readFile(temp("x.fxb")), "");  // nothing written on failure
  std::remove(temp("bad.txt").c_str());
  std::remove(temp("foreign.fxb").c_str());
}

}  // namespace
