#pragma once
// The preview's strip under the editor: what the last load said. A status
// line ("loaded at ...", "reloaded at ...", or "reload failed: ...,
// keeping the last good skin") in green or red, then the load's messages
// and notes as standard output has them, wrapped to the strip's width;
// what does not fit ends in a line that says how much more there is.
// Drawn with the toolkit's renderer and font, in a frame of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/cview.h"

namespace skintool {

struct ReportModel {
  std::string status;
  bool failed = false;
  std::vector<std::string> lines;
  bool operator==(const ReportModel&) const = default;
};

class ReportStrip : public CView {
 public:
  static constexpr int32_t kHeight = 132;
  static constexpr int32_t kMinWidth = 480;
  static constexpr int32_t kLineHeight = 14;
  static constexpr CColor kBackground{24, 26, 30};
  static constexpr CColor kGood{110, 200, 120};
  static constexpr CColor kFailed{240, 90, 80};
  static constexpr CColor kText{210, 210, 210};

  explicit ReportStrip(int32_t width);

  // Redraws at the frame's next idle when the model changed.
  void setModel(const ReportModel& model);
  const ReportModel& model() const { return model_; }

  // The rows as drawn: the status line, then the lines cut to width at
  // spaces (or anywhere in a word longer than the width), at most as many
  // as the strip holds, the last one saying what was left out.
  std::vector<std::string> rows(CDrawContext& context) const;

  void draw(CDrawContext* context) override;

 private:
  ReportModel model_;
};

}  // namespace skintool
