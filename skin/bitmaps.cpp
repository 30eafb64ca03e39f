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

BitmapRead loadFromFile(CBitmap* bitmap, platform::InputFile& file, int64_t& pixelBudget) {
  std::vector<char> bytes;
  if (bitmap == nullptr || file.readAll(bytes, kMaxBitmapFileBytes) != platform::ReadStatus::Ok) {
    return BitmapRead::Unreadable;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const int64_t claimed = bmpClaimedPixels(data, bytes.size());
  if (claimed > pixelBudget) return BitmapRead::OverBudget;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  if (!decodeBmp(data, bytes.size(), width, height, pixels)) return BitmapRead::Unreadable;
  pixelBudget -= static_cast<int64_t>(width) * height;
  bitmap->setImage(width, height, std::move(pixels));
  return BitmapRead::Decoded;
}
