// The preview's strip: what it draws of a load's report, cut to its width
// and height, headless.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/cframe.h"
#include "tools/skin/report_strip.h"

namespace {

using skintool::ReportModel;
using skintool::ReportStrip;

// One report and the rows it should become. firstRows is only a prefix of the result, so a case
// can leave out rows whose break depends on measured text width.
struct RowsCase {
  const char* what;
  ReportModel model;
  std::vector<std::string> firstRows;  // as drawn, from the top
  // The exact row count, status line included; 0 leaves it unchecked.
  size_t rows;
};

TEST(ReportStrip, RowsFitTheStripAndSayWhatIsLeftOut) {
  const std::string word(300, 'x');
  // Long enough to need two rows. The first ends at "no file", without the space it breaks at.
  const std::string sentence =
      "note: object 12 <knob> (line 14): bitmap 'parts/big knob.bmp' is missing: there is no file "
      "/home/author/skins/starter/parts/big knob.bmp, so the knob is not drawn";
  const RowsCase cases[] = {
      {"a status line alone", {"loaded at 10:11:12", false, {}}, {"loaded at 10:11:12"}, 1},
      {"lines as given", {"reloaded at 10:11:12", false, {"message [Skin Error] a", "  at object 2"}},
       {"reloaded at 10:11:12", "message [Skin Error] a", "  at object 2"}, 3},
      {"a long line breaks at spaces, continued lines indented",
       {"s", false, {sentence}},
       {"s", "note: object 12 <knob> (line 14): bitmap 'parts/big knob.bmp' is missing: there is no file"},
       3},
      {"a word wider than the strip is cut anywhere", {"s", false, {word}}, {"s"}, 0},
      {"too many lines: the last row counts the rest",
       {"s", true, std::vector<std::string>(20, "message [Skin Error] Missing tag x for object knob")},
       {"s", "message [Skin Error] Missing tag x for object knob"},
       8},
  };
  CFrame frame(CRect{0, 0, ReportStrip::kMinWidth, ReportStrip::kHeight}, nullptr, nullptr);
  auto* strip = new ReportStrip(ReportStrip::kMinWidth);
  ASSERT_TRUE(frame.addView(strip));
  // Rows are broken by measured width, so rows() needs the frame's drawing context.
  CDrawContext& c = *frame.getContext();
  for (const RowsCase& k : cases) {
    strip->setModel(k.model);
    const std::vector<std::string> rows = strip->rows(c);
    ASSERT_GE(rows.size(), k.firstRows.size()) << k.what;
    for (size_t i = 0; i < k.firstRows.size(); ++i) EXPECT_EQ(rows[i], k.firstRows[i]) << k.what;
    if (k.rows > 0) {
      EXPECT_EQ(rows.size(), k.rows) << k.what;
    }
    EXPECT_LE(rows.size() * ReportStrip::kLineHeight, static_cast<size_t>(ReportStrip::kHeight)) << k.what;
    for (const std::string& row : rows) {
      // Each row must leave 12 pixels of the strip's width free.
      EXPECT_LE(c.getStringWidth(row.c_str()), ReportStrip::kMinWidth - 12) << k.what << ": " << row;
    }
  }
  // The cut word: nothing lost, every piece after the first indented.
  strip->setModel({"s", false, {word}});
  // pieces[0] is the status "s", so the word starts at pieces[1]; three or more rows prove it was
  // split.
  const std::vector<std::string> pieces = strip->rows(c);
  ASSERT_GE(pieces.size(), 3u);
  std::string joined = pieces[1];
  for (size_t i = 2; i < pieces.size(); ++i) {
    // Exactly four spaces come before the text, so substr(4) removes the indent alone and the
    // joined pieces can equal the word again.
    EXPECT_EQ(pieces[i].rfind("    x", 0), 0u) << pieces[i];
    joined += pieces[i].substr(4);
  }
  EXPECT_EQ(joined, word);

  // Picks the "too many lines" case by position, so a case inserted before it changes what is
  // tested here. Eight rows fit: the status, six of the 20 messages and the count, which leaves 20
  // - 6 = 14.
  strip->setModel(cases[4].model);
  EXPECT_EQ(strip->rows(c).back(), "... 14 more lines on standard output");
  frame.render();  // and it draws
}

}  // namespace
