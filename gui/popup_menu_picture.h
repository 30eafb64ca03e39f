#pragma once
// How a pop-up menu drawn by the toolkit itself looks: the X11 backend's
// menu windows and the tools that render an editor with a menu open draw it
// alike. Entries stand in rows of kPopupMenuRowHeight inside a border of
// kPopupMenuBorder; a menu taller than the room it has continues in further
// columns. The current entry has a dot in the first column, an entry that
// opens a sub-menu a small triangle on the right.

#include <cstdint>

#include "gui/frame_backend.h"
#include "gui/geometry.h"
#include "gui/pixel_buffer.h"

inline constexpr int32_t kPopupMenuRowHeight = 20;
inline constexpr int32_t kPopupMenuBorder = 1;

struct PopupMenuLayout {
  int32_t rows = 1;         // rows a column
  int32_t columnWidth = 0;  // of every column
  int32_t width = 0;        // the whole menu, border included
  int32_t height = 0;

  // Entry i in the menu's own coordinates.
  CRect entryRect(int32_t i) const;
  // The entry at a point of the menu's own coordinates; -1 for none.
  int32_t entryAt(CPoint p, int32_t count) const;
};

// The layout of menu when it may be at most maxHeight pixels high (at least
// one row). A menu without entries has no size.
PopupMenuLayout layoutPopupMenu(const PopupMenu& menu, int32_t maxHeight);

// Draws menu as laid out into pixels (layout.width x layout.height), with
// entry highlight lit (-1 for none).
void paintPopupMenu(PixelBuffer& pixels, const PopupMenu& menu, const PopupMenuLayout& layout, int32_t highlight);

// A picture of an editor with menu open at where (editor coordinates, the
// menu's top-left corner), laid out for at most maxHeight pixels: the
// editor's picture, grown where the menu reaches beyond it (the room around
// the editor in the colour outside, 0x00RRGGBB), the menu on top.
PixelBuffer pictureWithMenuOpen(const PixelBuffer& editor, const PopupMenu& menu, CPoint where, int32_t maxHeight,
                                uint32_t outside);

// A copy of menu with its sub-menus.
PopupMenu copyPopupMenu(const PopupMenu& menu);
