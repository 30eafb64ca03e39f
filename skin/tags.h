#pragma once
// The tags of one skin object (the attributes of its element) and the
// standard way objects read them: as a string, or as a number evaluated
// against the load's constants, with the skin engine's messages for missing
// and unevaluable tags.

#include <cstddef>
#include <string>

#include "skin/grow_array.h"
#include "skin/skin_expression.h"
#include "skin/xml_reader.h"

struct TagEntry {
  char name[64];    // up to 63 characters; longer names are cut
  char value[128];  // up to 127 characters, longer values are cut; empty without a value
};

struct TagList {
  GrowArray<TagEntry> entries;     // one per attribute, in document order
  const char* text = nullptr;      // the element's text; not owned
  const XmlNode* element = nullptr;  // the object's element; not owned
};

// Fills tags from element: a copy of every attribute, its text and itself.
void buildTagList(TagList& tags, const XmlNode* element);

// The value of the first tag named name (without regard to case), else
// nullptr. With name nullptr, the element's text.
const char* findTag(const TagList& tags, const char* name);

// Reads a tag as a string into out (cut to outSize - 1 characters).
// 1 found; 0 missing and required ("Missing tag %s for object %s" has been
// shown, title "Skin Error"); -1 missing and optional (no message).
int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, char* out,
           std::size_t outSize);

template <std::size_t N>
int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, char (&out)[N]) {
  return getTag(objectName, tagName, tags, optional, out, N);
}

// Reads a tag as a number: the value of its statement, evaluated against
// constants (an assignment "W = 8" also defines W). 1 done; 0 missing and
// required, or evaluation failed ("Error calculating value of tag %s for
// object %s"); -1 missing and optional. out is unchanged unless 1.
int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, double& out,
           SkinExpression& constants);

// The default value for a control from the optional tag "default": its value
// when it evaluates, otherwise current (after the message of a failed
// evaluation).
float defaultValueFromTags(const char* objectName, const TagList& tags, float current,
                           SkinExpression& constants);

// Sets a control's default value from the tag "default", or to its current
// value when the tag is missing or fails.
template <typename Control>
void applyDefault(const char* objectName, const TagList& tags, Control* control, SkinExpression& constants) {
  control->setDefaultValue(defaultValueFromTags(objectName, tags, control->getValue(), constants));
}

// The CONSTANTS object: defines the constants listed in the element's text,
// one statement per line or comma. A statement without "=" names a constant
// numbered one above the previous value. Failing statements show "Expression
// parser error" (title "---") and define nothing. Always returns 1.
int createConstants(const TagList& tags, SkinExpression& constants);

// What createConstants tells a load that reports (skin/load_report.h).
class ConstantsReport {
 public:
  virtual ~ConstantsReport() = default;
  // A statement that defines nothing, on its line (0 when not known), and why.
  virtual void statementFailed(int line, const std::string& statement, const std::string& why) = 0;
  // A statement whose evaluation stopped before its end: rest is dropped.
  virtual void statementCutShort(int line, const std::string& statement, const std::string& rest) = 0;
  // The constants as the file numbers them: a numbered statement that
  // fails still takes its number here, so that what moved can be found.
  SkinExpression written;
  int firstShiftLine = -1;  // the first failing numbered statement's line; -1 none
};

// createConstants, telling report about every statement that fails or is
// cut short.
int createConstants(const TagList& tags, SkinExpression& constants, ConstantsReport* report);

// Longest CONSTANTS statement; longer ones fail with the parser message.
constexpr int kMaxConstantsStatement = 259;
