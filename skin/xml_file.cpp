// Reading a skin or wizard file from disk; the parser itself stays free of
// system calls.
#include <vector>

#include "platform/files.h"
#include "skin/xml_reader.h"

XmlNode* loadXmlFile(const char* path, const std::string& confiningRealFolder, platform::ReadStatus* status,
                     XmlParseError* error) {
  if (status != nullptr) *status = platform::ReadStatus::Missing;
  if (path == nullptr) return nullptr;
  std::vector<char> bytes;
  const platform::ReadStatus read =
      platform::readFile(path, bytes, kMaxXmlFileBytes, platform::ReadMode::Text, confiningRealFolder);
  if (status != nullptr) *status = read;
  if (read != platform::ReadStatus::Ok) return nullptr;
  return parseXmlBytes(bytes.data(), bytes.size(), error);
}
