#include "skin/bitmaps.h"

#include <cstdint>
#include <vector>

#include "platform/files.h"
#include "skin/bmp_decoder.h"

void loadFromFile(CBitmap* bitmap, const char* path) {
  if (bitmap == nullptr || path == nullptr) return;
  std::vector<char> bytes;
  if (!platform::readWholeFile(path, bytes, kMaxBitmapFileBytes)) return;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  if (!decodeBmp(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), width, height, pixels)) return;
  bitmap->setImage(width, height, std::move(pixels));
}
