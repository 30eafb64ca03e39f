#pragma once
// Reading skin bitmaps into toolkit bitmaps.

#include <cstdint>
#include <string>

#include "gui/cbitmap.h"

namespace platform {
class InputFile;
}

// Replaces the bitmap's image with the bitmap file at path and takes its
// size. A file that cannot be read or decoded (or is larger than
// kMaxBitmapFileBytes) leaves the bitmap as it was; there is no message.
void loadFromFile(CBitmap* bitmap, const char* path);

// What reading one opened bitmap file came to.
enum class BitmapRead {
  Decoded,      // the bitmap holds the image
  Unreadable,   // not read or not decodable: the bitmap is left as it was
  OverBudget,   // it claims more pixels than pixelBudget has left: not decoded
};

// Reads the open file into the bitmap, decoding only when the pixels its
// header claims fit pixelBudget, which the decoded pixels are taken from.
// why, when given, receives the reason when it is not decoded.
BitmapRead loadFromFile(CBitmap* bitmap, platform::InputFile& file, int64_t& pixelBudget, std::string* why = nullptr);
