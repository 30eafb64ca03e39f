/*
 * Writes tightly packed 8-bit RGB rows to a PNG file through stb_image_write.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/skin/stb_image_write_impl.h"

bool writeRgbPng(const char* path, int width, int height, const unsigned char* rgb) {
  return stbi_write_png(path, width, height, 3, rgb, width * 3) != 0;
}
