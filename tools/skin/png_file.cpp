/*
 * Unpacks the pixels into tightly packed R, G, B bytes and hands them to the PNG writer, refusing
 * an image without area.
 */
#include "tools/skin/png_file.h"

#include <cstdint>
#include <vector>

#include "tools/skin/stb_image_write_impl.h"

bool writePngFile(const std::string& path, const PixelBuffer& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  std::vector<unsigned char> rgb(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    // Each cast keeps the low eight bits, so 0x00112233 becomes 0x11, 0x22, 0x33.
    rgb[3 * i] = static_cast<unsigned char>(image.pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<unsigned char>(image.pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<unsigned char>(image.pixels[i]);
  }
  return writeRgbPng(path.c_str(), image.width, image.height, rgb.data());
}
