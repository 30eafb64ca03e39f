#pragma once
// Which skins are installed and which one the editor shows. A skin is a
// subfolder of the plug-in folder that holds skin.xml; the folder "skin" is
// the default. The choice is kept in the SkinName store (platform/settings.h)
// and takes effect at the next load.

#include <cstddef>

#include "platform/settings.h"
#include "skin/skin_context.h"

// The selector's tag.
constexpr int kSkinSelectorTag = 999;

// Fills the context's skinFolder and xmlPath for the current skin of its
// places (the plug-in folder and the store of the choice) and, when
// skinNames is given, appends every installed skin in listing order. A stored
// name whose folder has no skin.xml, or that is not a plain folder name (a
// path, a drive letter, ".."), falls back to "skin" silently.
void locateSkin(SkinContext& context, SkinNameList* skinNames);

// The selector's text for a skin folder: "Default Skin" for "skin" (in any
// case), otherwise the name with its first character in upper case.
void skinSelectorEntryText(const char* folderName, char* out, std::size_t outSize);

// Stores the skin picked in the selector (value is the selector's value) in
// the store.
// Nothing is stored unless 0 <= value < the number of skins. When the choice
// is stored, the "SKIN SELECTED!" box is shown, owned by ownerWindow.
// Returns true when stored. The caller then sets the selector's value to the
// number of skins.
bool selectSkin(const platform::SettingsStore& store, const SkinNameList& skinNames, double value,
                void* ownerWindow);

extern const char* const kSkinSelectedText;
