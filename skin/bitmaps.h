#pragma once
// Reading skin bitmaps into toolkit bitmaps.

#include "gui/cbitmap.h"

// Replaces the bitmap's image with the bitmap file at path and takes its
// size. A file that cannot be read or decoded (or is larger than
// kMaxBitmapFileBytes) leaves the bitmap as it was; there is no message.
void loadFromFile(CBitmap* bitmap, const char* path);
