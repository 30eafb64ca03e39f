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
};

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
                     platform::ReadStatus* status = nullptr);

// Parses the first element of a zero-terminated text. nullptr on failure.
XmlNode* parseXmlText(const char* text);

// Parses one element that starts at or after position (after blanks) and
// returns the position just behind it, or -1 on failure. On success *node
// receives the new tree; on failure nothing is left to release.
long parseElement(const char* text, long position, XmlNode** node);

// Releases node, its descendants, the siblings that follow it, their
// attributes and strings. nullptr is allowed.
void freeXmlTree(XmlNode* node);
