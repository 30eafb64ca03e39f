#pragma once
// Placement rules shared by every skin object: a rectangle from x, y, w, h
// and coordinates truncated from the double values of skin expressions.

#include <cstdint>

#include "gui/geometry.h"

// Skin coordinates and sizes stop at plus or minus this many pixels, far
// beyond any editor window, so that the difference of two coordinates (a
// width, a height) always fits in 32 bits.
inline constexpr int32_t kMaxSkinCoordinate = 1 << 24;

// A skin coordinate truncated toward zero. Values beyond
// kMaxSkinCoordinate stop there and NaN gives 0, so that a hostile
// expression cannot reach an undefined conversion or overflow.
int32_t skinCoordinate(double value);

// The rectangle of an object at x, y with width w and height h: left
// trunc(x), top trunc(y), right trunc(x + w), bottom trunc(y + h), the sums
// formed in double precision before truncation.
CRect skinRect(double x, double y, double w, double h);
