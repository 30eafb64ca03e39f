/*
 * Lays out, draws and composes pop-up menus. layoutPopupMenu measures the texts and fixes a grid
 * that fills column by column; painting and hit-testing both take positions from entryRect, so
 * they agree. pictureWithMenuOpen runs layout and painting in turn, then puts the result over a
 * copy of the editor's picture.
 */
#include "gui/popup_menu_picture.h"

#include <algorithm>
#include <memory>

#include "gui/cdrawcontext.h"

namespace {

constexpr int32_t kFont = 3;
constexpr int32_t kCheckColumn = 20;
constexpr int32_t kArrowColumn = 18;
constexpr int32_t kTextPad = 6;
constexpr int32_t kMinColumnWidth = 60;
constexpr int32_t kMaxWidth = 16384;
constexpr CColor kBack{0xF4, 0xF4, 0xF4, 0};
constexpr CColor kEdge{0x80, 0x80, 0x80, 0};
constexpr CColor kText{0x10, 0x10, 0x10, 0};
constexpr CColor kHighlight{0x30, 0x60, 0xC0, 0};
constexpr CColor kHighlightText{0xFF, 0xFF, 0xFF, 0};

}  // namespace

// With 10 rows, entry 23 stands in column 2, row 3, so its top is 1 + 3 * 20 = 61. rows must not
// be 0; layoutPopupMenu keeps it at 1 or more.
CRect PopupMenuLayout::entryRect(int32_t i) const {
  const int32_t column = i / rows;
  const int32_t row = i % rows;
  return CRect{0, 0, columnWidth, kPopupMenuRowHeight}.moveTo(kPopupMenuBorder + column * columnWidth,
                                                               kPopupMenuBorder + row * kPopupMenuRowHeight);
}

int32_t PopupMenuLayout::entryAt(CPoint p, int32_t count) const {
  // The border and the blank room under a shorter last column match no entry.
  for (int32_t i = 0; i < count; ++i)
    if (entryRect(i).pointInside(p)) return i;
  return -1;
}

PopupMenuLayout layoutPopupMenu(const PopupMenu& menu, int32_t maxHeight) {
  PopupMenuLayout layout;
  const int32_t count = static_cast<int32_t>(menu.entries.size());
  if (count == 0) return layout;
  // One pixel is enough, since this context only measures text.
  PixelBuffer scratch(1, 1);
  CDrawContext measure(&scratch);
  measure.setFont(kFont);
  int32_t textWidth = 0;
  for (const PopupMenu::Entry& e : menu.entries) textWidth = std::max(textWidth, measure.getStringWidth(e.text.c_str()));
  // A widest text of 50 pixels gives 20 + 50 + 6 + 18 = 94; one of 10 gives 54, raised to 60.
  layout.columnWidth = std::max(kMinColumnWidth, kCheckColumn + textWidth + kTextPad + kArrowColumn);
  // A maxHeight of 100 leaves 98 inside the borders, so 4 rows; 10 entries then take (10 + 3) / 4
  // = 3 columns.
  layout.rows = std::max(1, (maxHeight - 2 * kPopupMenuBorder) / kPopupMenuRowHeight);
  const int32_t columns = (count + layout.rows - 1) / layout.rows;
  // A short menu gets no empty rows: 3 entries with room for 4 make it 62 high.
  layout.rows = std::min(layout.rows, count);
  layout.width = std::min(columns * layout.columnWidth + 2 * kPopupMenuBorder, kMaxWidth);
  layout.height = layout.rows * kPopupMenuRowHeight + 2 * kPopupMenuBorder;
  return layout;
}

void paintPopupMenu(PixelBuffer& pixels, const PopupMenu& menu, const PopupMenuLayout& layout, int32_t highlight) {
  CDrawContext dc(&pixels);
  const CRect all = pixels.bounds();
  dc.setFillColor(kBack);
  dc.fillRect(all);
  dc.setFrameColor(kEdge);
  dc.drawRect({all.left, all.top, all.right - 1, all.bottom - 1});
  dc.setFont(kFont);
  for (int32_t i = 0; i < static_cast<int32_t>(menu.entries.size()); ++i) {
    const PopupMenu::Entry& e = menu.entries[static_cast<size_t>(i)];
    const CRect r = layout.entryRect(i);
    const bool lit = i == highlight;
    // Text, dot and triangle share this colour, so they all change together on the highlighted
    // row.
    const CColor ink = lit ? kHighlightText : kText;
    if (lit) {
      dc.setFillColor(kHighlight);
      dc.fillRect(r);
    }
    if (e.checked) {
      // The current entry: a dot in the first column.
      const int32_t cx = r.left + kCheckColumn / 2;
      const int32_t cy = r.top + kPopupMenuRowHeight / 2;
      dc.setFillColor(ink);
      dc.fillEllipse({cx - 3, cy - 3, cx + 3, cy + 3});
    }
    dc.setFontColor(ink);
    dc.drawString(e.text.c_str(), {r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom}, false, kLeftText);
    if (e.submenu) {
      // A small triangle pointing right.
      dc.setFrameColor(ink);
      const int32_t ax = r.right - kArrowColumn + 6;
      const int32_t cy = r.top + kPopupMenuRowHeight / 2;
      // Four upright lines, each shorter at both ends: cy - 3 to cy + 4 at first, cy to cy + 1 at
      // last.
      for (int32_t k = 0; k < 4; ++k) dc.drawLine({ax + k, cy - 3 + k}, {ax + k, cy + 4 - k});
    }
  }
}

PixelBuffer pictureWithMenuOpen(const PixelBuffer& editor, const PopupMenu& menu, CPoint where, int32_t maxHeight,
                                uint32_t outside) {
  const PopupMenuLayout layout = layoutPopupMenu(menu, maxHeight);
  const CRect menuRect = CRect{0, 0, layout.width, layout.height}.moveTo(where.x, where.y);
  // The menu may start left of or above the editor: with where.x at -10, all.left is -10 and
  // editor column 0 lands in picture column 10.
  const CRect all = layout.width > 0 ? editor.bounds().unite(menuRect) : editor.bounds();
  PixelBuffer picture(all.width(), all.height(), outside);
  for (int32_t y = 0; y < editor.height; ++y)
    for (int32_t x = 0; x < editor.width; ++x) picture.at(x - all.left, y - all.top) = editor.at(x, y);
  if (layout.width == 0) return picture;
  PixelBuffer pixels(layout.width, layout.height);
  paintPopupMenu(pixels, menu, layout, -1);
  // Copied after the editor, so the menu covers it where they overlap.
  for (int32_t y = 0; y < pixels.height; ++y)
    for (int32_t x = 0; x < pixels.width; ++x) picture.at(menuRect.left + x - all.left, menuRect.top + y - all.top) = pixels.at(x, y);
  return picture;
}

// Entries own their sub-menus through unique_ptr, which cannot be copied, so each level is rebuilt
// by recursion and the copy shares nothing with the original.
PopupMenu copyPopupMenu(const PopupMenu& menu) {
  PopupMenu copy;
  for (const PopupMenu::Entry& e : menu.entries) {
    PopupMenu::Entry entry;
    entry.text = e.text;
    entry.checked = e.checked;
    if (e.submenu) entry.submenu = std::make_unique<PopupMenu>(copyPopupMenu(*e.submenu));
    copy.entries.push_back(std::move(entry));
  }
  return copy;
}
