#pragma once
// The skin objects that show text or offer a pop-up menu, and the rules
// they share with the editor:
//   autodisp      the display text of one parameter (AutoValueDisplay)
//   display       a clickable text field (TextDisplay with the editor as listener)
//   anydisp       the hint line: the parameter under the mouse (TextDisplay, tag 980)
//   optionmenu    a menu of fixed entries, usually bound to a parameter
//   skinselector  the menu of installed skins (tag 999)

#include <cstdint>

// Fixed tags.
constexpr int32_t kHintDisplayTag = 980;
constexpr int32_t kSkinSelectorTag = 999;
constexpr int32_t kPlaceholderSubMenuTag = 444;

// Longest text a display shows, in characters; longer texts are cut.
constexpr int kMaxDisplayText = 255;

// Removes one unit suffix from a parameter's display text, in place: a
// trailing "%"; otherwise a trailing "Hz", "ms" or "st"; otherwise a
// trailing "cts". Case-sensitive; a text shorter than the suffix keeps it.
void stripUnitSuffix(char* text);

// A menu bound to a parameter shows entry trunc((n - 1) * value + 0.5) of
// its n entries; values outside 0..1 stop at the first or last entry. An
// empty menu gives 0.
int32_t menuEntryForValue(float value, int32_t entryCount);

// Choosing entry i of n sets the parameter to i / (n - 1). False, and
// nothing to send, when the menu has fewer than two entries.
bool menuValueForEntry(int32_t entry, int32_t entryCount, float& value);

// The selector's entry for a skin folder: "Default Skin" for a folder named
// skin (without regard to case), otherwise the name with its first
// character in upper case; cut to kMaxDisplayText characters.
void skinSelectorEntryName(const char* folderName, char (&entry)[kMaxDisplayText + 1]);
