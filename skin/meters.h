#pragma once
// The level meter (vumeter) and the about box (about) of a skin: a click
// area that opens a popup bitmap centred over the editor. The first about
// box of a build draws the product's two notice lines over its popup.

#include <cstdint>

#include "gui/csplashscreen.h"
#include "gui/geometry.h"

// Tags of the about boxes: 1020 + their number in the build, four at most.
constexpr int32_t kAboutFirstTag = 1020;
constexpr int32_t kMaxAboutBoxes = 4;

// The popup's rectangle: centred on the background, BW by BH, with integer
// halves truncated toward zero. A popup larger than the background gets a
// negative left or top edge.
CRect aboutDisplayRect(int32_t backgroundWidth, int32_t backgroundHeight, int32_t popupWidth,
                       int32_t popupHeight);

// The rectangle of notice line 0 or 1, in editor coordinates, for a popup
// of PW by PH: (0, PH - 50, PW, PH - 35) and (0, PH - 30, PW, PH - 15).
CRect aboutNoticeRect(int line, int32_t popupWidth, int32_t popupHeight);

// The notice lines: the product name and version, then what it is.
const char* aboutNoticeText(int line);

// The first about box of a build: a splash screen that draws the notice
// lines over its open popup, in font 3 at its standard size, normal face,
// centred, in white.
//
// The notice rectangles are measured from the editor's top-left corner, so
// they leave the popup when it is smaller than the background. While open,
// the view therefore spans the popup and both notice rectangles: the frame
// then redraws all of it, and clears all of it when the box closes.
class AboutSplash : public CSplashScreen {
 public:
  using CSplashScreen::CSplashScreen;

  // Opens the popup as a click would, without telling the listener.
  void openPopup();
  // The popup and both notice rectangles.
  CRect openArea() const;

  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;

 private:
  void coverNotices();
};

// The skin objects of this unit, for the catalogue (skin/catalogue.h): 1 made,
// 0 failed after a message.
class SkinEditor;
class SkinContext;
struct TagList;
int createVuMeter(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
int createAbout(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
