/*
 * Translates between the readable text form and Program values in both directions. parsePrograms
 * walks the text line by line, resolves each key with parameterIndex and then spareSlotIndex, and
 * checks a parameter's value with parseParameterValue. formatPrograms goes the other way through
 * formatValue, with commentText supplying the part behind the '#'. No state survives a call: what
 * has been parsed so far lives in local variables until the whole text has been accepted.
 */
#include "tools/bank/program_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "plugin/name_lookup.h"
#include "plugin/parameters.h"

namespace bank {

namespace {

// Units shown in the writer's comments; the plug-in itself labels only
// "Size" and "Color".
const char* const kCommentUnits[kParameterCount] = {
    " dB", ":1", " dB", " ms", " ms", "", "", "", "", "", "",
};

// Compares byte by byte. The casts matter because std::tolower is undefined for negative char
// values, which UTF-8 bytes can be.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Removing '\r' as well lets files with Windows line ends parse like others. The result is a view
// into the caller's buffer and must not outlive it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// Cuts at the first '#' or ';' wherever it stands, so it suits value lines only; headers may hold
// both characters in a name and are handled before this is called.
std::string_view stripComment(std::string_view s) {
  std::size_t cut = s.find_first_of("#;");
  return cut == std::string_view::npos ? s : s.substr(0, cut);
}

// "Slot 11" .. "Slot 26" (case-insensitive, blanks between allowed).
int spareSlotIndex(std::string_view key) {
  // At least one character must follow "slot". The rest is trimmed, so "Slot 11" and "slot11" both
  // give 11, while "Slot 5" gives -1 because slots below kParameterCount are set by name.
  if (key.size() < 5 || !equalsIgnoreCase(key.substr(0, 4), "slot")) return -1;
  std::string_view digits = trim(key.substr(4));
  int slot = -1;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), slot);
  // The number must use up the whole text, so "12x" is refused although from_chars reads 12 from
  // it.
  if (ec != std::errc() || end != digits.data() + digits.size()) return -1;
  return (slot >= kParameterCount && slot < kSlotCount) ? slot : -1;
}

std::string lineMessage(int line, const std::string& text) {
  return std::string("line ") + std::to_string(line) + ": " + text;
}

}  // namespace

const char* parameterName(int index) { return plugin::parameterName(index); }

int parameterIndex(std::string_view name) {
  // Names, not indices: a line "3 = 0.5" would be too easily a slip.
  const std::string_view trimmed = trim(name);
  if (!trimmed.empty() && trimmed.find_first_not_of("0123456789") == std::string_view::npos) return -1;
  const plugin::NameLookup found = plugin::findParameter(plugin::hostParameterNames(), trimmed);
  // Any other lookup status becomes -1, so callers cannot tell why a name was not resolved.
  return found.status == plugin::NameLookup::Status::kFound ? found.index : -1;
}

std::string commentText(int index, float value) {
  // The table below is indexed directly, so the range must be checked here. displayText already
  // adds the plug-in's own label, which is why the table leaves the unit empty for parameters that
  // have one.
  if (index < 0 || index >= kParameterCount) return std::string();
  return displayText(index, value) + kCommentUnits[index];
}

// Tries the text as a normalised number first and as display text second. A plain "1" therefore
// always means the stored value 1, even where the plug-in could also display a 1. The caller's
// value is written only on success.
bool parseParameterValue(int index, std::string_view text, float& value, std::string& error) {
  error.clear();
  const std::string name = parameterName(index) != nullptr ? parameterName(index) : "?";
  float number = 0.0f;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  const bool isNumber = !text.empty() && ec == std::errc() && end == text.data() + text.size();
  // "-10.8" is a number but out of range, and "20%" is not used up by from_chars, so both go on to
  // the display reading. So does "nan", which from_chars accepts but which fails both comparisons.
  if (isNumber && number >= 0.0f && number <= 1.0f) {
    value = number;
    return true;
  }
  if (text.empty()) {
    error = name + " has no value";
    return false;
  }
  // The value as the plug-in displays it.
  const std::string given(text);
  // The text is copied into a std::string above because a string_view has no terminating zero,
  // which c_str() and strtod rely on.
  float parsed = 0.0f;
  if (!plugin::parseParameterDisplay(index, given.c_str(), parsed)) {
    // The two ends of the range are shown as examples. They are joined by "or" for kDistort, which
    // is a choice of words rather than a span.
    error = "\"" + given + "\" is neither a value from 0 to 1 nor " + name + " as the plug-in shows it (" +
            commentText(index, 0.0f) + (index == dsp::kDistort ? " or " : " to ") +
            commentText(index, 1.0f) + ")";
    return false;
  }
  // Exact only when the stored value displays the number that was given.
  char shown[plugin::kDisplayTextSize];
  plugin::formatParameterDisplay(index, parsed, shown);
  // Turns the parsed value back into text and compares the numbers. strtod stops at the unit, so
  // "-10.8 dB" and "-10.8" compare alike, while "-10.85" differs from any display with one decimal
  // and is refused. kDistort is left out because it is shown as a word such as "ON".
  if (index != dsp::kDistort && std::strtod(given.c_str(), nullptr) != std::strtod(shown, nullptr)) {
    error = name + " = " + given + " is no value the plug-in can store: the nearest is " + commentText(index, parsed) +
            " (" + formatValue(parsed) + ")";
    return false;
  }
  value = parsed;
  return true;
}

// The label follows without a blank, as in 8.50". A value that cannot be formatted gives an empty
// string.
std::string displayText(int index, float value) {
  char text[plugin::kDisplayTextSize];
  if (!plugin::formatParameterDisplay(index, value, text)) return std::string();
  return std::string(text) + plugin::parameterLabel(index);
}

std::string formatValue(float value) {
  char text[32];
  // Without a precision argument to_chars picks the shortest text that restores the same float,
  // and it ignores the locale, so the decimal separator is a point. It writes no terminating zero,
  // hence the string is built from the range.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return "0";
  return std::string(text, end);
}

bool parsePrograms(std::string_view text, std::vector<Program>& out, std::string& error) {
  out.clear();
  error.clear();
  // Editors on Windows may start a UTF-8 file with a byte order mark.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<Program> programs;
  // Which slots the current program has set, to find doubles and gaps.
  std::array<bool, kSlotCount> seen{};
  // Line of the current program's header, quoted when a parameter turns out to be missing.
  int sectionLine = 0;

  // Checks the section that has just ended, so it runs at the next header and once more at the end
  // of the text. The line passed in is where the gap was noticed. Spare slots may stay unset, and
  // before the first header there is nothing to check.
  auto finishProgram = [&](int line) -> bool {
    if (programs.empty()) return true;
    for (int i = 0; i < kParameterCount; ++i) {
      if (!seen[i]) {
        error = lineMessage(line, std::string("program \"") + programs.back().name + "\" (line " +
                                      std::to_string(sectionLine) + ") does not set " +
                                      parameterName(i));
        return false;
      }
    }
    return true;
  };

  int lineNumber = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNumber;

    std::string_view line = trim(raw);
    if (!line.empty() && line.front() == '[') {
      // The name ends at the last ']' that only blanks or a comment follow,
      // so a name may hold ']', '#' and ';' itself (a comment behind a
      // header must then not hold ']').
      std::size_t close = std::string_view::npos;
      // Searches from the right. In "[A]B] # x" the last ']' is followed by a comment, so the name
      // is "A]B". In "[A] # b]c" the last one is followed by "c", so the search moves left and the
      // name is "A".
      for (std::size_t c = line.rfind(']'); c != std::string_view::npos && c > 0;
           c = line.rfind(']', c - 1)) {
        std::string_view rest = trim(line.substr(c + 1));
        if (rest.empty() || rest.front() == '#' || rest.front() == ';') {
          close = c;
          break;
        }
      }
      if (close == std::string_view::npos) {
        error = lineMessage(lineNumber, "a program header needs a closing ']' at the end");
        return false;
      }
      // Must come before the push_back and the reset of seen below, which would replace the
      // previous program's state before it is checked.
      if (!finishProgram(lineNumber)) return false;
      std::string_view name = trim(line.substr(1, close - 1));
      // The length is counted in bytes after trimming, so a UTF-8 letter may count more than once.
      // An empty name is accepted.
      if (name.size() > kMaxNameLength) {
        error = lineMessage(lineNumber, std::string("program name \"") + std::string(name) + "\" is longer than " +
                                            std::to_string(kMaxNameLength) + " characters");
        return false;
      }
      for (char c : name) {
        // The cast keeps bytes from 128 up, as in UTF-8 names, from looking negative and being
        // refused.
        if (static_cast<unsigned char>(c) < 32) {
          error = lineMessage(lineNumber, "the program name holds a control character");
          return false;
        }
      }
      // The values start at zero, which is what a spare slot keeps when no line sets it.
      programs.push_back(Program{std::string(name), {}});
      seen.fill(false);
      sectionLine = lineNumber;
      continue;
    }

    // Trimmed a second time because cutting the comment leaves the blanks that stood before it.
    line = trim(stripComment(line));
    if (line.empty()) continue;

    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = lineMessage(lineNumber, "expected 'name = value' or '[program name]'");
      return false;
    }
    if (programs.empty()) {
      error = lineMessage(lineNumber, "a value before the first [program name]");
      return false;
    }
    std::string_view key = trim(line.substr(0, eq));
    std::string_view valueText = trim(line.substr(eq + 1));
    // Parameter names come first and "Slot N" second. From here on the slot number alone tells the
    // two kinds apart.
    int slot = parameterIndex(key);
    if (slot < 0) slot = spareSlotIndex(key);
    if (slot < 0) {
      error = lineMessage(lineNumber, std::string("unknown parameter \"") + std::string(key) + "\"");
      return false;
    }
    float value = 0.0f;
    if (slot >= kParameterCount) {
      // A spare slot holds any number, as the chunk keeps it.
      auto [valueEnd, ec] = std::from_chars(valueText.data(), valueText.data() + valueText.size(), value);
      // No range applies here, but the whole text must be one number that fits a float: "1e99" is
      // refused as out of range.
      if (valueText.empty() || ec != std::errc() || valueEnd != valueText.data() + valueText.size()) {
        error = lineMessage(lineNumber, std::string("\"") + std::string(valueText) + "\" is not a number");
        return false;
      }
    } else {
      std::string why;
      if (!parseParameterValue(slot, valueText, value, why)) {
        // parseParameterValue knows nothing of lines, so the line number is added here.
        error = lineMessage(lineNumber, why);
        return false;
      }
    }
    // Doubles are found by slot, not by spelling, so a parameter's name and another word for it
    // count as the same setting.
    if (seen[slot]) {
      error = lineMessage(lineNumber, std::string("\"") + std::string(key) + "\" is set twice in program \"" +
                                          programs.back().name + "\"");
      return false;
    }
    seen[slot] = true;
    programs.back().values[slot] = value;
  }
  // The last section has no header after it to trigger this check.
  if (!finishProgram(lineNumber)) return false;
  if (programs.empty()) {
    error = "no program found";
    return false;
  }
  out = std::move(programs);
  return true;
}

std::string formatPrograms(const std::vector<Program>& programs) {
  std::string out;
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const Program& program = programs[p];
    if (p > 0) out += '\n';
    // A name is one line of text; control characters would end it early.
    std::string name = program.name;
    for (char& c : name) {
      // One blank replaces each control character, so the name keeps its length.
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    out += std::string("[") + name + "]\n";
    for (int i = 0; i < kParameterCount; ++i) {
      std::string line = std::string(parameterName(i)) + " = " + formatValue(program.values[i]);
      // Lines the comments up in one column: "Comp.Thresold = 0.8" has 19 characters and gets 9
      // blanks. A longer line gets none, which still parses because the comment is cut at '#'
      // wherever it stands.
      if (line.size() < 28) line.append(28 - line.size(), ' ');
      out += line + "# " + commentText(i, program.values[i]) + "\n";
    }
    for (int i = kParameterCount; i < kSlotCount; ++i) {
      // Spare slots are written only when they hold something, including
      // -0.0, so that a round trip keeps every bit.
      if (program.values[i] != 0.0f || std::signbit(program.values[i])) {
        out += std::string("Slot ") + std::to_string(i) + " = " + formatValue(program.values[i]) + "\n";
      }
    }
  }
  return out;
}

}  // namespace bank
