// Programs and parameters by number, by name and by the words people type,
// and what a lookup that finds nothing says.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/name_lookup.h"

namespace {

using plugin::NameLookup;
using Status = NameLookup::Status;

// Lookups are checked against positions in this list, so its order matters. It holds the awkward
// cases on purpose: two names share "Metal", two share "C", "Lead" is whole but also begins "Lead
// Solo", and the last has blanks around it.
const std::vector<std::string> kPrograms = {"Clean", "Crunch", "Metal Lead", "Metal Rhythm", "Lead", "Lead Solo",
                                            " Padded "};

TEST(NameLookup, ProgramsByNumberNameAndUniqueBeginning) {
  struct Case {
    const char* text;
    Status status;
    int32_t index;
    std::vector<int32_t> candidates;
  };
  // An index other than -1 goes only with kFound, and candidates are filled only for kAmbiguous.
  // The 14-digit number does not fit an int32_t, yet it must count as a number out of range,
  // neither wrapped to a valid index nor taken for a name.
  const Case cases[] = {
      {"0", Status::kFound, 0, {}},
      {"6", Status::kFound, 6, {}},
      {"7", Status::kOutOfRange, -1, {}},
      {"99999999999999", Status::kOutOfRange, -1, {}},
      {"metal lead", Status::kFound, 2, {}},
      {"  METAL LEAD ", Status::kFound, 2, {}},
      {"metal r", Status::kFound, 3, {}},  // a unique beginning
      {"cr", Status::kFound, 1, {}},
      {"metal", Status::kAmbiguous, -1, {2, 3}},
      {"c", Status::kAmbiguous, -1, {0, 1}},
      {"lead", Status::kFound, 4, {}},  // a whole name before the names it begins
      {"padded", Status::kFound, 6, {}},
      {"polka", Status::kNoMatch, -1, {}},
      {"", Status::kNoMatch, -1, {}},
      {"Metal Lead!", Status::kNoMatch, -1, {}},
  };
  for (const Case& c : cases) {
    const NameLookup r = plugin::findProgram(kPrograms, c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.index, c.index) << c.text;
    // The comparison is of whole vectors, so the order counts too: "metal" must give 2 before 3.
    EXPECT_EQ(r.candidates, c.candidates) << c.text;
  }
}

TEST(NameLookup, ProgramMessagesSayWhatIsThere) {
  // The message is built from the same list and text that the lookup saw, as the wording quotes
  // both.
  const auto message = [](const char* text) {
    return plugin::programLookupMessage(kPrograms, text, plugin::findProgram(kPrograms, text));
  };
  EXPECT_EQ(message("7"), "this plug-in has programs 0..6");
  EXPECT_EQ(message("metal"),
            "'metal' begins the names of 2 programs: 2 \"Metal Lead\", 3 \"Metal Rhythm\"; give more of the name");
  // Two parts are checked apart, because the whole list of programs follows: rfind with position 0
  // matches only at the start of the string, and find accepts the numbered names anywhere.
  const std::string none = message("polka");
  EXPECT_EQ(none.rfind("no program is called 'polka'; give a number 0..6 or a name", 0), 0u) << none;
  EXPECT_NE(none.find("0 \"Clean\", 1 \"Crunch\""), std::string::npos) << none;
  EXPECT_EQ(message("metal lead"), "");
  // With no programs there is no range to quote, so even "0" gets a sentence of its own.
  EXPECT_EQ(plugin::programLookupMessage({}, "0", plugin::findProgram({}, "0")), "this plug-in has no programs");
}

TEST(NameLookup, ParametersByIndexHostNameAndTheWordsPeopleType) {
  const std::vector<std::string> ours = plugin::hostParameterNames();
  struct Case {
    const char* text;
    int32_t index;  // -1: not found
  };
  // The host's name is spelled "Comp.Thresold" and must be found just so, while the usual spelling
  // works as well. Case does not count, and a dot, blank, underscore or hyphen between the words
  // is equally good. "comp" alone finds nothing.
  const Case cases[] = {
      {"0", 0},           {"10", 10},         {"11", -1},           {"Comp.Thresold", 0}, {"comp thresold", 0},
      {"threshold", 0},   {"comp.threshold", 0}, {"COMP_THRESHOLD", 0}, {"Comp-Threshold", 0}, {"ratio", 1},
      {"comp_ratio", 1},  {"gain", 2},        {"makeup", 2},        {"comp_attack", 3},   {"attack", 3},
      {"release", 4},     {"presence", 5},    {"tone", 6},          {"treble", 6},        {"drive", 7},
      {"distort", 7},     {"Distortion", 7},  {"boost", 8},         {"size", 9},          {"speaker", 9},
      {"color", 10},      {"colour", 10},     {"loudness", -1},     {"", -1},             {"comp", -1},
  };
  for (const Case& c : cases) {
    const NameLookup r = plugin::findParameter(ours, c.text);
    // The table only tells found from not found; the check on "11" after the loop pins down which
    // failure it is.
    EXPECT_EQ(r.status == Status::kFound, c.index >= 0) << c.text;
    EXPECT_EQ(r.index, c.index) << c.text;
  }
  EXPECT_EQ(plugin::findParameter(ours, "11").status, Status::kOutOfRange);
  // Every word of the table reaches a parameter of ours.
  for (const plugin::ParameterWord& w : plugin::kParameterWords) {
    // A word that a host name or another entry captured first would come back with a different
    // index than its own entry gives.
    EXPECT_EQ(plugin::findParameter(ours, w.word).index, w.index) << w.word;
  }
}

TEST(NameLookup, ParametersOfAnotherEffectByItsOwnNamesOnly) {
  // "Tone" is also a word for our parameter 6, but here it must give 1, the position in the list
  // passed in.
  const std::vector<std::string> foreign = {"Drive Level", "Tone", "Mix"};
  EXPECT_EQ(plugin::findParameter(foreign, "tone").index, 1);
  EXPECT_EQ(plugin::findParameter(foreign, "drive level").index, 0);
  EXPECT_EQ(plugin::findParameter(foreign, "mix").index, 2);
  // Words for parameters it does not have find nothing.
  EXPECT_EQ(plugin::findParameter(foreign, "drive").status, Status::kNoMatch);
  EXPECT_EQ(plugin::findParameter(foreign, "colour").status, Status::kNoMatch);
  EXPECT_EQ(plugin::parameterLookupMessage(foreign, "colour", plugin::findParameter(foreign, "colour")),
            "unknown parameter 'colour'; give an index 0..2 or a name (any case): Drive Level, Tone (tone, treble), Mix");
}

TEST(NameLookup, UnknownParameterListsTheAcceptedNames) {
  const std::vector<std::string> ours = plugin::hostParameterNames();
  const std::string message = plugin::parameterLookupMessage(ours, "loudness", plugin::findParameter(ours, "loudness"));
  EXPECT_EQ(message.rfind("unknown parameter 'loudness'; give an index 0..10 or a name (any case): ", 0), 0u);
  EXPECT_NE(message.find("Comp.Thresold (threshold, comp.threshold"), std::string::npos) << message;
  EXPECT_NE(message.find("Color (color, colour)"), std::string::npos) << message;
  EXPECT_EQ(plugin::parameterLookupMessage(ours, "11", plugin::findParameter(ours, "11")),
            "parameter index out of range; this plug-in has 0..10");
  const std::string help = plugin::parameterWordsHelp("  ");
  // The blanks are part of the expected text, so a change to the indent or the column widths fails
  // here.
  EXPECT_NE(help.find("   7  Distort        distort, distortion, drive, overdrive\n"), std::string::npos) << help;
}

}  // namespace
