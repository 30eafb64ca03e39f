/*
 * Copies an element's attributes into fixed-size records and looks them up by name, handing values
 * on as text or, through SkinExpression, as numbers. buildTagList has to run before any lookup,
 * and the element must outlive the list, which keeps pointers to it and its text. The CONSTANTS
 * text is split into statements that run in order on one table, so a statement can use constants
 * defined before it. With a report, each statement runs a second time on the report's own table.
 */
#include "skin/tags.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/message_box.h"
#include "skin/skin_names.h"

namespace {

// A null source gives an empty string. The zero-size test comes first because outSize - 1 would
// wrap around. With the 64 bytes of a tag name, a 70-character name keeps its first 63.
void copyCut(char* out, std::size_t outSize, const char* in) {
  if (outSize == 0) return;
  std::size_t n = in != nullptr ? std::strlen(in) : 0;
  if (n > outSize - 1) n = outSize - 1;
  if (n > 0) std::memcpy(out, in, n);
  out[n] = '\0';
}

// format must take exactly two strings, the tag name first and the object name second.
void skinError(const char* format, const char* tagName, const char* objectName) {
  char text[512];
  std::snprintf(text, sizeof text, format, tagName, objectName);
  platform::showMessage("Skin Error", text, platform::MessageIcon::Error);
}

int32_t truncateToInt(double v) { return SkinExpression::toInt32(v); }

}  // namespace

// Clearing first lets a list be reused; a null element leaves it empty with no text.
void buildTagList(TagList& tags, const XmlNode* element) {
  tags.entries.clear();
  tags.element = element;
  tags.text = element != nullptr ? element->text : nullptr;
  if (element == nullptr) return;
  for (const XmlAttribute* a = element->firstAttribute; a != nullptr; a = a->next) {
    TagEntry e;
    copyCut(e.name, sizeof e.name, a->name);
    copyCut(e.value, sizeof e.value, a->value);
    // A table that cannot grow ends the copy without a message, so the remaining attributes later
    // read as missing.
    if (tags.entries.append(e) == nullptr) break;
  }
}

// For a named tag the result points into tags.entries, so it is good only until the list is
// rebuilt or destroyed.
const char* findTag(const TagList& tags, const char* name) {
  if (name == nullptr) return tags.text;
  for (const TagEntry& e : tags.entries) {
    if (sameSkinName(e.name, name)) return e.value;
  }
  return nullptr;
}

int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, char* out,
           std::size_t outSize) {
  const char* value = findTag(tags, tagName);
  if (value == nullptr) {
    if (optional) return -1;
    skinError("Missing tag %s for object %s", tagName, objectName);
    return 0;
  }
  copyCut(out, outSize, value);
  return 1;
}

int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, double& out,
           SkinExpression& constants) {
  const char* value = findTag(tags, tagName);
  if (value == nullptr) {
    // optional excuses only a missing tag. One that is present but fails to evaluate still shows a
    // message and gives 0.
    if (optional) return -1;
    skinError("Missing tag %s for object %s", tagName, objectName);
    return 0;
  }
  int position = 0;
  if (!constants.evaluateStatement(value, position, out)) {
    skinError("Error calculating value of tag %s for object %s", tagName, objectName);
    return 0;
  }
  return 1;
}

float defaultValueFromTags(const char* objectName, const TagList& tags, float current,
                           SkinExpression& constants) {
  double value = 0;
  // The comparison with 1 matters: a missing tag gives -1, which a plain truth test would take as
  // found, making the default 0.
  if (getTag(objectName, "default", tags, true, value, constants) == 1) return static_cast<float>(value);
  return current;
}

namespace {

bool isNameLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// The names in the expression of a statement (behind its "=") that are no
// constant yet: "KNOB, PAD".
std::string undefinedNames(const SkinExpression& constants, const std::string& statement) {
  // Only text behind the first "=" is searched, so the constant being defined is not listed
  // itself.
  const std::size_t eq = statement.find('=');
  const std::string expression = eq == std::string::npos ? std::string() : statement.substr(eq + 1);
  std::string names;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < expression.size();) {
    if (!isNameLetter(expression[i])) {
      // A number's digits are no name.
      while (i < expression.size() && !isNameLetter(expression[i])) ++i;
      continue;
    }
    // A name may hold digits but not start with one: "2 * KNOB + PAD2" yields KNOB and PAD2.
    const std::size_t begin = i;
    while (i < expression.size() && (isNameLetter(expression[i]) || (expression[i] >= '0' && expression[i] <= '9'))) ++i;
    const std::string name = expression.substr(begin, i - begin);
    double ignored = 0;
    if (constants.lookupConstant(name.c_str(), ignored)) continue;
    // A name used twice, as in "PAD + PAD", is listed once.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
    seen.push_back(name);
    names += names.empty() ? "" : ", ";
    names += name;
  }
  return names;
}

// One statement against a table: true when it defined its constant; last
// is the value a numbered statement counts from. position receives where
// evaluation stopped within source.
bool runStatement(SkinExpression& constants, const char* begin, std::size_t length, double& last,
                  std::string* numberedSource, int* position) {
  // Tested before the copy, as the buffer holds 259 characters and the terminator.
  if (length > static_cast<std::size_t>(kMaxConstantsStatement)) return false;
  char statement[kMaxConstantsStatement + 1];
  std::memcpy(statement, begin, length);
  statement[length] = '\0';
  // Room for the statement, " = " and any int.
  char numbered[kMaxConstantsStatement + 16];
  const char* source = statement;
  if (std::memchr(statement, '=', length) == nullptr) {
    // After "A = 4", a lone "B" runs as "B = 5". The count starts from 0, so a first statement
    // without "=" gets 1.
    const int32_t n = truncateToInt(last + 1);
    // The longest case takes 259 + 3 + 11 + 1 = 274 of the 275 bytes, with -2147483648 as the
    // number.
    std::snprintf(numbered, sizeof numbered, "%s = %d", statement, static_cast<int>(n));
    source = numbered;
  }
  if (numberedSource != nullptr) *numberedSource = source;
  int p = 0;
  double value = 0;
  if (!constants.evaluateStatement(source, p, value)) return false;
  // Reached only on success, so a failed statement leaves the numbering where it was.
  last = value;
  if (position != nullptr) *position = p;
  return true;
}

}  // namespace

int createConstants(const TagList& tags, SkinExpression& constants) { return createConstants(tags, constants, nullptr); }

int createConstants(const TagList& tags, SkinExpression& constants, ConstantsReport* report) {
  const char* text = findTag(tags, nullptr);
  if (text == nullptr) return 1;
  double last = 0;
  double writtenLast = 0;
  int line = tags.element != nullptr ? tags.element->textLine : 0;
  const char* p = text;
  auto separator = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
  for (;;) {
    // Runs of separators and blanks are skipped together, so "A,,B" holds two statements and the
    // gap takes no number. Only "\n" advances the line, which counts "\r\n" once; an unknown line
    // stays 0.
    while (*p != '\0' && (separator(*p) || *p == ' ' || *p == '\t')) {
      if (*p == '\n' && line > 0) ++line;
      ++p;
    }
    if (*p == '\0') break;
    const char* begin = p;
    while (*p != '\0' && !separator(*p)) ++p;
    const std::size_t length = static_cast<std::size_t>(p - begin);
    std::string source;
    int position = 0;
    const bool ok = runStatement(constants, begin, length, last, report != nullptr ? &source : nullptr, &position);
    if (!ok) platform::showMessage("---", "Expression parser error", platform::MessageIcon::None);
    if (report == nullptr) continue;

    const std::string statement(begin, length);
    const bool numbered = statement.find('=') == std::string::npos;
    if (!ok) {
      std::string why;
      if (length > static_cast<std::size_t>(kMaxConstantsStatement)) {
        why = "is longer than " + std::to_string(kMaxConstantsStatement) + " characters";
      } else if (numbered) {
        why = "is no constant name (a statement without \"=\" names one constant, which takes the next number)";
      } else {
        why = "cannot be evaluated";
        const std::string undefined = undefinedNames(constants, statement);
        if (!undefined.empty()) why += ": " + undefined + " not defined before it";
      }
      report->statementFailed(line, statement, why);
    } else {
      // The evaluator stops at the first character that is no operator;
      // what follows is dropped without a word.
      const std::size_t rest = source.find_first_not_of(" \t", static_cast<std::size_t>(position));
      if (rest != std::string::npos && rest < statement.size()) {
        report->statementCutShort(line, statement, statement.substr(rest));
      }
    }
    // The numbering as written: a failing numbered statement still counts.
    if (!runStatement(report->written, begin, length, writtenLast, nullptr, nullptr) && numbered) {
      writtenLast = static_cast<double>(truncateToInt(writtenLast + 1));
    }
    if (!ok && numbered && report->firstShiftLine < 0) report->firstShiftLine = line;
  }
  return 1;
}
