#pragma once
// The one unit that compiles stb_image_write (Debian's libstb-dev). Not
// libpng as in the golden tests: that has no mingw-w64 build in Debian, and
// this tool is part of the Windows build too.
bool writeRgbPng(const char* path, int width, int height, const unsigned char* rgb);
