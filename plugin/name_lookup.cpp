/*
 * Turns the text a user gives for a program or parameter into an index of a list of names, and
 * turns a failed lookup into a message that says what would have been accepted. Both lookups go
 * through settledByIndexOrName first; what it leaves open goes on to a search by beginning for
 * programs, or to the word table for parameters. The message functions want the same names and
 * text that produced the NameLookup, since its indexes point into that list. Nothing is kept
 * between calls.
 */
#include "plugin/name_lookup.h"

#include <cctype>

namespace plugin {
namespace {

// The result is a view into the storage of s, so it must not outlive that string. The cast
// matters: std::isspace is undefined for a negative char.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A word as it is compared: lower case, without '.', '_', '-' and blanks.
std::string wordKey(std::string_view s) {
  std::string out;
  // "Comp Threshold" and "comp_threshold" both become "compthreshold", which is also the key of
  // the table's "comp.threshold".
  for (char c : s) {
    if (c == '.' || c == '_' || c == '-' || std::isspace(static_cast<unsigned char>(c))) continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

// A number 0.. without sign or blanks inside; -1 when text is none (or too
// large to be an index of anything).
long indexNumber(std::string_view text) {
  // Nine digits give at most 999999999, so neither a 32-bit long nor the later cast to int32_t can
  // overflow. Leading zeros count towards the nine.
  if (text.empty() || text.size() > 9) return -1;
  long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Kept apart from indexNumber so that a digit string too long for it still counts as a number:
// "12345678901" is reported as out of range and is not searched for as a name.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Only the names of the list are trimmed here; text is compared with the blanks it has. Of equal
// names the first wins.
int32_t exactName(const std::vector<std::string>& names, std::string_view text) {
  const std::string wanted = lower(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (lower(trim(names[i])) == wanted) return static_cast<int32_t>(i);
  }
  return -1;
}

std::string quoted(std::string_view text) {
  std::string out(1, '\'');
  out.append(text);
  out += '\'';
  return out;
}

// The entries of which must be valid indexes of names, because they are used without a check.
std::string programList(const std::vector<std::string>& names, const std::vector<int32_t>& which) {
  std::string out;
  for (int32_t i : which) {
    if (!out.empty()) out += ", ";
    out += std::to_string(i) + " \"" + std::string(trim(names[static_cast<std::size_t>(i)])) + "\"";
  }
  return out;
}

std::vector<int32_t> allOf(std::size_t n) {
  std::vector<int32_t> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(static_cast<int32_t>(i));
  return out;
}

// The index is a position in kParameterHostNames, not in the list of some other effect.
std::string wordsOf(int32_t index) {
  std::string out;
  for (const ParameterWord& w : kParameterWords) {
    if (w.index != index) continue;
    if (!out.empty()) out += ", ";
    out += w.word;
  }
  return out;
}

// What programs and parameters share: a number is an index, and a name as
// it stands is found first. True when that settles the lookup.
bool settledByIndexOrName(const std::vector<std::string>& names, std::string_view& text, NameLookup& result) {
  // text is a reference, so the caller goes on with the trimmed text when nothing is settled here.
  text = trim(text);
  // Digits are taken before names, so a program called "7" is not found by that name; "7" means
  // index 7.
  if (allDigits(text)) {
    const long n = indexNumber(text);
    if (n >= 0 && static_cast<std::size_t>(n) < names.size()) {
      result.status = NameLookup::Status::kFound;
      result.index = static_cast<int32_t>(n);
    } else {
      result.status = NameLookup::Status::kOutOfRange;
    }
    return true;
  }
  // Empty text is settled with the default kNoMatch. Otherwise findProgram would take it as the
  // beginning of every name.
  if (text.empty()) return true;
  if ((result.index = exactName(names, text)) >= 0) {
    result.status = NameLookup::Status::kFound;
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> hostParameterNames() {
  return std::vector<std::string>(std::begin(kParameterHostNames), std::end(kParameterHostNames));
}

NameLookup findProgram(const std::vector<std::string>& names, std::string_view text) {
  NameLookup result;
  if (settledByIndexOrName(names, text, result)) return result;
  const std::string wanted = lower(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // rfind with position 0 tests the beginning only and does not search the rest of the name.
    if (lower(trim(names[i])).rfind(wanted, 0) == 0) result.candidates.push_back(static_cast<int32_t>(i));
  }
  if (result.candidates.size() == 1) {
    result.status = NameLookup::Status::kFound;
    result.index = result.candidates[0];
    // Cleared so that candidates holds entries only for an ambiguous result. With "Clean" and
    // "Clear", "clea" leaves two candidates, while "clean" was settled earlier as a whole name.
    result.candidates.clear();
  } else if (result.candidates.size() > 1) {
    result.status = NameLookup::Status::kAmbiguous;
  }
  return result;
}

NameLookup findParameter(const std::vector<std::string>& names, std::string_view text) {
  NameLookup result;
  if (settledByIndexOrName(names, text, result)) return result;
  // The host names and the words, with separators left out.
  const std::string key = wordKey(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Text such as "--" has an empty key, which must not match a name made of separators alone.
    if (!key.empty() && wordKey(names[i]) == key) {
      result.status = NameLookup::Status::kFound;
      result.index = static_cast<int32_t>(i);
      return result;
    }
  }
  for (const ParameterWord& w : kParameterWords) {
    if (wordKey(w.word) != key) continue;
    // The word gives a position in our own table, and names may be ordered differently, so the
    // host name is looked up again: "drive" leads to "Distort", and the result is wherever names
    // has that. If it is absent, the result stays kNoMatch.
    result.index = exactName(names, kParameterHostNames[w.index]);
    if (result.index >= 0) result.status = NameLookup::Status::kFound;
    return result;
  }
  return result;
}

std::string programLookupMessage(const std::vector<std::string>& names, std::string_view text,
                                 const NameLookup& lookup) {
  text = trim(text);
  // Tested before the range is built, because size() - 1 would wrap around for an empty list.
  if (names.empty()) return "this plug-in has no programs";
  const std::string range = "0.." + std::to_string(names.size() - 1);
  switch (lookup.status) {
    case NameLookup::Status::kFound:
      return {};
    case NameLookup::Status::kOutOfRange:
      return "this plug-in has programs " + range;
    case NameLookup::Status::kAmbiguous:
      return quoted(text) + " begins the names of " + std::to_string(lookup.candidates.size()) +
             " programs: " + programList(names, lookup.candidates) + "; give more of the name";
    case NameLookup::Status::kNoMatch:
      break;
  }
  return "no program is called " + quoted(text) + "; give a number " + range + " or a name (any case, its beginning " +
         "is enough): " + programList(names, allOf(names.size()));
}

std::string acceptedParameterNames(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!out.empty()) out += ", ";
    out += std::string(trim(names[i]));
    // The words only where the name is one of ours.
    const int32_t ours = exactName(hostParameterNames(), names[i]);
    if (ours >= 0) {
      const std::string words = wordsOf(ours);
      if (!words.empty()) out += " (" + words + ")";
    }
  }
  return out;
}

std::string parameterLookupMessage(const std::vector<std::string>& names, std::string_view text,
                                   const NameLookup& lookup) {
  text = trim(text);
  if (names.empty()) return "this plug-in has no parameters";
  switch (lookup.status) {
    case NameLookup::Status::kFound:
      return {};
    case NameLookup::Status::kOutOfRange:
      return "parameter index out of range; this plug-in has 0.." + std::to_string(names.size() - 1);
    // findParameter does not produce kAmbiguous; the case shares the general message.
    case NameLookup::Status::kAmbiguous:
    case NameLookup::Status::kNoMatch:
      break;
  }
  return "unknown parameter " + quoted(text) + "; give an index 0.." + std::to_string(names.size() - 1) +
         " or a name (any case): " + acceptedParameterNames(names);
}

std::string parameterWordsHelp(const char* indent) {
  std::string out;
  // The index takes two characters and the gap two, which leaves 15 for the host name. The
  // longest, "Comp.Thresold", has 13, so at least two blanks stand before the words.
  const std::size_t column = std::string_view(indent).size() + 19;
  for (int32_t i = 0; i < dsp::kNumParams; ++i) {
    std::string line(indent);
    if (i < 10) line += ' ';
    line.append(std::to_string(i));
    line.append("  ");
    line.append(kParameterHostNames[i]);
    if (line.size() < column) line.append(column - line.size(), ' ');
    out.append(line);
    out.append(wordsOf(i));
    out += '\n';
  }
  return out;
}

}  // namespace plugin
