#pragma once
// The object catalogue: what each element of a skin becomes. The table maps
// a type name (compared without regard to case) to the handler that makes
// the object; the skin editor's createObject dispatches through it.
//
// A handler returns 1 when the object was made (or the element handled), 0
// when it failed after its own message box, and reads its tags with
// getTag, which names the element's own type in its messages. Handlers of
// other units (displays, menus, meters, wizards) sit in the same table.

#include <cstdint>
#include <span>

class SkinEditor;
class SkinContext;
struct TagList;

using SkinObjectHandler = int (*)(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);

struct SkinObjectType {
  const char* name;
  SkinObjectHandler create;  // none for a type whose unit is not built in
  // The tags the handler reads, in its order, separated by spaces: a plain
  // name is required, "?name" optional, "?name=value" optional with the
  // value it takes when absent ("=x" and "=y": the x and y tags). The skin
  // guide (docs/skins.md) is checked against this list by a test.
  const char* tags;
};

// The catalogue, in the order the type names are tested.
std::span<const SkinObjectType> skinObjectTypes();

// Dispatches one object: the handler's result, or -1 for a type name that
// is not in the catalogue (such elements are ignored without a message).
int createCatalogueObject(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);

// The handlers of this unit.
int createBackground(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createUpdateLink(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createSlider(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createKnob(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createOnOffButton(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createVerticalSwitch(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createHorizontalSwitch(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createKickButton(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);

// Helpers for handlers of every unit.
// True when the frame exists; otherwise shows the "Skin Error" message that
// names the object (it comes before the background) and returns false.
bool requireFrame(SkinEditor& editor, const char* typeName);
// The bitmap named by a tag, looked up in the load's cache; none after the
// message box (text: the name as written, title as given) when the lookup
// yields nothing.
class CBitmap;
CBitmap* lookupBitmap(SkinContext& context, const char* name, const char* notFoundTitle);
// True for a flag tag whose first character is "y", "Y" or "1".
bool skinFlag(const char* text);
