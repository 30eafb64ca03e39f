/*
 * Shows a value as text over a bitmap or a filled, framed field. Setters mark the view dirty only
 * when something changes. draw() formats the value through the virtual valueToString() and passes
 * it to drawText(), which paints in layers: background, 3D edges, text shadow, text. A derived
 * class can supply other text or call drawText() with its own background.
 */
#include "gui/cparamdisplay.h"

#include <cstdint>
#include <cstdio>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, 0, background), style_(style) {}

namespace {
template <typename T>
void assign(T& field, const T& value, CParamDisplay& view) {
  // Setting the same value again costs no redraw.
  if (field == value) return;
  field = value;
  view.setDirty(true);
}
}  // namespace

void CParamDisplay::setFont(int32_t fontNumber) { assign(font_, fontNumber, *this); }
void CParamDisplay::setTxtFace(int32_t face) { assign(txtFace_, face, *this); }
void CParamDisplay::setHoriAlign(int32_t align) { assign(horiAlign_, align, *this); }
void CParamDisplay::setFontColor(CColor color) { assign(fontColor_, color, *this); }
void CParamDisplay::setBackColor(CColor color) { assign(backColor_, color, *this); }
void CParamDisplay::setFrameColor(CColor color) { assign(frameColor_, color, *this); }
void CParamDisplay::setShadowColor(CColor color) { assign(shadowColor_, color, *this); }
void CParamDisplay::setTextTransparency(bool transparent) { assign(textTransparent_, transparent, *this); }
void CParamDisplay::setStyle(int32_t style) { assign(style_, style, *this); }

void CParamDisplay::valueToString(float value, char* text) const {
  // The buffer must hold 256 bytes; longer output is cut and still terminated. A value of 0.5
  // gives 0.50.
  std::snprintf(text, 256, "%2.2f", static_cast<double>(value));
}

void CParamDisplay::draw(CDrawContext* context) {
  char text[256];
  valueToString(getValue(), text);
  drawText(context, text);
  setDirty(false);
}

void CParamDisplay::drawText(CDrawContext* context, const char* text, CBitmap* newBackground) {
  if (context == nullptr || (style_ & kNoDrawStyle) != 0) return;
  const CRect& r = size_;
  // The replacement counts for this call only; the view's own background stays set.
  CBitmap* bitmap = newBackground != nullptr ? newBackground : getBackground();
  if (bitmap != nullptr) {
    if (getTransparency())
      bitmap->drawTransparent(context, r, getBackOffset());
    else
      bitmap->draw(context, r, getBackOffset());
  } else if (!getTransparency()) {
    context->setFillColor(backColor_);
    context->fillRect(r);
    if ((style_ & (k3DIn | k3DOut)) == 0 && !r.isEmpty()) {
      context->setFrameColor(frameColor_);
      // The rectangle's right and bottom lie just outside the view, so the frame is drawn one
      // pixel further in.
      context->drawRect({r.left, r.top, r.right - 1, r.bottom - 1});
    }
  }
  if ((style_ & (k3DIn | k3DOut)) != 0 && !r.isEmpty()) {
    // k3DIn wins when both flags are set. The two edge colours swap between the styles, which
    // makes the field look sunken or raised.
    bool in = (style_ & k3DIn) != 0;
    context->setFrameColor(in ? backColor_ : frameColor_);
    context->drawLine({r.left, r.top}, {r.right, r.top});
    context->drawLine({r.left, r.top}, {r.left, r.bottom});
    context->setFrameColor(in ? frameColor_ : backColor_);
    context->drawLine({r.left, r.bottom - 1}, {r.right, r.bottom - 1});
    context->drawLine({r.right - 1, r.top}, {r.right - 1, r.bottom});
  }
  if ((style_ & kNoTextStyle) != 0 || text == nullptr) return;
  context->setFont(font_, 0, txtFace_);
  if (!textTransparent_) {
    context->setFillColor(backColor_);
    context->fillRect(r);
  }
  // The limits keep the one-pixel offset from overflowing. The shadow goes first so that the text
  // covers it.
  if ((style_ & kShadowText) != 0 && r.right < INT32_MAX && r.bottom < INT32_MAX) {
    context->setFontColor(shadowColor_);
    context->drawString(text, r.offset(1, 1), false, horiAlign_);
  }
  context->setFontColor(fontColor_);
  context->drawString(text, r, false, horiAlign_);
}
