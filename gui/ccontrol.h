#pragma once
// A view with a value that the user changes: value and default value, a tag
// that tells the listener which control it is, and the listener that hears
// every change the user makes.
//
// The value is a float, normally 0..1 (getMin()..getMax(); an option menu's
// range is its entry indices). setValue stores what it is given and marks
// the control dirty when the value changes; the user's gestures keep the
// value inside the range. The initial value and default value are 0.
//
// A gesture (a drag, a press and release) is wrapped in beginEdit/endEdit,
// which the frame forwards to the editor and so to the host, so that the
// host records automation. During a gesture every change reaches the
// listener's valueChanged at once.

#include <cstdint>

#include "gui/cview.h"

class CControl;
class CDrawContext;

// Style bits of the stock controls (each control reads the ones it knows).
enum CStyle : int32_t {
  kHorizontal = 1,
  kVertical = 2,
  kShadowText = 4,
  kLeft = 8,
  kRight = 16,
  kTop = 32,
  kBottom = 64,
  k3DIn = 128,
  k3DOut = 256,
  kPopupStyle = 512,
  kCheckStyle = 1024,
  kNoTextStyle = 2048,
  kNoDrawStyle = 4096,
};

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // control's value was changed by the user; context draws into the frame's
  // off-screen picture.
  virtual void valueChanged(CDrawContext* context, CControl* control) = 0;
};

class CControl : public CView {
 public:
  CControl(const CRect& size, CControlListener* listener = nullptr, int32_t tag = 0,
           CBitmap* background = nullptr);

  virtual void setValue(float value);
  float getValue() const { return value_; }
  void setDefaultValue(float value) { defaultValue_ = value; }
  float getDefaultValue() const { return defaultValue_; }
  void setMin(float value) { min_ = value; }
  float getMin() const { return min_; }
  void setMax(float value) { max_ = value; }
  float getMax() const { return max_; }
  // Keeps the value within getMin()..getMax().
  void bounceValue();

  void setTag(int32_t tag) { tag_ = tag; }
  int32_t getTag() const { return tag_; }
  void setListener(CControlListener* listener) { listener_ = listener; }
  CControlListener* getListener() const { return listener_; }

  // Step of one wheel notch of knobs and sliders, as a part of the range
  // (0.1 by default; a tenth of it in fine mode).
  void setWheelInc(float inc) { wheelInc_ = inc; }
  float getWheelInc() const { return wheelInc_; }

  // Tells the listener of a change by the user, with the frame's context.
  void valueChanged();

  // Start and end of a gesture, forwarded to the editor through the frame.
  // Nested calls are counted; only the outermost pair is forwarded.
  void beginEdit();
  void endEdit();
  bool isEditing() const { return editDepth_ > 0; }

  // Gestures shared by the stock controls: a double-click or a
  // Control-click resets to the default value; Shift selects fine mode.
  static bool isResetClick(int32_t buttons) { return (buttons & (kDoubleClick | kControl)) != 0; }
  static bool isFineMode(int32_t buttons) { return (buttons & kShift) != 0; }

 protected:
  // The wheel gesture of knobs and sliders: steps the value by the wheel
  // step per notch, inside a gesture. Other controls ignore the wheel.
  bool stepByWheel(float distance, int32_t buttons);

  // Sets the default value as a complete gesture (begin, change, tell, end).
  void resetToDefault();
  // Sets value (kept in range) and tells the listener when it changed.
  void changeValue(float value);

 private:
  CControlListener* listener_;
  int32_t tag_;
  float value_ = 0.0f;
  float defaultValue_ = 0.0f;
  float min_ = 0.0f;
  float max_ = 1.0f;
  float wheelInc_ = 0.1f;
  int32_t editDepth_ = 0;
};
