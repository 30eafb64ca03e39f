/*
 * Places an about popup over the skin's background and draws two lines of notice text with it.
 * Opening, by mouse or through openPopup, goes through the base class first; the view is then
 * enlarged to span both popup and notices. Drawing uses the display rectangle for the popup and
 * separate rectangles for the notices, so neither depends on the enlarged size.
 */
#include "skin/meters.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

#ifndef TONMARK_VERSION_TEXT
// Has to be a string literal, since aboutNoticeText joins it to the literal before it.
#define TONMARK_VERSION_TEXT "1.0.0"
#endif

CRect aboutDisplayRect(int32_t backgroundWidth, int32_t backgroundHeight, int32_t popupWidth,
                       int32_t popupHeight) {
  // In 64 bits, so that no difference of two sizes can overflow.
  const int64_t left = (static_cast<int64_t>(backgroundWidth) - popupWidth) / 2;
  // An 800 by 600 background and a 400 by 300 popup give left 200 and top 150. A popup larger than
  // the background gets negative values and overhangs on both sides.
  const int64_t top = (static_cast<int64_t>(backgroundHeight) - popupHeight) / 2;
  return CRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + popupWidth),
               static_cast<int32_t>(top + popupHeight));
}

CRect aboutNoticeRect(int line, int32_t popupWidth, int32_t popupHeight) {
  const int32_t bottomOffset = line == 0 ? 35 : 15;
  return CRect(0, popupHeight - bottomOffset - 15, popupWidth, popupHeight - bottomOffset);
}

const char* aboutNoticeText(int line) {
  return line == 0 ? "Velkora Tonmark " TONMARK_VERSION_TEXT : "Guitar amplifier simulator";
}

// The notice rectangles start at x 0 and are not shifted by the display rectangle, so the union is
// needed to hold both.
CRect AboutSplash::openArea() const {
  CRect area = getDisplayRect();
  if (getBackground() == nullptr) return area;
  for (int line = 0; line < 2; ++line) {
    area = area.unite(aboutNoticeRect(line, getBackground()->getWidth(), getBackground()->getHeight()));
  }
  return area;
}

void AboutSplash::coverNotices() {
  if (isOpen()) setViewSize(openArea());
}

void AboutSplash::openPopup() {
  open();
  coverNotices();
}

CMouseEventResult AboutSplash::onMouseDown(CPoint where, int32_t buttons) {
  // The base class handles the press first, because coverNotices acts on the open state it leaves
  // behind.
  const CMouseEventResult result = CSplashScreen::onMouseDown(where, buttons);
  coverNotices();
  return result;
}

void AboutSplash::draw(CDrawContext* context) {
  setDirty(false);
  if (!isOpen() || context == nullptr || getBackground() == nullptr) return;
  // The popup lies in the display rectangle, whatever the view spans.
  if (getTransparency()) {
    getBackground()->drawTransparent(context, getDisplayRect(), getBackOffset());
  } else {
    getBackground()->draw(context, getDisplayRect(), getBackOffset());
  }
  const int32_t width = getBackground()->getWidth();
  const int32_t height = getBackground()->getHeight();
  context->setFont(3, 0, kNormalFace);
  // A fixed colour, so that the notices do not depend on what was drawn
  // before them.
  context->setFontColor(kWhiteCColor);
  for (int line = 0; line < 2; ++line) {
    context->drawString(aboutNoticeText(line), aboutNoticeRect(line, width, height), false, kCenterText);
  }
}
