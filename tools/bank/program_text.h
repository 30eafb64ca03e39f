#pragma once
// The readable program format: the factory programs' source and what
// `tonmark-bank` writes for users who edit presets in a text editor.
//
//   # a comment runs to the end of the line ('#' or ';')
//   [Clean]                      one program per section, the name in brackets
//                                (at most 31 characters, no control characters)
//   Comp.Thresold = 0.8          each of the eleven parameters by name, 0..1
//   Distort = ON                 ... or as the plug-in displays the value
//   Size = 12.01"
//   ...
//   Slot 11 = 0.25               optional: the record's spare slots 11..26
//
// Parameters are named as the host shows them or by the words of
// plugin/name_lookup.h ("threshold", "drive"), without regard to case.
// Every program must set all eleven parameters exactly once, so a forgotten
// line is an error rather than a silent 0. A value is the normalised value
// the plug-in stores when it is a number from 0 to 1; anything else is read
// as the plug-in displays it ("-10.8", "-10.8 dB", "ON", "12.01\"", "20%")
// and must be exactly a value the plug-in can show: "-10.85" is refused with
// the nearest value it would be. The writer writes the normalised value and
// beside it, in a comment, that value as the plug-in displays it.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/amp_effect.h"
#include "plugin/program_record.h"

namespace bank {

// The effect's own numbers (plugin/amp_effect.h, plugin/program_record.h).
inline constexpr int kParameterCount = AmpEffect::kNumParams;
inline constexpr int kSlotCount = ProgramRecord::kNumSlots;  // value slots of one program record
inline constexpr int kProgramCount = AmpEffect::kNumPrograms;  // programs of a bank
inline constexpr std::size_t kMaxNameLength = ProgramRecord::kNameSize - 1;

// The name of parameter 0..10 as the plug-in reports it, else null.
const char* parameterName(int index);

// Index of a parameter by its name or one of the words for it
// (case-insensitive), or -1.
int parameterIndex(std::string_view name);

// The value of parameter index (0..10) in text: a number from 0 to 1, or the
// display text of exactly one value. False with the reason in error.
bool parseParameterValue(int index, std::string_view text, float& value, std::string& error);

// The writer's comment for a value: its display text with the unit
// ("-10.8 dB", "12.01\"", "ON").
std::string commentText(int index, float value);

// The value as the plug-in displays it, with its unit ("-9.0", "ON", "8.50\"").
std::string displayText(int index, float value);

struct Program {
  std::string name;                      // at most kMaxNameLength characters
  std::array<float, kSlotCount> values{};
};

// Parses the readable format. On failure `error` holds one message of the
// form "line N: ..." and `out` is left empty.
bool parsePrograms(std::string_view text, std::vector<Program>& out, std::string& error);

// Writes programs in the readable format; parsePrograms reads back exactly
// the same names and float values, spare slots included.
std::string formatPrograms(const std::vector<Program>& programs);

// Shortest decimal text that reads back as exactly `value`.
std::string formatValue(float value);

}  // namespace bank
