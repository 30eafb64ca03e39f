#include "skin/text_attributes.h"

#include "gui/cdrawcontext.h"
#include "gui/cparamdisplay.h"
#include "skin/skin_context.h"
#include "skin/skin_editor.h"
#include "skin/skin_geometry.h"
#include "skin/tags.h"

namespace {

// A numeric attribute: applied when the tag is present and evaluates; an
// evaluation failure has shown its message and skips only this attribute.
template <typename Apply>
void numericAttribute(const char* typeName, const char* tag, const TagList& tags, SkinContext& context,
                      Apply&& apply) {
  double value = 0.0;
  if (getTag(typeName, tag, tags, true, value, context) == 1) apply(skinCoordinate(value));
}

template <typename Apply>
void colorAttribute(const char* typeName, const char* tag, const TagList& tags, Apply&& apply) {
  char text[128];
  CColor color{};
  if (getTag(typeName, tag, tags, true, text) == 1 && parseSkinColor(text, color)) apply(color);
}

}  // namespace

void SkinEditor::applyTextAttributes(CParamDisplay* view, const char* typeName, const TagList& tags,
                                     SkinContext& context) {
  if (view == nullptr) return;
  numericAttribute(typeName, "font", tags, context, [&](int32_t font) {
    view->setFont(font >= 0 && font < kFontCount ? font : 0);
  });
  numericAttribute(typeName, "halign", tags, context, [&](int32_t align) { view->setHoriAlign(align); });
  numericAttribute(typeName, "txtface", tags, context, [&](int32_t face) { view->setTxtFace(face); });
  // Whatever its text, "transparent" shows the editor background beneath
  // the view. Before the background there is none to take.
  if (findTag(tags, "transparent") != nullptr && backgroundBitmap != nullptr) {
    view->setBackground(backgroundBitmap);
    view->setBackOffset(view->getViewSize().topLeft());
  }
  colorAttribute(typeName, "fontcolor", tags, [&](CColor c) { view->setFontColor(c); });
  colorAttribute(typeName, "backcolor", tags, [&](CColor c) { view->setBackColor(c); });
  colorAttribute(typeName, "framecolor", tags, [&](CColor c) { view->setFrameColor(c); });
  colorAttribute(typeName, "shadowcolor", tags, [&](CColor c) { view->setShadowColor(c); });
}
