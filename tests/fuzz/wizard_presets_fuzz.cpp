// Any text as a wizard file: the presets are read or the file is refused,
// a refused file leaves the record table exactly as it was, and every record
// belongs to this wizard and to one of the presets whose names were read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/message_box.h"
#include "skin/wizards.h"
#include "skin/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::setMessageSink([](void*, const char*, const char*) {}, nullptr);
  const std::string text(reinterpret_cast<const char*>(data), size);
  XmlNode* root = parseXmlText(text.c_str());
  if (root == nullptr) return 0;
  SkinExpression constants;
  constants.defineConstant("DISTORT", 7);
  GrowArray<WizardPresetName> names;
  GrowArray<WizardEntry> entries;
  entries.append(WizardEntry{0, 0, 1, 0.5f});
  const bool ok = readWizardPresets(root, 1, constants, names, entries);
  freeXmlTree(root);
  if (!ok && entries.count != 1) __builtin_trap();
  if (entries[0].wizard != 0 || entries[0].parameter != 1) __builtin_trap();
  for (int32_t i = 1; i < entries.count; ++i) {
    if (entries[i].wizard != 1 || entries[i].preset < 0 || entries[i].preset >= names.count) __builtin_trap();
  }
  if (names.count > kMaxWizardPresets) __builtin_trap();
  return 0;
}
