/*
 * Supplies the text that skin displays paint and converts between menu entries and parameter
 * values. AutoValueDisplay stores no text: every draw asks the effect again, cuts the answer and
 * strips its unit. TextDisplay paints its own copy, which setText replaces and marks for
 * redrawing. Both clear the dirty flag once they have painted.
 */
#include "skin/displays.h"

#include <cstring>

#include "gui/cframe.h"
#include "skin/skin_expression.h"
#include "vst/audio_effect.h"

namespace {

// The length test must come first: it keeps the comparison from starting before the text.
bool endsWith(const char* text, std::size_t length, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  return length >= n && std::memcmp(text + length - n, suffix, n) == 0;
}


// Null counts as an empty text, and the result is always terminated. outSize must be at least 1,
// since outSize - 1 would wrap around at 0.
void copyCut(char* out, std::size_t outSize, const char* in) {
  std::size_t n = in != nullptr ? std::strlen(in) : 0;
  if (n > outSize - 1) n = outSize - 1;
  if (n > 0) std::memmove(out, in, n);
  out[n] = '\0';
}

}  // namespace

AutoValueDisplay::AutoValueDisplay(AudioEffect* effect, int32_t link, const CRect& size, int32_t tag,
                                   CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), effect_(effect), link_(link) {
  setTag(tag);
}

void AutoValueDisplay::getDisplayText(char (&text)[kMaxDisplayText + 1]) const {
  // Room for an effect that writes more than a display holds.
  char shown[1024] = {};
  // Without an effect the zeroed buffer stays as it is and the display is empty.
  if (effect_ != nullptr) effect_->getParameterDisplay(link_, shown);
  shown[sizeof shown - 1] = '\0';
  copyCut(text, sizeof text, shown);
  stripUnitSuffix(text);
}

void AutoValueDisplay::draw(CDrawContext* context) {
  char text[kMaxDisplayText + 1];
  getDisplayText(text);
  drawText(context, text);
  setDirty(false);
}

TextDisplay::TextDisplay(const CRect& size, CBitmap* background, int32_t style, CControlListener* listener)
    : CParamDisplay(size, background, style) {
  setListener(listener);
}

void TextDisplay::setText(const char* text) {
  char cut[kMaxDisplayText + 1];
  copyCut(cut, sizeof cut, text);
  // Compares the cut form, so a long text that differs only beyond character 255 causes no redraw.
  if (std::strcmp(cut, text_) == 0) return;
  std::memcpy(text_, cut, sizeof cut);
  setDirty(true);
}

void TextDisplay::draw(CDrawContext* context) {
  drawText(context, text_);
  setDirty(false);
}

CMouseEventResult TextDisplay::onMouseDown(CPoint, int32_t buttons) {
  if ((buttons & kLButton) == 0 || getListener() == nullptr) return kMouseEventNotHandled;
  CFrame* frame = getFrame();
  getListener()->valueChanged(frame != nullptr ? frame->getContext() : nullptr, this);
  return kMouseEventHandled;
}

void stripUnitSuffix(char* text) {
  const std::size_t length = std::strlen(text);
  // A removed per-cent sign ends the search: the two- and three-letter
  // suffixes would have to end on it.
  if (endsWith(text, length, "%")) {
    text[length - 1] = '\0';
  } else if (endsWith(text, length, "Hz") || endsWith(text, length, "ms") || endsWith(text, length, "st")) {
    // Only the letters go: "440 Hz" becomes "440 " with its space.
    text[length - 2] = '\0';
  } else if (endsWith(text, length, "cts")) {
    text[length - 3] = '\0';
  }
}

int32_t menuEntryForValue(float value, int32_t entryCount) {
  if (entryCount <= 0) return 0;
  // Adding 0.5 before truncation rounds to the nearest entry: with 3 entries, 0.75 gives 2 * 0.75
  // + 0.5 = 2, and 0.7 gives 1.9, so 1.
  const int32_t entry = SkinExpression::toInt32(static_cast<double>(entryCount - 1) * value + 0.5);
  if (entry < 0) return 0;
  if (entry > entryCount - 1) return entryCount - 1;
  return entry;
}

bool menuValueForEntry(int32_t entry, int32_t entryCount, float& value) {
  // A single entry would divide by zero. Otherwise entry 3 of 5, counted from 0, gives 3 / 4 =
  // 0.75. On false, value is left untouched.
  if (entryCount < 2) return false;
  value = static_cast<float>(static_cast<double>(entry) / static_cast<double>(entryCount - 1));
  return true;
}

