#include "skin/xml_reader.h"

#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

long skipBlanks(const char* text, long p) {
  while (isBlank(text[p])) ++p;
  return p;
}

long nameEnd(const char* text, long p) {
  while (isNameChar(text[p])) ++p;
  return p;
}

char* copyRange(const char* text, long begin, long end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  char* s = new char[n + 1];
  std::memcpy(s, text + begin, n);
  s[n] = '\0';
  return s;
}

bool sameNameIgnoringCase(const char* a, const char* b, long bLength) {
  long i = 0;
  for (; i < bLength; ++i) {
    if (a[i] == '\0' || lower(a[i]) != lower(b[i])) return false;
  }
  return a[i] == '\0';
}

void freeAttributes(XmlAttribute* a) {
  while (a != nullptr) {
    XmlAttribute* next = a->next;
    delete[] a->name;
    delete[] a->value;
    delete a;
    a = next;
  }
}

// Reads the attributes of a start tag from p (blanks already skipped).
// Returns the position behind them or -1.
long parseAttributes(const char* text, long p, XmlNode* node) {
  XmlAttribute** tail = &node->firstAttribute;
  while (isLetter(text[p]) || text[p] == '_') {
    const long nameBegin = p;
    p = nameEnd(text, p);
    const long nameStop = p;
    p = skipBlanks(text, p);
    if (text[p] != '=') continue;  // a name without a value is dropped
    p = skipBlanks(text, p + 1);
    if (text[p] != '"') return -1;
    const long valueBegin = p + 1;
    const char* close = std::strchr(text + valueBegin, '"');
    if (close == nullptr) return -1;
    const long valueEnd = close - text;
    auto* a = new XmlAttribute{copyRange(text, nameBegin, nameStop), nullptr, nullptr};
    if (valueEnd > valueBegin) a->value = copyRange(text, valueBegin, valueEnd);
    *tail = a;
    tail = &a->next;
    p = skipBlanks(text, valueEnd + 1);
  }
  return p;
}

long parseAt(const char* text, long p, XmlNode** out, int depth);

// The content of node from p (just behind ">"), up to and including its
// closing tag. Returns the position behind the closing tag or -1.
long parseContent(const char* text, long p, XmlNode* node, int depth) {
  XmlNode** tail = &node->firstChild;
  for (;;) {
    p = skipBlanks(text, p);
    if (text[p] == '\0') return -1;
    const long runBegin = p;
    while (text[p] != '\0' && text[p] != '<') ++p;
    if (p > runBegin) {
      delete[] node->text;
      node->text = copyRange(text, runBegin, p);
    }
    if (text[p] == '\0') return -1;
    if (text[p + 1] == '/') {
      p = skipBlanks(text, p + 2);
      const long closeBegin = p;
      p = nameEnd(text, p);
      const long closeEnd = p;
      p = skipBlanks(text, p);
      if (text[p] != '>') return -1;
      if (!sameNameIgnoringCase(node->name, text + closeBegin, closeEnd - closeBegin)) return -1;
      return p + 1;
    }
    XmlNode* child = nullptr;
    p = parseAt(text, p, &child, depth + 1);
    if (p < 0) return -1;
    *tail = child;
    tail = &child->nextSibling;
  }
}

long parseAt(const char* text, long p, XmlNode** out, int depth) {
  if (depth > kMaxXmlDepth) return -1;
  p = skipBlanks(text, p);
  if (text[p] != '<' || !isLetter(text[p + 1])) return -1;
  const long nameBegin = p + 1;
  p = nameEnd(text, nameBegin);
  auto* node = new XmlNode{nullptr, nullptr, nullptr, copyRange(text, nameBegin, p), nullptr};
  p = parseAttributes(text, skipBlanks(text, p), node);
  if (p >= 0) {
    if (text[p] == '/') {
      p = skipBlanks(text, p + 1);
      p = text[p] == '>' ? p + 1 : -1;
    } else if (text[p] == '>') {
      p = parseContent(text, p + 1, node, depth);
    }
    // Any other character ends the element without content; the enclosing
    // element reads it as text.
  }
  if (p < 0) {
    freeXmlTree(node);
    return -1;
  }
  *out = node;
  return p;
}

}  // namespace

long parseElement(const char* text, long position, XmlNode** node) {
  if (text == nullptr || position < 0 || node == nullptr) return -1;
  return parseAt(text, position, node, 0);
}

XmlNode* parseXmlText(const char* text) {
  XmlNode* root = nullptr;
  if (parseElement(text, 0, &root) < 0) return nullptr;
  return root;
}

void freeXmlTree(XmlNode* node) {
  // Siblings are released in a loop and only children recurse, so the
  // depth of recursion is the nesting depth, which the parser bounds.
  while (node != nullptr) {
    XmlNode* next = node->nextSibling;
    freeXmlTree(node->firstChild);
    freeAttributes(node->firstAttribute);
    delete[] node->text;
    delete[] node->name;
    delete node;
    node = next;
  }
}
