/*
 * Keeps a control's value and turns gestures into changes. changeValue clamps, stores through the
 * virtual setValue and then calls the listener; setValue alone stores and marks dirty.
 * resetToDefault and stepByWheel wrap one changeValue in a beginEdit/endEdit pair.
 */
#include "gui/ccontrol.h"

#include <algorithm>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

CControl::CControl(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener_(listener), tag_(tag) {
  if (background != nullptr) setBackground(background);
}

void CControl::setValue(float value) {
  if (value == value_) return;
  value_ = value;
  setDirty(true);
}

void CControl::bounceValue() {
  float v = std::clamp(value_, std::min(min_, max_), std::max(min_, max_));
  if (v != value_) setValue(v);
}

void CControl::valueChanged() {
  if (listener_ == nullptr) return;
  CFrame* frame = getFrame();
  if (frame != nullptr) {
    listener_->valueChanged(frame->getContext(), this);
  } else {
    // Without a frame there is no picture, so the listener gets a context over an empty buffer.
    PixelBuffer none;
    CDrawContext context(&none);
    listener_->valueChanged(&context, this);
  }
}

void CControl::beginEdit() {
  if (editDepth_++ == 0 && getFrame() != nullptr) getFrame()->beginEdit(tag_);
}

void CControl::endEdit() {
  // An unmatched endEdit is ignored, so the depth cannot go negative.
  if (editDepth_ == 0) return;
  if (--editDepth_ == 0 && getFrame() != nullptr) getFrame()->endEdit(tag_);
}

void CControl::changeValue(float value) {
  float lo = std::min(min_, max_), hi = std::max(min_, max_);
  float v = std::clamp(value, lo, hi);
  if (v == value_) return;
  setValue(v);
  valueChanged();
}

void CControl::resetToDefault() {
  beginEdit();
  changeValue(defaultValue_);
  endEdit();
}

bool CControl::stepByWheel(float distance, int32_t buttons) {
  float step = isFineMode(buttons) ? wheelInc_ * 0.1f : wheelInc_;
  beginEdit();
  // With range 0..1 and step 0.1, distance 2 takes 0.5 to 0.7, or to 0.52 in fine mode.
  changeValue(value_ + distance * step * (max_ - min_));
  endEdit();
  return true;
}
