#include "skin/tags.h"

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "skin/skin_names.h"

namespace {

void copyCut(char* out, std::size_t outSize, const char* in) {
  if (outSize == 0) return;
  std::size_t n = in != nullptr ? std::strlen(in) : 0;
  if (n > outSize - 1) n = outSize - 1;
  if (n > 0) std::memcpy(out, in, n);
  out[n] = '\0';
}

void skinError(const char* format, const char* tagName, const char* objectName) {
  char text[512];
  std::snprintf(text, sizeof text, format, tagName, objectName);
  platform::showMessage("Skin Error", text, platform::MessageIcon::Error);
}

int32_t truncateToInt(double v) { return SkinExpression::toInt32(v); }

}  // namespace

void buildTagList(TagList& tags, const XmlNode* element) {
  tags.entries.clear();
  tags.element = element;
  tags.text = element != nullptr ? element->text : nullptr;
  if (element == nullptr) return;
  for (const XmlAttribute* a = element->firstAttribute; a != nullptr; a = a->next) {
    TagEntry e;
    copyCut(e.name, sizeof e.name, a->name);
    copyCut(e.value, sizeof e.value, a->value);
    if (tags.entries.append(e) == nullptr) break;
  }
}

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
  if (getTag(objectName, "default", tags, true, value, constants) == 1) return static_cast<float>(value);
  return current;
}

int createConstants(const TagList& tags, SkinExpression& constants) {
  const char* text = findTag(tags, nullptr);
  if (text == nullptr) return 1;
  double last = 0;
  const char* p = text;
  auto separator = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
  for (;;) {
    while (*p != '\0' && (separator(*p) || *p == ' ' || *p == '\t')) ++p;
    if (*p == '\0') break;
    const char* begin = p;
    while (*p != '\0' && !separator(*p)) ++p;
    const std::size_t length = static_cast<std::size_t>(p - begin);

    bool ok = false;
    if (length <= static_cast<std::size_t>(kMaxConstantsStatement)) {
      char statement[kMaxConstantsStatement + 1];
      std::memcpy(statement, begin, length);
      statement[length] = '\0';
      // Room for the statement, " = " and any int.
      char numbered[kMaxConstantsStatement + 16];
      const char* source = statement;
      if (std::memchr(statement, '=', length) == nullptr) {
        const int32_t n = truncateToInt(last + 1);
        std::snprintf(numbered, sizeof numbered, "%s = %d", statement, static_cast<int>(n));
        source = numbered;
      }
      int position = 0;
      double value = 0;
      if (constants.evaluateStatement(source, position, value)) {
        last = value;
        ok = true;
      }
    }
    if (!ok) platform::showMessage("---", "Expression parser error", platform::MessageIcon::None);
  }
  return 1;
}
