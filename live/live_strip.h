#pragma once
// The program's own strip under the editor: input and output meters with
// clip lights, the tuner with its mute switch, the program selector
// (previous, next, and a menu of the sixteen by name), "Save bank" and
// MIDI learn, and a status line (engine, rate, buffer, latency, CPU load,
// xruns). One view drawn with the toolkit's renderer, in a frame of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/cview.h"

namespace live {

// Everything the strip shows; the program fills it at every tick and the
// strip redraws when it changed.
struct StripModel {
  float inputDb = -100.0f;   // peak levels, dBFS
  float outputDb = -100.0f;
  bool inputClipped = false;
  bool outputClipped = false;
  bool tunerValid = false;
  std::string note;          // "E2"
  double cents = 0.0;
  double frequency = 0.0;
  bool mute = false;
  int32_t program = 0;
  std::string programName;
  bool learning = false;
  std::string status;        // engine, rate, latency, CPU, xruns
  std::string message;       // the latest thing the program said
  bool operator==(const StripModel&) const = default;
};

// What the strip's buttons ask of the program.
class StripListener {
 public:
  virtual ~StripListener() = default;
  virtual void previousProgram() = 0;
  virtual void nextProgram() = 0;
  virtual void chooseProgram(int32_t program) = 0;
  virtual std::vector<std::string> programNames() = 0;
  virtual void toggleMute() = 0;
  virtual void saveBank() = 0;
  virtual void toggleLearn() = 0;
  virtual void resetClips() = 0;
};

class LiveStrip : public CView {
 public:
  static constexpr int32_t kHeight = 100;
  static constexpr int32_t kMinWidth = 580;

  // The regions of the strip that act on a click, strip coordinates.
  enum class Part { None, InputClip, OutputClip, Mute, Previous, ProgramName, Next, SaveBank, Learn };
  static CRect partRect(Part part, int32_t width);

  LiveStrip(int32_t width, StripListener& listener);

  // Shows model (redrawn at the next idle when it differs).
  void setModel(const StripModel& model);
  const StripModel& model() const { return model_; }

  void draw(CDrawContext* context) override;
  // A part acts when the button is released over the part it was pressed
  // on, as buttons do (and after the frame has let go of the mouse).
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  CMouseEventResult onMouseUp(CPoint where, int32_t buttons) override;

 private:
  void drawMeter(CDrawContext* c, int32_t y, const char* label, float db, bool clipped, Part clip);
  void drawButton(CDrawContext* c, Part part, const char* text, bool lit);

  Part partAt(CPoint where) const;

  StripListener& listener_;
  StripModel model_;
  Part pressed_ = Part::None;
};

}  // namespace live
