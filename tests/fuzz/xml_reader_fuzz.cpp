// Any bytes as a skin file: the parse either fails or gives a tree whose
// strings are all terminated, and releasing it leaks nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "skin/xml_reader.h"

namespace {

std::size_t walk(const XmlNode* n) {
  std::size_t total = 0;
  for (; n != nullptr; n = n->nextSibling) {
    total += std::strlen(n->name) + (n->text != nullptr ? std::strlen(n->text) : 0);
    for (const XmlAttribute* a = n->firstAttribute; a != nullptr; a = a->next) {
      total += std::strlen(a->name) + (a->value != nullptr ? std::strlen(a->value) : 0);
    }
    total += walk(n->firstChild);
  }
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlNode* root = nullptr;
  const long end = parseElement(text.c_str(), 0, &root);
  if (end >= 0) {
    if (static_cast<std::size_t>(end) > text.size()) __builtin_trap();
    walk(root);
    freeXmlTree(root);
  }
  return 0;
}
