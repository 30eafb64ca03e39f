#pragma once
// The one unit that compiles stb_image_write (Debian's libstb-dev).
bool writeRgbPng(const char* path, int width, int height, const unsigned char* rgb);
