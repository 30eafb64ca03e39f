// The skin object wizard: a menu of the presets of a wizard file.

#include <cstdint>
#include <cstdio>

#include "gui/coptionmenu.h"
#include "platform/message_box.h"
#include "skin/catalogue.h"
#include "skin/object_reader.h"
#include "skin/skin_editor.h"
#include "skin/skin_geometry.h"
#include "skin/skin_names.h"
#include "skin/wizards.h"

namespace {

// The source tag as written: the tag list keeps 127 characters of a value,
// and a cut path could name another file.
const char* sourceTag(const TagList& tags) {
  // The element's own attribute comes first; the list is only the fallback. An attribute without a
  // value gives "" and not nullptr, so createWizard treats it as specified and leaves the refusal
  // to the path check.
  if (tags.element != nullptr) {
    for (const XmlAttribute* a = tags.element->firstAttribute; a != nullptr; a = a->next) {
      if (sameSkinName(a->name, "source")) return a->value != nullptr ? a->value : "";
    }
  }
  return findTag(tags, "source");
}

}  // namespace

// Everything that can fail without the menu is checked before it is allocated; later failures have
// to undo what was done.
int createWizard(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double w = read.required("w");
  const double h = read.required("h");
  const double style = read.optional("style", 0.0);
  if (!read.ok) return 0;
  // Records carry the wizard's number in 16 bits.
  if (editor.wizardCount >= INT16_MAX) {
    char text[160];
    std::snprintf(text, sizeof text, "Object %s skipped: a skin has at most %d wizards", typeName,
                  static_cast<int>(INT16_MAX));
    platform::showMessage("Skin Error", text, platform::MessageIcon::None);
    return 0;
  }
  const char* source = sourceTag(tags);
  if (source == nullptr) {
    platform::showMessage("Skin error", "Source file for wizard not specified", platform::MessageIcon::None);
    return 0;
  }
  CBitmap* background = nullptr;
  CBitmap* active = nullptr;
  char name[128];
  // An absent tag leaves the bitmap null and the wizard is still built; a named bitmap that is not
  // found ends it.
  if (read.optionalText("bitmap_bk", name) && (background = lookupBitmap(context, name, "Bitmap not found")) == nullptr) {
    return 0;
  }
  if (read.optionalText("bitmap_bk_active", name) &&
      (active = lookupBitmap(context, name, "Bitmap not found")) == nullptr) {
    return 0;
  }
  // Number and tag come from the same count, which ties records to their menu: the third wizard
  // has number 2 and tag 1002.
  const int16_t number = static_cast<int16_t>(editor.wizardCount);
  auto* menu = new COptionMenu(skinRect(x, y, w, h), &editor, kWizardFirstTag + editor.wizardCount, background,
                               active, skinCoordinate(style));
  const int32_t entriesBefore = editor.wizardEntries.count;
  GrowArray<WizardPresetName> names;
  char path[kMaxWizardPath + 1];
  // Reported before loading, so a file that then fails to load is reported too.
  if (context.reporter != nullptr && wizardSourcePath(context.places.folder, source, path)) {
    context.reporter->fileUsed(path);
  }
  if (!loadWizardFile(context.places.folder, source, number, context.constants, names, editor.wizardEntries,
                      &context.wizardFiles)) {
    // Only the menu needs undoing here, as a failed load leaves wizardEntries as it was.
    delete menu;
    return 0;
  }
  // Entries are added in file order, so an entry's index is its preset number.
  for (const WizardPresetName& preset : names) menu->addEntry(preset.text);
  editor.applyTextAttributes(menu, typeName, tags, context);
  if (!editor.addObjectView(menu, typeName)) {
    // wizardCount has not advanced, so the next wizard takes the same number; records left behind
    // would join its presets.
    editor.wizardEntries.count = entriesBefore;
    return 0;
  }
  ++editor.wizardCount;
  return 1;
}
