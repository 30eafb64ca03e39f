// The skin objects autodisp, display, anydisp, optionmenu and skinselector.

#include <cstdio>
#include <cstring>

#include "gui/cframe.h"
#include "gui/coptionmenu.h"
#include "platform/message_box.h"
#include "skin/catalogue.h"
#include "skin/displays.h"
#include "skin/object_reader.h"
#include "skin/skin_discovery.h"
#include "skin/skin_editor.h"
#include "skin/skin_geometry.h"
#include "skin/skin_names.h"
#include "vst/audio_effect.h"

namespace {

constexpr const char* kBitmapNotFound = "Bitmap not found";

// The optional bitmap named by tag: none when absent; false after the
// message when the lookup yields nothing.
bool optionalBitmap(ObjectTagReader& read, const char* tag, CBitmap*& bitmap) {
  // Cleared before the tag is read, so the caller finds no stale pointer whichever way this
  // returns. A null bitmap therefore goes with true when the tag is absent and with false when the
  // lookup failed; the result tells the two apart.
  bitmap = nullptr;
  char name[128];
  if (!read.optionalText(tag, name)) return true;
  bitmap = lookupBitmap(read.context, name, kBitmapNotFound);
  return bitmap != nullptr;
}

// The tags every text field reads: x, y, w, h, [id,] style, bitmap_bk.
struct FieldTags {
  CRect size;
  int32_t id = 0;
  int32_t style = 0;
  CBitmap* background = nullptr;
};

// Reads the numbers first and tests read.ok once after them, so nothing is converted or looked up
// when one has failed. The background comes last for the same reason. On false the field may be
// partly filled and must not be used.
bool readField(ObjectTagReader& read, bool withId, FieldTags& field) {
  const double x = read.required("x");
  const double y = read.required("y");
  const double w = read.required("w");
  const double h = read.required("h");
  // Without withId the tag is not asked for at all, so an element lacking it does not fail. The
  // callers that pass false give their view a fixed tag and ignore field.id.
  const double id = withId ? read.required("id") : 0.0;
  const double style = read.optional("style", 0.0);
  if (!read.ok) return false;
  field.size = skinRect(x, y, w, h);
  field.id = skinCoordinate(id);
  field.style = skinCoordinate(style);
  return optionalBitmap(read, "bitmap_bk", field.background);
}

// The tags of a menu: x, y, w, h, [id,] style, bitmap_bk, bitmap_bk_active.
struct MenuTags {
  CRect size;
  int32_t id = 0;
  int32_t style = 0;
  CBitmap* background = nullptr;
  CBitmap* active = nullptr;
};

// Extends readField with the second bitmap. No view exists yet while this runs, so a caller that
// gets false can return at once with nothing to undo.
bool readMenu(ObjectTagReader& read, bool withId, MenuTags& menu) {
  FieldTags field;
  if (!readField(read, withId, field)) return false;
  menu.size = field.size;
  menu.id = field.id;
  menu.style = field.style;
  menu.background = field.background;
  return optionalBitmap(read, "bitmap_bk_active", menu.active);
}

// Entries from the first child named list: one per child named entry.
void addListEntries(COptionMenu* menu, const XmlNode* element) {
  const XmlNode* list = element->firstChild;
  while (list != nullptr && !sameSkinName(list->name, "list")) list = list->nextSibling;
  // An element that has children but no list ends up with an empty menu: createOptionMenu has
  // already chosen this path over fillMenu by then.
  if (list == nullptr) return;
  for (const XmlNode* entry = list->firstChild; entry != nullptr; entry = entry->nextSibling) {
    // Other elements in the list take no position, while an entry without text still adds an empty
    // one. Positions matter because a bound menu maps entry i of n to the value i / (n - 1), so
    // one entry more or less shifts the values of the others.
    if (!sameSkinName(entry->name, "entry")) continue;
    // Entries are cut to the menu's limit by the menu itself.
    menu->addEntry(entry->text != nullptr ? entry->text : "");
  }
}

}  // namespace

// Reads its tags itself rather than through readField, because link is a further required number
// that must be checked before any bitmap is looked up. The id becomes the view's tag, whereas link
// selects the parameter shown; the two are independent. Every check comes before the display is
// allocated.
int createAutoDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double w = read.required("w");
  const double h = read.required("h");
  const double id = read.required("id");
  const double style = read.optional("style", 0.0);
  const double link = read.required("link");
  if (!read.ok) return 0;
  const int32_t parameter = skinCoordinate(link);
  // The display passes this index to the effect whenever it draws, so an index outside the
  // parameters has to be refused here, before the object exists.
  if (!editor.isParameterIndex(parameter)) {
    platform::showMessage("Skin Error", "Error attempting to link a display to an invalid parameter id",
                          platform::MessageIcon::None);
    return 0;
  }
  CBitmap* background = nullptr;
  if (!optionalBitmap(read, "bitmap_bk", background)) return 0;
  auto* display = new AutoValueDisplay(editor.getEffect(), parameter, skinRect(x, y, w, h), skinCoordinate(id),
                                       background, skinCoordinate(style));
  editor.applyTextAttributes(display, typeName, tags, context);
  if (!editor.addObjectView(display, typeName)) return 0;
  // Registered after the view was accepted, so the list never names a display that addObjectView
  // refused. The parameter is stored beside the view to pair the two.
  editor.autoDisplays.append(AutoDisplayRef{display, parameter});
  return 1;
}

// Passing the editor as listener is what makes the field clickable: TextDisplay::onMouseDown
// reports a left press to it together with the view. The constructor takes no tag, so the id is
// set separately, before the view is added.
int createTextDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  FieldTags field;
  if (!readField(read, true, field)) return 0;
  auto* display = new TextDisplay(field.size, field.background, field.style, &editor);
  editor.applyTextAttributes(display, typeName, tags, context);
  display->setTag(field.id);
  return editor.addObjectView(display, typeName) ? 1 : 0;
}

// Uses the same class as createTextDisplay but with no listener, so presses on the hint line are
// left unhandled. Its tag is a constant, which is why no id is read.
int createHintDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  FieldTags field;
  if (!readField(read, false, field)) return 0;
  auto* display = new TextDisplay(field.size, field.background, field.style, nullptr);
  editor.applyTextAttributes(display, typeName, tags, context);
  display->setTag(SkinEditor::kHintDisplayTag);
  if (!editor.addObjectView(display, typeName)) return 0;
  // When a skin holds several of these elements, the last one made takes over both this pointer
  // and the idle text.
  editor.hintDisplay = display;
  // What the line shows while no control is under the mouse (empty without
  // the tag).
  char idle[sizeof editor.hintIdleText];
  // Any result but 1 counts as no text. Storing the empty string, rather than skipping the copy,
  // also clears what an earlier hint element left. The buffer has the size of the editor's field,
  // so the copy below cuts nothing.
  if (getTag(typeName, "idle", tags, true, idle) != 1) idle[0] = '\0';
  std::snprintf(editor.hintIdleText, sizeof editor.hintIdleText, "%s", idle);
  return 1;
}

int createOptionMenu(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  MenuTags tagsRead;
  if (!readMenu(read, true, tagsRead)) return 0;
  auto* menu = new COptionMenu(tagsRead.size, &editor, tagsRead.id, tagsRead.background, tagsRead.active,
                               tagsRead.style);
  // Any child at all makes the element the source of the entries; without children the editor
  // fills the menu according to its id.
  if (tags.element != nullptr && tags.element->firstChild != nullptr) {
    addListEntries(menu, tags.element);
  } else {
    editor.fillMenu(menu, tagsRead.id);
  }
  const bool bound = editor.isParameterIndex(tagsRead.id);
  // Runs after the entries are in place because the position depends on their number: with 5
  // entries a value of 0.5 gives trunc(4 * 0.5 + 0.5) = 2, the middle one, while a menu still
  // empty would give 0. An id that is no parameter index leaves the menu's value alone.
  if (bound) {
    const float value = editor.getEffect()->getParameter(tagsRead.id);
    menu->setValue(static_cast<float>(menuEntryForValue(value, menu->getNbEntries())));
  }
  editor.applyTextAttributes(menu, typeName, tags, context);
  if (!editor.addObjectView(menu, typeName)) return 0;
  // Listed after addObjectView succeeded, and just for bound menus, so the list holds no id from a
  // menu that was refused.
  if (bound) editor.indexControls.append(tagsRead.id);
  return 1;
}

// Differs from createOptionMenu in that the tag is fixed and the entries come from the editor's
// skin names, so children of the element are not looked at.
int createSkinSelector(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  MenuTags tagsRead;
  if (!readMenu(read, false, tagsRead)) return 0;
  auto* menu = new COptionMenu(tagsRead.size, &editor, SkinEditor::kSkinSelectorTag, tagsRead.background,
                               tagsRead.active, tagsRead.style);
  // Adds one entry per name in list order, so the position of an entry matches the index of its
  // skin in editor.skinNames. The buffer holds the 255 characters of kMaxDisplayText plus the
  // terminator.
  for (const SkinName& skin : editor.skinNames) {
    char entry[kMaxDisplayText + 1];
    skinSelectorEntryText(skin.name, entry, sizeof entry);
    menu->addEntry(entry);
  }
  editor.applyTextAttributes(menu, typeName, tags, context);
  return editor.addObjectView(menu, typeName) ? 1 : 0;
}
