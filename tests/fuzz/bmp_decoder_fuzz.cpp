// Any bytes as a bitmap file: decoding either fails or gives an image of the
// size it reports, within the limits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "skin/bmp_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  if (decodeBmp(data, size, width, height, pixels)) {
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) __builtin_trap();
    if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) __builtin_trap();
    for (uint32_t p : pixels) {
      if (p > 0xFFFFFFu) __builtin_trap();
    }
  }
  return 0;
}
