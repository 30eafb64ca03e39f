#pragma once
// A text field that shows a value, and the text drawing of every display
// and menu of the toolkit.
//
// Attributes and their defaults: font 3, face normal, centred, font colour
// white, back colour black, frame colour black, shadow colour red, text
// transparency on (text is drawn without filling behind it). Each setter
// marks the display dirty when the value changes.
//
// Drawing (drawText), by the style bits:
// - kNoDrawStyle: nothing at all;
// - a background bitmap is drawn from the back offset; without one and
//   unless the display is transparent, the rectangle is filled with the
//   back colour and, without a 3D style, outlined in the frame colour;
// - k3DIn: top and left edges in the back colour, bottom and right in the
//   frame colour; k3DOut (without k3DIn): the other way round;
// - kNoTextStyle: no text; otherwise the text in the font colour, first in
//   the shadow colour one pixel right and down with kShadowText.
// The value is shown as "%2.2f" unless a subclass draws other text.

#include <cstdint>

#include "gui/ccontrol.h"

class CParamDisplay : public CControl {
 public:
  explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

  void draw(CDrawContext* context) override;

  void setFont(int32_t fontNumber);
  int32_t getFont() const { return font_; }
  void setTxtFace(int32_t face);
  int32_t getTxtFace() const { return txtFace_; }
  void setHoriAlign(int32_t align);
  int32_t getHoriAlign() const { return horiAlign_; }
  void setFontColor(CColor color);
  CColor getFontColor() const { return fontColor_; }
  void setBackColor(CColor color);
  CColor getBackColor() const { return backColor_; }
  void setFrameColor(CColor color);
  CColor getFrameColor() const { return frameColor_; }
  void setShadowColor(CColor color);
  CColor getShadowColor() const { return shadowColor_; }
  void setTextTransparency(bool transparent);
  bool getTextTransparency() const { return textTransparent_; }
  void setStyle(int32_t style);
  int32_t getStyle() const { return style_; }

  // The text for a value (at most 255 characters and the terminator).
  virtual void valueToString(float value, char* text) const;

 protected:
  // Draws background, border and text as described above.
  void drawText(CDrawContext* context, const char* text, CBitmap* newBackground = nullptr);

 private:
  int32_t style_;
  int32_t font_ = 3;
  int32_t txtFace_ = 0;
  int32_t horiAlign_ = 1;
  CColor fontColor_ = kWhiteCColor;
  CColor backColor_ = kBlackCColor;
  CColor frameColor_ = kBlackCColor;
  CColor shadowColor_ = kRedCColor;
  bool textTransparent_ = true;
};
