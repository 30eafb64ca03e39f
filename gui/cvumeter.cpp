/*
 * Draws a level as whole lit segments over an unlit picture: setValue limits how fast the level
 * falls, litSegments rounds it, and draw turns the count into a part of the view.
 */
#include "gui/cvumeter.h"

#include <algorithm>
#include <cmath>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed, int32_t style)
    : CControl(size), onBitmap_(onBitmap), offBitmap_(offBitmap), nbLed_(nbLed), style_(style) {
  if (onBitmap_ != nullptr) onBitmap_->remember();
  if (offBitmap_ != nullptr) offBitmap_->remember();
}

CVuMeter::~CVuMeter() {
  if (onBitmap_ != nullptr) onBitmap_->forget();
  if (offBitmap_ != nullptr) offBitmap_->forget();
}

void CVuMeter::setValue(float value) {
  float v = std::fmin(1.0f, std::fmax(0.0f, value));  // a NaN counts as 0
  // A long fall needs repeated calls: from 0.9 with a step of 0.1, a call with 0.2 gives 0.8.
  // Rises are taken at once.
  if (decreaseStep_ > 0.0f && v < getValue()) v = std::max(v, getValue() - decreaseStep_);
  CControl::setValue(v);
}

int32_t CVuMeter::litSegments() const {
  if (nbLed_ <= 0) return 0;
  return std::clamp(static_cast<int32_t>(getValue() * static_cast<float>(nbLed_) + 0.5f), 0, nbLed_);
}

void CVuMeter::draw(CDrawContext* context) {
  bool transparent = getTransparency();
  auto put = [&](CBitmap* b, const CRect& r, CPoint offset) {
    if (b == nullptr) return;
    if (transparent)
      b->drawTransparent(context, r, offset);
    else
      b->draw(context, r, offset);
  };
  put(offBitmap_, size_, {});
  int32_t lit = litSegments();
  if (lit > 0 && nbLed_ > 0) {
    if ((style_ & kHorizontal) != 0) {
      int32_t w = static_cast<int32_t>((static_cast<int64_t>(size_.right) - size_.left) * lit / nbLed_);
      put(onBitmap_, {size_.left, size_.top, size_.left + w, size_.bottom}, {});
    } else {
      int32_t h = static_cast<int32_t>((static_cast<int64_t>(size_.bottom) - size_.top) * lit / nbLed_);
      CRect r{size_.left, size_.bottom - h, size_.right, size_.bottom};
      // The offset keeps the lit picture in line with the unlit one: 7 of 10 segments in a height
      // of 100 put r.top 30 below the view's top, so drawing starts at bitmap row 30.
      put(onBitmap_, r, {0, r.top - size_.top});
    }
  }
  setDirty(false);
}
