// Reading a skin or wizard file from disk; the parser itself stays free of
// system calls.
#include <vector>

#include "platform/files.h"
#include "skin/xml_reader.h"

XmlNode* loadXmlFile(const char* path) {
  if (path == nullptr) return nullptr;
  std::vector<char> bytes;
  if (!platform::readWholeFile(path, bytes, kMaxXmlFileBytes, platform::ReadMode::Text)) return nullptr;
  bytes.push_back('\0');
  return parseXmlText(bytes.data());
}
