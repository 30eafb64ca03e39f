/*
 * Recursive-descent parser that turns a zero-terminated text into a tree of heap-allocated nodes.
 * parseXmlBytes refuses UTF-16 and hands a terminated copy to parseXmlText, which runs parseAt on
 * the first element; parseAt reads a name and its attributes, then calls parseContent, which calls
 * parseAt again for the children. Positions are offsets into the text, and -1 means failure: it
 * travels up, and parseAt frees the node it was building at each level. One Parse object serves
 * all levels of a run and holds the line counter and the first fault.
 */
#include "skin/xml_reader.h"

#include <cstring>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) { return isLetter(c) || isDigit(c) || c == '_'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Needs no length: the terminating zero is not a blank, so the loop stops there at the latest.
long skipBlanks(const char* text, long p) {
  while (isBlank(text[p])) ++p;
  return p;
}

// Returns p itself when no name character stands there, so a name can come out empty. A hyphen,
// dot or colon ends a name.
long nameEnd(const char* text, long p) {
  while (isNameChar(text[p])) ++p;
  return p;
}

// The result comes from new[] and must be released with delete[]. An empty range gives an empty
// string, not nullptr.
char* copyRange(const char* text, long begin, long end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  char* s = new char[n + 1];
  std::memcpy(s, text + begin, n);
  s[n] = '\0';
  return s;
}

// b points into the text and has no terminator of its own, hence its length. a must end exactly
// where b does: "knob" against "kno" passes the loop and fails on the last check.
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

// The line of a position, counted forward from the last one asked for.
struct Lines {
  const char* text;
  long position = 0;
  int line = 1;
  int at(long p) {
    if (p < position) {
      position = 0;
      line = 1;
    }
    for (; position < p && text[position] != '\0'; ++position) line += text[position] == '\n' ? 1 : 0;
    return line;
  }
};

// The parse of one text: where lines are, and the first fault met.
struct Parse {
  explicit Parse(const char* t) : text(t), lines{t} {}
  const char* text;
  Lines lines;
  XmlParseError error;
  long fail(XmlError kind, long p, const char* element = nullptr, std::string found = std::string()) {
    // Later faults do not overwrite the first. The element name is copied into the error because
    // parseAt frees the node that owns it soon afterwards.
    if (error.kind == XmlError::NoError) {
      error.kind = kind;
      error.line = lines.at(p);
      if (element != nullptr) error.element = element;
      error.found = std::move(found);
    }
    // Returning -1 lets callers report and leave in one statement.
    return -1;
  }
};

// Declared ahead because parseContent and parseAt call each other.
long parseAt(Parse& parse, long p, XmlNode** out, int depth);

// Reads the attributes of a start tag from p (blanks already skipped).
// Returns the position behind them or -1.
long parseAttributes(Parse& parse, long p, XmlNode* node) {
  const char* text = parse.text;
  // tail is the link to fill next, so attributes keep their written order; a repeated name gives
  // two entries.
  XmlAttribute** tail = &node->firstAttribute;
  while (isLetter(text[p]) || text[p] == '_') {
    const long nameBegin = p;
    p = nameEnd(text, p);
    const long nameStop = p;
    p = skipBlanks(text, p);
    // p is already behind the name, so the loop moves on: in `a b="1"` the name a is dropped and b
    // is read next.
    if (text[p] != '=') continue;  // a name without a value is dropped
    p = skipBlanks(text, p + 1);
    if (text[p] != '"') return parse.fail(XmlError::BadAttribute, p, node->name);
    const long valueBegin = p + 1;
    // The value runs to the next double quote, wherever it is, and may hold "<", ">" and line
    // breaks.
    const char* close = std::strchr(text + valueBegin, '"');
    if (close == nullptr) return parse.fail(XmlError::BadAttribute, p, node->name);
    const long valueEnd = close - text;
    // Linked to the node at once, so a fault in a later attribute releases this one with the node.
    auto* a = new XmlAttribute{copyRange(text, nameBegin, nameStop), nullptr, nullptr};
    if (valueEnd > valueBegin) a->value = copyRange(text, valueBegin, valueEnd);
    *tail = a;
    tail = &a->next;
    p = skipBlanks(text, valueEnd + 1);
  }
  return p;
}


// The content of node from p (just behind ">"), up to and including its
// closing tag. Returns the position behind the closing tag or -1.
long parseContent(Parse& parse, long p, XmlNode* node, int depth) {
  const char* text = parse.text;
  XmlNode** tail = &node->firstChild;
  for (;;) {
    // Blanks before a run are skipped, so indentation between tags never becomes text. Blanks at
    // the end of a run are kept.
    p = skipBlanks(text, p);
    if (text[p] == '\0') return parse.fail(XmlError::NotClosed, p, node->name);
    const long runBegin = p;
    while (text[p] != '\0' && text[p] != '<') ++p;
    if (p > runBegin) {
      // A later run replaces an earlier one: `<a>x<b/>y</a>` leaves "y".
      delete[] node->text;
      node->text = copyRange(text, runBegin, p);
      node->textLine = parse.lines.at(runBegin);
    }
    if (text[p] == '\0') return parse.fail(XmlError::NotClosed, p, node->name);
    // text[p] is "<" here, so p + 1 is at worst the terminator.
    if (text[p + 1] == '/') {
      const long tagBegin = p;
      p = skipBlanks(text, p + 2);
      const long closeBegin = p;
      p = nameEnd(text, p);
      const long closeEnd = p;
      p = skipBlanks(text, p);
      const std::string found(text + closeBegin, static_cast<std::size_t>(closeEnd - closeBegin));
      // Tested before the name, so an unfinished closing tag is reported as such even when it also
      // names another element.
      if (text[p] != '>') return parse.fail(XmlError::TagNotClosed, tagBegin, node->name, found);
      if (!sameNameIgnoringCase(node->name, text + closeBegin, closeEnd - closeBegin)) {
        return parse.fail(XmlError::WrongClosingTag, tagBegin, node->name, found);
      }
      return p + 1;
    }
    XmlNode* child = nullptr;
    p = parseAt(parse, p, &child, depth + 1);
    // The failed child has already been freed by parseAt; children linked earlier go when the
    // caller frees node.
    if (p < 0) return -1;
    *tail = child;
    tail = &child->nextSibling;
  }
}

long parseAt(Parse& parse, long p, XmlNode** out, int depth) {
  const char* text = parse.text;
  p = skipBlanks(text, p);
  // The first element has depth 0, so depth 256 still parses and 257 fails. Checked before the
  // node is allocated, so there is nothing to release.
  if (depth > kMaxXmlDepth) return parse.fail(XmlError::TooDeep, p);
  if (text[p] != '<' || !isLetter(text[p + 1])) {
    if (depth > 0 && text[p] == '<' && text[p + 1] == '!') return parse.fail(XmlError::Comment, p);
    if (depth > 0) return parse.fail(XmlError::NotAnElement, p);
    return -1;  // the caller of the first element tells why
  }
  const long nameBegin = p + 1;
  const long start = p;
  p = nameEnd(text, nameBegin);
  // The node owns its name from here on, and every failure below must pass the freeXmlTree call at
  // the end.
  auto* node = new XmlNode{nullptr, nullptr, nullptr, copyRange(text, nameBegin, p), nullptr, parse.lines.at(start), 0};
  p = parseAttributes(parse, skipBlanks(text, p), node);
  if (p >= 0) {
    if (text[p] == '/') {
      p = skipBlanks(text, p + 1);
      p = text[p] == '>' ? p + 1 : parse.fail(XmlError::TagNotClosed, start, node->name);
    } else if (text[p] == '>') {
      p = parseContent(parse, p + 1, node, depth);
    } else if (text[p] == '\0') {
      p = parse.fail(XmlError::TagNotClosed, start, node->name);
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

// The fault is dropped with the local Parse; callers who need the reason use parseXmlText. Only a
// negative position is refused, so the caller must keep it within the text.
long parseElement(const char* text, long position, XmlNode** node) {
  if (text == nullptr || position < 0 || node == nullptr) return -1;
  Parse parse(text);
  return parseAt(parse, position, node, 0);
}

XmlNode* parseXmlText(const char* text, XmlParseError* error) {
  if (text == nullptr) return nullptr;
  Parse parse(text);
  XmlNode* root = nullptr;
  if (parseAt(parse, 0, &root, 0) >= 0) return root;
  // No recorded fault means that parseAt turned down the very first character at depth 0.
  if (parse.error.kind == XmlError::NoError) {
    // Nothing where the first element should start: say what is there.
    const long p = skipBlanks(text, 0);
    XmlError kind = XmlError::TextBefore;
    if (text[p] == '\0') {
      kind = XmlError::NoElement;
    } else if (std::strncmp(text + p, "\xEF\xBB\xBF", 3) == 0) {
      kind = XmlError::ByteOrderMark;
    } else if (std::strncmp(text + p, "<?", 2) == 0) {
      kind = XmlError::Declaration;
    } else if (std::strncmp(text + p, "<!", 2) == 0) {
      kind = XmlError::Declaration;  // a comment before the first element, said the same way
    }
    parse.fail(kind, p);
  }
  // error is written on this path only; a successful parse leaves it as it was.
  if (error != nullptr) *error = parse.error;
  return nullptr;
}

XmlNode* parseXmlBytes(const char* bytes, std::size_t size, XmlParseError* error) {
  // Past the end it yields 0x100, which no real byte equals, so files of no or one byte need no
  // separate test.
  const auto byte = [&](std::size_t i) { return i < size ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
  const bool bom16 = (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF);
  // "<" as UTF-16 without a byte order mark, in either byte order.
  const bool bare16 = (byte(0) == '<' && byte(1) == 0) || (byte(0) == 0 && byte(1) == '<');
  if (bom16 || bare16) {
    if (error != nullptr) {
      *error = XmlParseError{};
      error->kind = XmlError::Utf16;
      error->line = 1;
    }
    return nullptr;
  }
  // The copy supplies the terminator that the parser relies on.
  const std::string text(bytes, size);
  return parseXmlText(text.c_str(), error);
}

std::string describeXmlError(const XmlParseError& error) {
  // NotAnElement is recorded without an element, so its sentence ends in "inside an element".
  const std::string element = error.element.empty() ? std::string("an element") : "<" + error.element + ">";
  switch (error.kind) {
    case XmlError::NoError:
      return "no error";
    case XmlError::NoElement:
      return "the file holds no element";
    case XmlError::ByteOrderMark:
      return "the file starts with a UTF-8 byte order mark, which the format does not take: save it without one";
    case XmlError::Utf16:
      return "the file is saved as UTF-16; save it as UTF-8 or an 8-bit code page";
    case XmlError::Declaration:
      return "the format takes no declaration or comment before the root element; remove this line";
    case XmlError::Comment:
      return "the format takes no comments; remove this one";
    case XmlError::TextBefore:
      return "text before the first element";
    case XmlError::TooDeep:
      return "elements are nested deeper than " + std::to_string(kMaxXmlDepth) + " levels";
    case XmlError::BadAttribute:
      return "an attribute of " + element + " has no value in double quotes";
    case XmlError::TagNotClosed:
      return "the tag of " + element + " is not closed with \">\"";
    case XmlError::NotClosed:
      return "the file ends before " + element + " is closed (a truncated file, or a closing tag missing)";
    case XmlError::WrongClosingTag:
      return "</" + error.found + "> does not close " + element + ", which is open here";
    case XmlError::NotAnElement:
      return "\"<\" that starts no element inside " + element;
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "not well formed";
}

void freeXmlTree(XmlNode* node) {
  // Siblings are released in a loop and only children recurse, so the
  // depth of recursion is the nesting depth, which the parser bounds.
  while (node != nullptr) {
    // Read before the node is deleted.
    XmlNode* next = node->nextSibling;
    freeXmlTree(node->firstChild);
    freeAttributes(node->firstAttribute);
    delete[] node->text;
    delete[] node->name;
    delete node;
    node = next;
  }
}
