/*
 * Reads a BMP file whole, decodes it in memory and moves the pixels into the toolkit bitmap as the
 * last step, so a failure on the way leaves the old image in place. The first overload fails
 * silently; the second gives a reason and charges the decoded pixels to the caller's budget.
 */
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

BitmapRead loadFromFile(CBitmap* bitmap, platform::InputFile& file, int64_t& pixelBudget, std::string* why) {
  std::vector<char> bytes;
  if (bitmap == nullptr) return BitmapRead::Unreadable;
  const platform::ReadStatus read = file.readAll(bytes, kMaxBitmapFileBytes);
  if (read != platform::ReadStatus::Ok) {
    if (why != nullptr) {
      *why = read == platform::ReadStatus::TooLarge
                 ? "is larger than " + std::to_string(kMaxBitmapFileBytes) + " bytes"
                 : std::string(platform::readStatusText(read));
    }
    return BitmapRead::Unreadable;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Bytes without a usable header claim 0, so they normally pass the budget test and get their
  // reason from describeBmpFailure below.
  const int64_t claimed = bmpClaimedPixels(data, bytes.size());
  if (claimed > pixelBudget) {
    if (why != nullptr) *why = "it claims " + std::to_string(claimed) + " pixels";
    return BitmapRead::OverBudget;
  }
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  if (!decodeBmp(data, bytes.size(), width, height, pixels)) {
    if (why != nullptr) *why = describeBmpFailure(data, bytes.size());
    return BitmapRead::Unreadable;
  }
  // decodeBmp takes its sides from the same header fields as the claim, so a budget that starts at
  // 0 or more cannot drop below 0.
  pixelBudget -= static_cast<int64_t>(width) * height;
  bitmap->setImage(width, height, std::move(pixels));
  return BitmapRead::Decoded;
}
