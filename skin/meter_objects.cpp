// The skin objects vumeter and about.

#include <cstdio>

#include "gui/cbitmap.h"
#include "gui/cvumeter.h"
#include "platform/message_box.h"
#include "skin/catalogue.h"
#include "skin/meters.h"
#include "skin/object_reader.h"
#include "skin/skin_editor.h"
#include "skin/skin_geometry.h"

// There are no w and h tags: the lit bitmap sets the size of the view. The id is used just to
// register the meter with the editor, not as an argument of the view.
int createVuMeter(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double id = read.required("id");
  const double leds = read.required("leds");
  const double style = read.required("style");
  char offName[128];
  char onName[128];
  read.text("bitmap_off", offName);
  read.text("bitmap_on", onName);
  // One test covers all the reads above, so neither name buffer is used after a failed read.
  if (!read.ok) return 0;
  CBitmap* off = lookupBitmap(context, offName, "Bitmap not found");
  if (off == nullptr) return 0;
  CBitmap* on = lookupBitmap(context, onName, "Bitmap not found");
  if (on == nullptr) return 0;
  const CRect size = skinRect(x, y, on->getWidth(), on->getHeight());
  auto* meter = new CVuMeter(size, on, off, skinCoordinate(leds), skinCoordinate(style));
  if (!editor.addObjectView(meter, typeName)) return 0;
  // Comes after addObjectView, so a refused meter is never registered.
  editor.registerMeter(skinCoordinate(id), meter);
  return 1;
}

int createAbout(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context) {
  if (!requireFrame(editor, typeName)) return 0;
  ObjectTagReader read{typeName, tags, context};
  const double x = read.required("x");
  const double y = read.required("y");
  const double w = read.required("w");
  const double h = read.required("h");
  char popupName[128];
  read.text("bitmap_pop", popupName);
  if (!read.ok) return 0;
  CBitmap* popup = lookupBitmap(context, popupName, "NXSKIN: Bitmap not found");
  if (popup == nullptr) return 0;
  // Tested before anything is created, because the count is also the index at which the new view
  // is stored below.
  if (editor.aboutCount >= kMaxAboutBoxes) {
    char text[192];
    std::snprintf(text, sizeof text, "Object %s skipped: a skin has at most %d about boxes", typeName,
                  static_cast<int>(kMaxAboutBoxes));
    platform::showMessage("Skin Error", text, platform::MessageIcon::None);
    return 0;
  }
  // A missing background counts as 0 by 0, which centres the popup on the origin: a 400 by 300
  // popup then starts at -200, -150.
  const CBitmap* background = editor.backgroundBitmap;
  const CRect display = aboutDisplayRect(background != nullptr ? background->getWidth() : 0,
                                         background != nullptr ? background->getHeight() : 0, popup->getWidth(),
                                         popup->getHeight());
  const CRect click = skinRect(x, y, w, h);
  // Tags run on from the first: the third box gets kAboutFirstTag + 2.
  const int32_t tag = kAboutFirstTag + editor.aboutCount;
  CSplashScreen* about = nullptr;
  // Just the first box made carries the notices; later ones are plain splash screens.
  if (editor.aboutCount == 0) {
    about = new AboutSplash(click, &editor, tag, popup, display, CPoint{0, 0});
  } else {
    about = new CSplashScreen(click, &editor, tag, popup, display, CPoint{0, 0});
  }
  if (!editor.addObjectView(about, typeName)) return 0;
  editor.aboutViews[editor.aboutCount] = about;
  // Raised last, so a box that fails leaves its tag, its slot and the role of first box to the
  // next one.
  ++editor.aboutCount;
  return 1;
}
