#pragma once
// Writes a pixel buffer (0x00RRGGBB) as an 8-bit RGB PNG file.

#include <string>

#include "gui/pixel_buffer.h"

bool writePngFile(const std::string& path, const PixelBuffer& image);
