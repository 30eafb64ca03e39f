#pragma once
// The reader of skin and wizard files: a plain subset of XML made of
// elements, double-quoted attributes and text. No declarations, comments,
// entities or single quotes. A file holds one tree, its first element;
// anything behind it is ignored.
//
// The parser works on a zero-terminated text in memory and calls nothing of
// the system; loadXmlFile() reads the file through the platform layer.

#include <cstddef>
#include <string>

namespace platform {
enum class ReadStatus;
}

struct XmlAttribute {
  char* name;   // as written
  char* value;  // between the quotes, unchanged; nullptr when empty
  XmlAttribute* next;
};

struct XmlNode {
  XmlAttribute* firstAttribute;
  XmlNode* nextSibling;
  XmlNode* firstChild;
  char* name;  // as written
  char* text;  // the last run of text before the closing tag or a child; may be nullptr
  int line;      // the line its start tag begins on, from 1
  int textLine;  // the line text begins on (0 without text)
};

// Why a text did not parse, and where.
enum class XmlError {
  NoError,
  NoElement,        // nothing but blanks
  ByteOrderMark,    // a UTF-8 byte order mark before the first element
  Utf16,            // the text is UTF-16 (a byte order mark or zero bytes)
  Declaration,      // <?xml ...?> or a comment before the first element
  Comment,          // <!-- ... --> (or another <!...>) where an element was expected
  TextBefore,       // other text before the first element
  TooDeep,          // elements nested deeper than kMaxXmlDepth
  BadAttribute,     // an attribute value without its double quotes
  TagNotClosed,     // a start tag that never reaches its ">"
  NotClosed,        // the text ends before the element's closing tag
  WrongClosingTag,  // a closing tag that names another element
  NotAnElement,     // "<" not followed by a letter or "/" inside an element
};

struct XmlParseError {
  XmlError kind = XmlError::NoError;
  int line = 0;         // where the fault is, from 1
  std::string element;  // the element it concerns, when there is one
  std::string found;    // a closing tag's name, for WrongClosingTag
};

// A sentence for a parse error, without the line: "the format takes no
// declaration before the root element".
std::string describeXmlError(const XmlParseError& error);

// Elements nested deeper than this fail to parse, so that a hostile file
// cannot exhaust the stack.
constexpr int kMaxXmlDepth = 256;

// Skin and wizard files larger than this are refused as unreadable.
constexpr std::size_t kMaxXmlFileBytes = 4u * 1024u * 1024u;

// Reads the file in text mode (CR LF reads as LF) and parses its first
// element. nullptr when the file cannot be read, is larger than
// kMaxXmlFileBytes or its first element is not well formed. Only a regular
// file is read; with a confining folder (platform::realFolderPath) only one
// whose real path lies inside it. status, when given, tells how reading the
// file went (Ok for a file that was read, whether or not it parsed).
XmlNode* loadXmlFile(const char* path, const std::string& confiningRealFolder = std::string(),
                     platform::ReadStatus* status = nullptr, XmlParseError* error = nullptr);

// Parses the bytes of a file (not zero-terminated; a zero byte ends the
// text, as in the file reader) and says why it fails: also what the text
// reader cannot see, a UTF-16 file.
XmlNode* parseXmlBytes(const char* bytes, std::size_t size, XmlParseError* error);

// Parses the first element of a zero-terminated text. nullptr on failure,
// with the reason in error when given.
XmlNode* parseXmlText(const char* text, XmlParseError* error = nullptr);

// Parses one element that starts at or after position (after blanks) and
// returns the position just behind it, or -1 on failure. On success *node
// receives the new tree; on failure nothing is left to release.
long parseElement(const char* text, long position, XmlNode** node);

// Releases node, its descendants, the siblings that follow it, their
// attributes and strings. nullptr is allowed.
void freeXmlTree(XmlNode* node);
