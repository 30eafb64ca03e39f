// Every command-line program under one rule for its exit status (0 done,
// 1 failed with this plug-in or these files, 2 a command line that can
// never work), from one table run against the built programs as a user
// runs them. A status 2 also shows the usage after what was wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/file_text.h"
#include "tests/support/scratch.h"

// POSIX leaves it to the program to declare this. It is handed to posix_spawn, so a tool sees the
// variables the test sets with setenv.
extern char** environ;

namespace {

// The status stays -1 unless the program started and exited by itself. A failed start or a death
// by signal therefore matches none of the statuses 0, 1 and 2 in the table.
struct ProgramRun {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Starts the program without a shell, so an argument such as "metal lead" arrives as one word with
// its space. Output goes to a file instead of a pipe, so a long usage text cannot fill a pipe and
// block the tool while the test waits for it.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile) {
  // The pointers borrow the text of program and args, which must stay unchanged until the spawn.
  // The casts are there because posix_spawn takes char* and not const char*, and the list has to
  // end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A tool that reads standard input meets the end of the file at once instead of waiting on the
  // terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added, so descriptor 1 must already be the file when 2
  // is made a copy of it. The copy shares one file position, so errors and normal output follow
  // each other instead of overwriting.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after waitpid, when the program has ended and its text is complete.
  run.output = testfiles::readFile(outputFile);
  return run;
}

TEST(ToolExitStatus, OneRuleForEveryTool) {
  const std::string scratch = testscratch::file("exit");
  const std::string out = scratch + "_out.wav";
  const std::string png = scratch + "_out.png";
  const std::string missing = scratch + "_missing";
  const std::string factory = TONMARK_RESOURCES_DIR "/presets/factory.txt";
  const std::string skin = TONMARK_PLUGIN_DIR "/skin";
  // The program of its own: the built data, settings of this test's own and
  // no JACK server (every row ends before it would start one).
  setenv("TONMARK_DATA_DIR", TONMARK_PLUGIN_DIR, 1);
  // The settings have to be in place before the first row runs, since each spawn passes on the
  // environment as it is then. The final 1 replaces a value the user may already have set.
  setenv("TONMARK_SETTINGS_FILE", (scratch + "_settings").c_str(), 1);
  setenv("JACK_DEFAULT_SERVER", "tonmark-exit-status-none", 1);

  // One command line and what it must give. The words are looked for as plain substrings in any
  // order; a row without words checks the status alone.
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> words;  // each must be in the output
  };
  // The rows pair near neighbours to pin the line between 2 and 1. Program -1 is no program number
  // for any plug-in, so it gives 2; program 16 could exist elsewhere but this plug-in stops at 15,
  // so it gives 1.
  const Case cases[] = {
      // tonmark-render
      {TONMARK_RENDER, {"--help"}, 0, {"Exit status: 0 done; 1 failed", "threshold, comp.threshold"}},
      {TONMARK_RENDER, {"--frobnicate"}, 2, {"unknown option '--frobnicate'"}},
      {TONMARK_RENDER, {"--block"}, 2, {"--block needs a value"}},
      {TONMARK_RENDER, {"a.wav", "b.wav"}, 2, {"more than one input file"}},
      {TONMARK_RENDER, {"--program", "-1"}, 2, {"--program takes a program number from 0 or a name"}},
      {TONMARK_RENDER, {"--set", "distort=2", "-o", out}, 2, {"--set distort=2: value outside 0..1"}},
      {TONMARK_RENDER, {"--list", "--program", "metal lead", "--set", "comp.threshold=0.5"}, 0,
       {"programs (current 10)", "Comp.Thresold           0.5000"}},
      {TONMARK_RENDER, {"--program", "16", "-o", out}, 1, {"--program 16: this plug-in has programs 0..15"}},
      {TONMARK_RENDER, {"--list", "--program", "Metal"}, 1, {"'Metal' begins the names of 2 programs"}},
      {TONMARK_RENDER, {"--list", "--set", "11=1"}, 1, {"parameter index out of range; this plug-in has 0..10"}},
      {TONMARK_RENDER, {"--list", "--set", "loudness=1"}, 1, {"unknown parameter 'loudness'", "Color (color, colour)"}},
      {TONMARK_RENDER, {missing + ".wav", "-o", out}, 1,
       {"cannot open input '" + missing + ".wav': No such file or directory"}},
      {TONMARK_RENDER, {"--list", "--bank", missing + ".fxb"}, 1, {"cannot open the bank '" + missing + ".fxb'"}},
      // tonmark-bank
      {TONMARK_BANK, {"--help"}, 0, {"Exit status: 0 done; 1 failed", "--params"}},
      {TONMARK_BANK, {}, 2, {"no INPUT and OUTPUT given"}},
      {TONMARK_BANK, {"lead.txt"}, 2, {"an OUTPUT is missing after 'lead.txt'"}},
      {TONMARK_BANK, {"lead.txt", "lead.wav"}, 2, {"'lead.wav': tonmark-bank writes .txt, .fxb or .fxp files, not .wav"}},
      {TONMARK_BANK, {"skin.bmp", "lead.fxb"}, 2, {"'skin.bmp': tonmark-bank reads .txt, .fxb or .fxp files, not .bmp"}},
      {TONMARK_BANK, {"--frobnicate", "a.txt", "b.fxb"}, 2, {"unknown option '--frobnicate'"}},
      {TONMARK_BANK, {"--program", "metal lead", factory, "-"}, 0, {"[Metal Lead]"}},
      {TONMARK_BANK, {"--program", "polka", factory, "-"}, 1, {"no program is called 'polka'"}},
      {TONMARK_BANK, {missing + ".txt", "x.fxb"}, 1, {"cannot open input '" + missing + ".txt': No such file"}},
      // tonmark-probe
      {TONMARK_PROBE, {"--help"}, 0, {"Exit status: 0 done; 1 failed"}},
      {TONMARK_PROBE, {}, 0, {"Unique ID"}},
      {TONMARK_PROBE, {"-x"}, 2, {"unknown option '-x'"}},
      {TONMARK_PROBE, {"a.so", "b.so"}, 2, {"one PLUGIN_LIBRARY, not 2 arguments"}},
      {TONMARK_PROBE, {missing + ".so"}, 1, {"cannot open the plug-in '" + missing + ".so': No such file"}},
      // tonmark-skin
      {TONMARK_SKIN, {"--help"}, 0, {"Exit status: 0 done; 1 failed", "speaker.size"}},
      {TONMARK_SKIN, {}, 2, {"tonmark-skin: no command given"}},
      {TONMARK_SKIN, {"paint", skin}, 2, {"unknown command 'paint'"}},
      {TONMARK_SKIN, {"render", skin, "-o", png, "--set", "tone=loud"}, 2, {"the value must be a number from 0 to 1"}},
      {TONMARK_SKIN, {"check", missing}, 1, {}},
      {TONMARK_SKIN, {"render", skin, "-o", png, "--set", "loudness=1"}, 1, {"unknown parameter 'loudness'"}},
      {TONMARK_SKIN, {"render", skin, "-o", png, "--set", "drive=1"}, 0, {}},
      // tonmark
      {TONMARK_LIVE, {"--help"}, 0, {"Exit status: 0 done; 1 failed"}},
      {TONMARK_LIVE, {"--frobnicate"}, 2, {"unknown option --frobnicate"}},
      {TONMARK_LIVE, {"my.fxb"}, 2, {"tonmark takes no file or word of its own, not 'my.fxb'"}},
      {TONMARK_LIVE, {"--no-gui", "--program", "-1"}, 2, {"--program takes a program number from 0 or a name"}},
      {TONMARK_LIVE, {"--no-gui", "--program", "16"}, 1, {"--program 16: this plug-in has programs 0..15"}},
      {TONMARK_LIVE, {"--no-gui", "--program", "Polka"}, 1, {"no program is called 'Polka'"}},
      {TONMARK_LIVE, {"--no-gui", "--bank", missing + ".fxb"}, 1, {"cannot open the bank '" + missing + ".fxb': No such file"}},
  };
  for (const Case& c : cases) {
    if (*c.tool == '\0') continue;  // not built here
    std::string line = c.tool;
    for (const std::string& a : c.args) line += " " + a;
    // Names the row in a failure message. The arguments are joined without quotes, so one with a
    // space looks like two here.
    SCOPED_TRACE(line);
    // The rows share one output file, which the O_TRUNC in runProgram empties each time it is
    // opened.
    const ProgramRun r = runProgram(c.tool, c.args, scratch + "_output.txt");
    // EXPECT rather than ASSERT, so one failing row still lets the later ones run.
    EXPECT_EQ(r.status, c.status) << r.output;
    for (const std::string& w : c.words) EXPECT_NE(r.output.find(w), std::string::npos) << w << "\n" << r.output;
    if (c.status == 2) {
      EXPECT_NE(r.output.find("usage: "), std::string::npos) << r.output;
    }
  }
  // The results are ignored because a file may not exist. The rows that name the .wav output
  // expect a failure; the skin row with drive=1 is the one expected to write the picture.
  std::remove((scratch + "_output.txt").c_str());
  std::remove(png.c_str());
  std::remove((scratch + "_settings").c_str());
}

}  // namespace
