/*
 * Hands command lines to the bank tool's entry function and checks the exit status, the captured
 * standard output and error, and the files left behind. The input is mostly the factory program
 * list, which is converted to the binary forms and back, with the output of one run serving as the
 * input of a later one. Scratch files carry data between runs, so the order of the runs inside a
 * test matters. Status 0 stands for success, 1 for a failure with the files or the plug-in, and 2
 * for a wrong command line.
 */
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

// Tests ask for the same name again to find a file an earlier run wrote, so equal names must give
// equal paths.
std::string temp(const std::string& name) { return testscratch::file("bank_tool", "_" + name); }

// TONMARK_RESOURCES_DIR has to expand to a string literal, because the path is joined to it by
// literal concatenation.
const std::string kFactory = TONMARK_RESOURCES_DIR "/presets/factory.txt";

TEST(BankTool, ConvertsBackAndForthThroughEveryForm) {
  std::vector<bank::Program> programs;
  std::string error;
  ASSERT_TRUE(bank::parsePrograms(readFile(kFactory), programs, error));
  // Formatting the parsed list gives the writer's own layout. Comparing with the factory file
  // itself would also compare its comments and spacing.
  const std::string expected = bank::formatPrograms(programs);

  // The chain is factory text, list form, text, chunk form, text. A failed step stops the test,
  // since the next one would read a file that is not there. The upper-case extension of chunk.FXB
  // shows that the case of an extension does not matter.
  ASSERT_EQ(run({"--params", kFactory, temp("list.fxb")}).status, 0);
  ASSERT_EQ(run({temp("list.fxb"), temp("list.txt")}).status, 0);
  ASSERT_EQ(run({"--chunk", temp("list.txt"), temp("chunk.FXB")}).status, 0);
  const ToolRun back = run({temp("chunk.FXB"), "-"});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, expected);
  EXPECT_EQ(readFile(temp("list.txt")), expected);

  // One program, both program forms.
  const std::size_t second = expected.find("\n[", 1);
  // The cut falls just before the newline in front of the second header, so what is kept must be
  // exactly the text the tool prints for a single program.
  writeFile(temp("one.txt"), expected.substr(0, second));
  for (const char* flag : {"", "--chunk", "--params"}) {
    std::vector<std::string> args{temp("one.txt"), temp("one.fxp")};
    // The empty flag stands for a run without options. Passing it on would add an empty argument,
    // which is not the same as none.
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
  // The length is given because the literal holds zero bytes, at which a plain conversion would
  // stop after four characters. Five groups of four bytes make 20.
  writeFile(temp("foreign.fxb"), std::string("CcnK\0\0\0\0FBCh\0\0\0\x01xxxx", 20));
  struct Case {
    std::vector<std::string> args;
    int status;
    // Looked for anywhere in the error output, so a row may quote just the telling part.
    std::string message;
  };
  const Case cases[] = {
      // What was wrong, then the usage.
      {{}, 2, "tonmark-bank: no INPUT and OUTPUT given\nusage: tonmark-bank"},
      {{kFactory}, 2, "tonmark-bank: an OUTPUT is missing after '" + kFactory + "'\nusage:"},
      {{kFactory, "a.fxb", "b.fxb"}, 2, "one INPUT and one OUTPUT, not 3 files\nusage:"},
      {{kFactory, "lead.wav"}, 2, "'lead.wav': tonmark-bank writes .txt, .fxb or .fxp files, not .wav\nusage:"},
      {{"skin.bmp", "x.fxb"}, 2, "'skin.bmp': tonmark-bank reads .txt, .fxb or .fxp files, not .bmp\nusage:"},
      {{"bank", "x.fxb"}, 2, "'bank': tonmark-bank reads .txt, .fxb or .fxp files, not a file without an extension"},
      {{"-", temp("x.fxb")}, 2, "INPUT cannot be -: the programs are read from a file"},
      {{"--bank", kFactory, temp("x.fxb")}, 2, "tonmark-bank: unknown option '--bank'\nusage:"},
      {{"--program"}, 2, "--program needs a program number or name\nusage:"},
      {{"--program", "-1", kFactory, "-"}, 2, "--program takes a program number from 0 or a name, not '-1'"},
      {{"--chunk", kFactory, "-"}, 2, "--chunk is for .fxb and .fxp output, not text"},
      {{"--params", kFactory, "-"}, 2, "--params is for .fxb and .fxp output, not text"},
      {{"--params", "--chunk", kFactory, temp("x.fxb")}, 2, "--params and --chunk are the two forms"},
      // What failed with these files.
      {{temp("missing.txt"), temp("x.fxb")}, 1,
       "tonmark-bank: cannot open input '" + temp("missing.txt") + "': No such file or directory"},
      {{"--program", "16", kFactory, "-"}, 1, "--program 16: this plug-in has programs 0..15"},
      {{"--program", "metal", kFactory, temp("x.fxp")}, 1,
       "--program metal: 'metal' begins the names of 2 programs: 9 \"Metal Rhythm\", 10 \"Metal Lead\""},
      {{temp("bad.txt"), temp("x.fxb")}, 1, "bad.txt: line 2: Tone = 10.05 is no value the plug-in can store: the nearest is 10.0 (1)"},
      {{kFactory, temp("x.fxp")}, 1, "a program file holds one program, not 16 (--program picks one)"},
      {{temp("foreign.fxb"), "-"}, 1, "foreign.fxb: "},
      // The file is named once, with the reason the system gives.
      {{temp("missing.fxb"), "-"}, 1, "tonmark-bank: cannot open input '" + temp("missing.fxb") + "': No such file"},
      {{kFactory, temp("no/such/x.txt")}, 1, "tonmark-bank: cannot write " + temp("no/such/x.txt") + " ("},
      {{kFactory, temp("no/such/x.fxb")}, 1, "tonmark-bank: " + temp("no/such/x.fxb") + ": cannot create "},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Some rows name - as the output, so this also shows that no part of a text came out before
    // the failure.
    EXPECT_TRUE(r.out.empty());
  }
  // Several failing rows share x.fxb as their output, so one check after the loop covers them
  // together.
  EXPECT_EQ(readFile(temp("x.fxb")), "");  // nothing written on failure
  std::remove(temp("bad.txt").c_str());
  std::remove(temp("foreign.fxb").c_str());
}

}  // namespace

namespace {

// A bank written without options keeps the program names for the plug-in
// (the chunk form); --params writes the list form; --program takes one
// program of a bank by name.
TEST(BankTool, WritesChunksByDefaultAndOneProgramByName) {
  struct Case {
    std::vector<std::string> options;
    const char* output;
    const char* form;  // the format magic at byte 8
  };
  // "metal l" is enough to tell Metal Lead from Metal Rhythm, whatever the case. Program 10 is the
  // same one by number, here in the spelling with an equals sign.
  const Case cases[] = {
      {{}, "bank.fxb", "FBCh"},
      {{"--chunk"}, "bank.fxb", "FBCh"},
      {{"--params"}, "bank.fxb", "FxBk"},
      {{"--program", "metal l"}, "one.fxp", "FPCh"},
      {{"--params", "--program=10"}, "one.fxp", "FxCk"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {kFactory, temp(c.output)});
    const ToolRun r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(temp(c.output)).substr(8, 4), c.form) << c.output;
    const ToolRun back = run({temp(c.output), "-"});
    ASSERT_EQ(back.status, 0) << back.err;
    // Searching backwards from position 0 matches at the very start or not at all. A single
    // program must be Metal Lead, while a bank begins with Clean.
    EXPECT_EQ(back.out.rfind(std::string(c.output) == "one.fxp" ? "[Metal Lead]\n" : "[Clean]\n", 0), 0u) << back.out;
    // Rows reuse the output names, so a file left here could make a later row pass without writing
    // anything.
    std::remove(temp(c.output).c_str());
  }
}

TEST(BankTool, HelpSaysTheFormsTheWordsAndTheExitStatuses) {
  const ToolRun r = run({"--help"});
  EXPECT_NE(r.out.find("--chunk             the chunks, which are the default now"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Comp.Thresold  threshold, comp.threshold"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Exit status: 0 done; 1 failed with this plug-in or these files"), std::string::npos);
}

}  // namespace
