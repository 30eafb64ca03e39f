#pragma once
// The skin objects that show text or offer a pop-up menu, and the rules
// they share with the editor:
//   autodisp      the display text of one parameter (AutoValueDisplay)
//   display       a clickable text field (TextDisplay with the editor as listener)
//   anydisp       the hint line: the parameter under the mouse (TextDisplay, tag 980)
//   optionmenu    a menu of fixed entries, usually bound to a parameter
//   skinselector  the menu of installed skins (tag 999)

#include <cstdint>

#include "gui/cparamdisplay.h"

class AudioEffect;
class CControlListener;

// Longest text a display shows, in characters; longer texts are cut.
constexpr int kMaxDisplayText = 255;

// The display text of one parameter, as the effect formats it, without its
// unit suffix (stripUnitSuffix). It has no listener and takes no value; the
// editor redraws it whenever its parameter changes.
class AutoValueDisplay : public CParamDisplay {
 public:
  AutoValueDisplay(AudioEffect* effect, int32_t link, const CRect& size, int32_t tag, CBitmap* background,
                   int32_t style);

  void draw(CDrawContext* context) override;
  int32_t getLink() const { return link_; }
  // The text draw() shows.
  void getDisplayText(char (&text)[kMaxDisplayText + 1]) const;

 private:
  AudioEffect* effect_;
  int32_t link_;
};

// A field that shows a text set from outside ("init" at first). A left
// press tells the listener, if there is one, with the view itself; the
// view's value does not change.
class TextDisplay : public CParamDisplay {
 public:
  TextDisplay(const CRect& size, CBitmap* background, int32_t style, CControlListener* listener);

  // Copies text (cut to kMaxDisplayText characters) and marks the view for
  // redrawing, unless it equals the text shown.
  void setText(const char* text);
  const char* getText() const { return text_; }

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;

 private:
  char text_[kMaxDisplayText + 1] = "init";
};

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

// The skin objects of this unit, for the catalogue (skin/catalogue.h): 1 made,
// 0 failed after a message.
class SkinEditor;
class SkinContext;
struct TagList;
int createAutoDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createTextDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createHintDisplay(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createOptionMenu(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createSkinSelector(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
