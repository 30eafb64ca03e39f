#pragma once
// Writes a PixelBuffer as an 8-bit RGB PNG file, for golden-image tests and
// for tools that render an editor to a picture. Built where libpng is
// available (the Linux builds); the plug-in never needs it.

#include <string>

#include "gui/pixel_buffer.h"

// False (and error, if given, says why) when the file cannot be written.
bool writePng(const char* path, const PixelBuffer& image, std::string* error = nullptr);
