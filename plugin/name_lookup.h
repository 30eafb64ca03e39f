#pragma once
// Programs and parameters as people name them on a command line or in a
// text file: programs by number or by name (any case, a unique beginning is
// enough), parameters by index, by the name the host shows ("Comp.Thresold")
// or by the words a user types ("threshold", "drive", "colour"). One table
// of those words, here, serves every tool; the lookups work on the names an
// effect reports, so they serve any effect the tools load.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/amp_chain.h"

namespace plugin {

// The parameters' names as the host sees them, by index (dsp::ParamIndex).
inline constexpr const char* kParameterHostNames[dsp::kNumParams] = {
    "Comp.Thresold", "Comp.Ratio", "Comp.Gain", "Comp.Atk", "Comp.Rel", "Presence",
    "Tone",          "Distort",    "Boost",     "Size",     "Color",
};

// A word a user may type for a parameter. Words compare without regard to
// case, and '.', '_', '-' and blanks in them are left out ("comp.threshold",
// "Comp Threshold" and "comp_threshold" are the same word).
struct ParameterWord {
  const char* word;
  int32_t index;  // dsp::ParamIndex
};

inline constexpr ParameterWord kParameterWords[] = {
    {"threshold", dsp::kCompThreshold},   {"comp.threshold", dsp::kCompThreshold},
    {"compressor.threshold", dsp::kCompThreshold}, {"thresh", dsp::kCompThreshold},
    {"ratio", dsp::kCompRatio},           {"comp.ratio", dsp::kCompRatio},
    {"compressor.ratio", dsp::kCompRatio},
    {"gain", dsp::kCompGain},             {"makeup", dsp::kCompGain},
    {"makeup.gain", dsp::kCompGain},      {"compressor.gain", dsp::kCompGain},
    {"attack", dsp::kCompAttack},         {"atk", dsp::kCompAttack},
    {"comp.attack", dsp::kCompAttack},    {"compressor.attack", dsp::kCompAttack},
    {"release", dsp::kCompRelease},       {"rel", dsp::kCompRelease},
    {"comp.release", dsp::kCompRelease},  {"compressor.release", dsp::kCompRelease},
    {"presence", dsp::kPresence},         {"tone", dsp::kTone},
    {"treble", dsp::kTone},
    {"distort", dsp::kDistort},           {"distortion", dsp::kDistort},
    {"drive", dsp::kDistort},             {"overdrive", dsp::kDistort},
    {"boost", dsp::kBoost},
    {"size", dsp::kSize},                 {"speaker", dsp::kSize},
    {"speaker.size", dsp::kSize},         {"cabinet", dsp::kSize},
    {"cab", dsp::kSize},
    {"color", dsp::kColor},               {"colour", dsp::kColor},
};

// What a lookup found.
struct NameLookup {
  enum class Status {
    kFound,       // index is the one
    kOutOfRange,  // a number, but no index of the list
    kNoMatch,     // no name, word or beginning of a name matches
    kAmbiguous,   // several names begin so; candidates lists them
  };
  Status status = Status::kNoMatch;
  int32_t index = -1;
  std::vector<int32_t> candidates;
};

// A program of `names` (an effect's program names, by number): a number
// 0..n-1, else a name compared without regard to case and surrounding
// blanks, else the one name that begins with text.
NameLookup findProgram(const std::vector<std::string>& names, std::string_view text);

// A parameter of `names` (an effect's parameter names, by index): an index
// 0..n-1, else a name compared without regard to case and surrounding
// blanks, else a word of kParameterWords whose host name is in names.
NameLookup findParameter(const std::vector<std::string>& names, std::string_view text);

// The message for a lookup that found nothing: why it failed and what is
// accepted ("no program is called 'x'; give a number 0..15 or a name ...:
// 0 "Clean", ..."); empty for a lookup that found one. The tools put what
// was given before it ("--program x: ").
std::string programLookupMessage(const std::vector<std::string>& names, std::string_view text,
                                 const NameLookup& lookup);
std::string parameterLookupMessage(const std::vector<std::string>& names, std::string_view text,
                                   const NameLookup& lookup);

// The accepted parameter names for a --help: one line for each parameter
// with its index, host name and the words for it, each line begun with
// indent.
std::string parameterWordsHelp(const char* indent);

// The same, for an error message: "Comp.Thresold (threshold, ...), ...".
std::string acceptedParameterNames(const std::vector<std::string>& names);

// The eleven host names as a list, for lookups on the effect itself.
std::vector<std::string> hostParameterNames();

}  // namespace plugin
