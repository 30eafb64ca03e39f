#pragma once
// Placement rules shared by every skin object: a rectangle from x, y, w, h
// and coordinates truncated from the double values of skin expressions.

#include <cstdint>

#include "gui/geometry.h"

// A skin coordinate truncated toward zero. Values beyond the 32-bit range
// stop at its ends and NaN gives 0, so that a hostile expression cannot
// reach an undefined conversion.
int32_t skinCoordinate(double value);

// The rectangle of an object at x, y with width w and height h: left
// trunc(x), top trunc(y), right trunc(x + w), bottom trunc(y + h), the sums
// formed in double precision before truncation.
CRect skinRect(double x, double y, double w, double h);
