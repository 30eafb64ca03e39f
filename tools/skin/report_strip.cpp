/*
 * Turns a report model into rows that fit the strip and paints them. A new model only marks the
 * view dirty; wrapping waits until a draw context is there to measure the text. The status is
 * wrapped first, so drawing can colour the rows by index alone.
 */
#include "tools/skin/report_strip.h"

#include "gui/cdrawcontext.h"

namespace skintool {

namespace {

constexpr int32_t kMargin = 6;
constexpr int32_t kFont = 4;  // the toolkit's small sans face
constexpr int32_t kFontSize = 11;

// Cuts text into pieces no wider than width, at the last space that lets
// a piece fit, or inside a word too long for a piece of its own.
void wrap(CDrawContext& c, const std::string& text, int32_t width, std::vector<std::string>& out) {
  static const std::string kIndent = "    ";  // a continued line is indented
  std::string rest = text;
  std::size_t indent = 0;
  while (!rest.empty()) {
    if (c.getStringWidth(rest.c_str()) <= width) {
      out.push_back(rest);
      return;
    }
    std::size_t fits = indent + 1;  // always at least one character of the text
    while (fits < rest.size() && c.getStringWidth(rest.substr(0, fits + 1).c_str()) <= width) ++fits;
    // The search includes position fits itself, so a piece may end right before a space: "ab cd"
    // with fits 2 is cut at 2 and gives "ab".
    const std::size_t space = rest.rfind(' ', fits);
    // A space within the indent does not count: a cut there would put out only blanks and leave
    // the same text for the next turn, without end.
    const std::size_t cut = space != std::string::npos && space > indent ? space : fits;
    out.push_back(rest.substr(0, cut));
    std::size_t next = cut;
    while (next < rest.size() && rest[next] == ' ') ++next;
    if (next == rest.size()) return;
    rest = kIndent + rest.substr(next);
    indent = kIndent.size();
  }
}

}  // namespace

ReportStrip::ReportStrip(int32_t width) : CView(CRect{0, 0, width, kHeight}) {}

void ReportStrip::setModel(const ReportModel& model) {
  if (model == model_) return;
  model_ = model;
  setDirty(true);
}

std::vector<std::string> ReportStrip::rows(CDrawContext& c) const {
  c.setFont(kFont, kFontSize);
  const int32_t width = getViewSize().width() - 2 * kMargin;
  std::vector<std::string> rows;
  wrap(c, model_.status, width, rows);
  for (const std::string& line : model_.lines) wrap(c, line, width, rows);
  // With the present constants this is (132 - 12 + 2) / 14, so 8 rows.
  const std::size_t room = static_cast<std::size_t>((kHeight - 2 * kMargin + 2) / kLineHeight);
  if (rows.size() > room) {
    // The closing line takes a row itself: of 10 rows with room for 8, 7 stay and it reports 3.
    const std::size_t left = rows.size() - (room - 1);
    rows.resize(room - 1);
    rows.push_back("... " + std::to_string(left) + " more lines on standard output");
  }
  return rows;
}

void ReportStrip::draw(CDrawContext* c) {
  const CRect r = getViewSize();
  c->setFillColor(kBackground);
  c->fillRect(r);
  const std::vector<std::string> drawn = rows(*c);
  // Wraps the status again to count its rows; this relies on rows() having just set the font, and
  // on the same width.
  const std::size_t statusRows = [&] {
    std::vector<std::string> status;
    wrap(*c, model_.status, r.width() - 2 * kMargin, status);
    return status.size();
  }();
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const int32_t top = r.top + kMargin + static_cast<int32_t>(i) * kLineHeight;
    c->setFontColor(i < statusRows ? (model_.failed ? kFailed : kGood) : kText);
    c->drawString(drawn[i].c_str(), {r.left + kMargin, top, r.right - kMargin, top + kLineHeight}, false, kLeftText);
  }
  setDirty(false);
}

}  // namespace skintool
