// tonmark's command line and MIDI map, in-process: what --help says, the
// exit statuses of wrong command lines and failures, and how Control
// Change actions are read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "live/live_app.h"
#include "live/live_state.h"
#include "live/midi_map.h"
#include "tests/support/scratch.h"
#include "tests/support/tool_run.h"

namespace {

// Runs the program's entry function inside the test process, so the variables the tests set with
// setenv reach it. They also stay set for later tests in the same process, which is why a test
// that depends on them sets them again.
testtool::ToolRun tonmark(const std::vector<std::string>& args) { return testtool::run(live::runTonmark, args); }

TEST(TonmarkCommandLine, HelpPrintsTheUsageAndTheDefaultMap) {
  for (const char* option : {"--help", "-h"}) {
    const testtool::ToolRun r = tonmark({option});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: tonmark [--bank FILE] [--program N|NAME] [--no-gui]"), std::string::npos);
    EXPECT_NE(r.out.find("CC 80   toggle Distort"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CC 82   next program"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exit status: 0 done; 1 failed with this plug-in or these files"), std::string::npos);
    // The spelling "Comp.Thresold" is the one the output has to contain; correcting it only here
    // makes the test fail.
    EXPECT_NE(r.out.find("Comp.Thresold  threshold, comp.threshold"), std::string::npos) << r.out;
  }
}

// Status 2 stands for a command line that is wrong in itself, whatever the bank or the server;
// compare status 1 in the next test.
TEST(TonmarkCommandLine, WrongCommandLinesExitWithTwo) {
  setenv("TONMARK_DATA_DIR", TONMARK_PLUGIN_DIR, 1);
  setenv("TONMARK_SETTINGS_FILE", (testscratch::path("cli") / "settings").c_str(), 1);
  // A command line that got past the checks would look for a server of this name instead of the
  // machine's default one.
  setenv("JACK_DEFAULT_SERVER", "tonmark-none", 1);
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // Two cases turn on what counts as a value: "--no-gui" after --connect-in is the next option and
  // not a port, while "-1" after --program is taken as its value and refused as a number.
  for (const Case& c : {Case{{"--frobnicate"}, "unknown option --frobnicate"},
                        Case{{"--bank"}, "--bank needs a value"},
                        Case{{"--connect-in", "--no-gui"}, "--connect-in needs at least one port"},
                        Case{{"--cc", "200=Boost"}, "controller number 0..127"},
                        Case{{"--no-gui", "--cc", "20=Loudness"}, "\"Loudness\" is no action"},
                        Case{{"--no-gui", "--program", "-1"}, "--program takes a program number from 0 or a name"},
                        Case{{"--no-gui", "--program", ""}, "--program takes a program number from 0 or a name"}}) {
    const testtool::ToolRun r = tonmark(c.args);
    EXPECT_EQ(r.status, 2) << c.args[0];
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// Here the command lines are well formed, and what they ask for is not there: a server, a file, a
// program or the data folder. So program 16 ends with 1, as the bank decides that, while -1 ends
// with 2 in the test above.
TEST(TonmarkCommandLine, FailuresExitWithOne) {
  setenv("TONMARK_DATA_DIR", TONMARK_PLUGIN_DIR, 1);
  setenv("TONMARK_SETTINGS_FILE", (testscratch::path("cli") / "settings").c_str(), 1);
  setenv("JACK_DEFAULT_SERVER", "tonmark-none", 1);
  testtool::ToolRun r = tonmark({"--list-ports"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no JACK server \"tonmark-none\" is running"), std::string::npos) << r.err;

  const std::string missing = testscratch::file("missing", ".fxb");
  r = tonmark({"--no-gui", "--bank", missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("tonmark: cannot open the bank '" + missing + "': No such file or directory"), std::string::npos)
      << r.err;

  // Programs this bank does not have.
  for (const auto& [program, message] :
       {std::pair{"16", "--program 16: this plug-in has programs 0..15"},
        std::pair{"Polka", "--program Polka: no program is called 'Polka'; give a number 0..15 or a name"}}) {
    r = tonmark({"--no-gui", "--program", program});
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }

  // This comes last because the cases before it need the real plug-in folder.
  setenv("TONMARK_DATA_DIR", testscratch::file("nowhere").c_str(), 1);
  r = tonmark({"--no-gui"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("which holds neither default.fxb nor skin/skin.xml"), std::string::npos) << r.err;
}

TEST(MidiMap, ActionsAndAssignments) {
  struct Case {
    const char* text;
    live::MidiAction::Kind kind;
    // The parameter's index, or -1 for the kinds that act on no parameter.
    int32_t parameter;
  };
  using K = live::MidiAction::Kind;
  // The texts cover upper and lower case, an underscore or a dot between words, spaces around the
  // text, and second names: "Distort" and "drive" both give parameter 7.
  for (const Case& c : {Case{"Boost", K::SetParameter, 8}, Case{"comp_gain", K::SetParameter, 2},
                        Case{"COMP.THRESOLD", K::SetParameter, 0}, Case{"toggle Distort", K::ToggleParameter, 7},
                        Case{"  next program ", K::NextProgram, -1}, Case{"previous program", K::PreviousProgram, -1},
                        Case{"toggle drive", K::ToggleParameter, 7}, Case{"colour", K::SetParameter, 10},
                        Case{"mute", K::Mute, -1}}) {
    live::MidiAction a;
    std::string error;
    ASSERT_TRUE(live::parseMidiAction(c.text, a, error)) << c.text << ": " << error;
    EXPECT_EQ(a.kind, c.kind) << c.text;
    EXPECT_EQ(a.parameter, c.parameter) << c.text;
    // The text form reads back as the same action.
    live::MidiAction again;
    // Saved maps depend on this round trip: the text made from an action has to parse to an equal
    // action.
    ASSERT_TRUE(live::parseMidiAction(live::midiActionText(a), again, error));
    EXPECT_EQ(again, a);
  }
  live::MidiMap map = live::MidiMap::defaults();
  std::string error;
  EXPECT_TRUE(map.parseAssignment("64 = toggle distort", error));
  EXPECT_EQ(map.action(64).kind, K::ToggleParameter);
  // Controller 80 toggles Distort in the default map, so this shows that "none" removes an
  // assignment that was there.
  EXPECT_TRUE(map.parseAssignment("80=none", error));
  EXPECT_EQ(map.action(80).kind, K::None);
  // In order: a controller that is no number, one just above 127, one below 0, no equals sign, and
  // a toggle of an unknown parameter.
  for (const char* bad : {"x=Boost", "128=Boost", "-1=Boost", "20", "20=toggle nothing"}) {
    EXPECT_FALSE(map.parseAssignment(bad, error)) << bad;
  }
}

TEST(LiveState, WrittenAndReadBack) {
  // Joining an empty name leaves a separator at the end of the folder, so a file name can be
  // appended to it directly.
  const std::string folder = (testscratch::path("state") / "").string();
  live::LiveState state;
  state.program = 12;
  state.connectionsRemembered = true;
  // The second port name has spaces, so reading it back must not end the name at the first space.
  state.connections = {{"input_L", "system:capture_1"}, {"output_R", "other:port with spaces"}};
  state.midiMap.set(30, {live::MidiAction::Kind::SetParameter, 5});
  state.bank.assign(2240, 0);
  std::string error;
  ASSERT_TRUE(live::saveLiveState(folder, state, error)) << error;
  live::LiveState back;
  std::vector<std::string> notes;
  live::loadLiveState(folder, back, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(back.program, 12);
  EXPECT_TRUE(back.connectionsRemembered);
  EXPECT_EQ(back.connections, state.connections);
  EXPECT_EQ(back.midiMap.entries(), state.midiMap.entries());
  // Only the size of the bank is compared, not its bytes.
  EXPECT_EQ(back.bank.size(), 2240u);
}

TEST(LiveState, BrokenLinesAreNotedAndSkipped) {
  const std::string folder = (testscratch::path("broken") / "").string();
  std::filesystem::create_directories(folder);
  std::FILE* f = std::fopen((folder + "tonmark-live.conf").c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Three bad lines come before a good one: the last line must still take effect, giving program
  // 3, and 99 must not be kept.
  std::fputs("program = 99\nvolume = 11\ncc 20 = Loudness\nprogram = 3\n", f);
  std::fclose(f);
  f = std::fopen((folder + "tonmark-live.fxb").c_str(), "w");
  std::fputs("not a bank", f);
  std::fclose(f);
  live::LiveState state;
  std::vector<std::string> notes;
  live::loadLiveState(folder, state, notes);
  EXPECT_EQ(state.program, 3);
  // Three notes come from the settings lines and one from the bank file. This has to be an ASSERT,
  // since the lines below index into the notes.
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_NE(notes[0].find("tonmark-live.conf:1: program 99 is not 0..15"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find(":2: unknown setting \"volume\""), std::string::npos) << notes[1];
  EXPECT_NE(notes[3].find("tonmark-live.fxb"), std::string::npos) << notes[3];
  EXPECT_TRUE(state.bank.empty());
}

}  // namespace
