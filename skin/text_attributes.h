#pragma once
// The text attributes shared by every skin object that draws text: font,
// alignment, face, transparency and the four colours.
//
// applyTextAttributes (an operation of SkinEditor, skin/skin_editor.h) reads
// the optional tags, in this order:
//   font        numeric  font number trunc(value) (outside 0..7: font 0)
//   halign      numeric  0 left, 1 centre, 2 right
//   txtface     numeric  face bits: 1 bold, 2 italic, 4 underlined
//   transparent any text the view shows the editor background beneath it
//   fontcolor, backcolor, framecolor, shadowcolor   hexadecimal RRGGBB
// A numeric tag that does not evaluate is reported and skipped; the others
// still apply. An absent tag leaves its attribute as it is.

#include "gui/geometry.h"

// Reads a colour written as a hexadecimal number: optional leading blanks,
// an optional sign, an optional 0x or 0X, then hexadecimal digits of either
// case up to the first other character. Only the low six digits count
// (red, green, blue); a minus sign negates the value modulo 2^24. False,
// and color unchanged, when the text holds no number at all.
bool parseSkinColor(const char* text, CColor& color);
