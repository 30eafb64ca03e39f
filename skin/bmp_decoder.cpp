/*
 * Turns the bytes of a Windows bitmap into rows of 0x00RRGGBB pixels, top row first. One internal
 * function, decode, does all the checking and unpacking: it reads the header, settles the colour
 * masks or the palette, then either runs the run-length decoder or walks fixed-length rows. It
 * notes the cause of a refusal in a BmpFault, which decodeBmp drops and describeBmpFailure turns
 * into text by decoding again. bmpClaimedPixels is separate and reads only the header, so that a
 * caller can weigh the size before any pixel memory is allocated.
 */
#include "skin/bmp_decoder.h"

#include <cstring>
#include <string>

#include <utility>

namespace {

uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
// Assembled byte by byte, so the field may be unaligned and the host's byte order does not matter:
// 78 56 34 12 gives 0x12345678.
uint32_t read32(const uint8_t* p) { return read16(p) | (read16(p + 2) << 16); }

constexpr uint32_t kRgb = 0;
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;

// One colour channel described by a mask: where it sits and how many bits
// it has. A channel widens to 8 bits by repeating its bits, so that the
// largest value of any width gives 255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(uint32_t m) : mask(m) {
    // A zero mask has to return here, because neither loop below would find a set bit to stop at.
    // For 0x7C00 the loops give shift 10 and top 14, so 5 bits.
    if (m == 0) return;
    while (((m >> shift) & 1u) == 0) ++shift;
    int top = 31;
    while (((m >> top) & 1u) == 0) --top;
    bits = top - shift + 1;
  }

  // Channels of 8 bits or more keep their top 8 bits. Narrower ones are repeated until at least 8
  // bits are filled, then the surplus is cut from the low end: the 5-bit value 16 becomes
  // 1000010000, and dropping the lowest 2 bits leaves 10000100, which is 132. An empty channel
  // gives 0.
  uint32_t expand(uint32_t v) const {
    if (bits == 0) return 0;
    uint32_t c = (v & mask) >> shift;
    if (bits >= 8) return (c >> (bits - 8)) & 0xFFu;
    uint32_t out = 0;
    int filled = 0;
    while (filled < 8) {
      out = (out << bits) | c;
      filled += bits;
    }
    return (out >> (filled - 8)) & 0xFFu;
  }
};

// Run-length encoded 8 or 4 bit data, bottom-up. Pixels that the runs skip
// stay black; runs past the end of a row are clipped; the data may end
// without an end-of-bitmap marker.
void decodeRle(const uint8_t* src, std::size_t size, uint32_t bitCount, const uint32_t* palette, int32_t w,
               int32_t h, std::vector<uint32_t>& pixels) {
  int64_t x = 0;
  int64_t row = 0;  // counted from the bottom
  std::size_t i = 0;
  // All clipping happens here: a pixel outside the image is not written, but x still advances.
  // Rows count from the bottom while pixels starts with the top row, so row 0 of a 10-row image
  // lands in output row 9. The index is at most 255, or 15 for 4 bits, and so stays inside the
  // 256-entry palette.
  auto put = [&](uint32_t index) {
    if (x < w && row < h) pixels[static_cast<std::size_t>(h - 1 - row) * static_cast<std::size_t>(w) + x] = palette[index];
    ++x;
  };
  // Every instruction takes at least two bytes, so a lone last byte ends the data.
  while (i + 1 < size && row < h) {
    const uint32_t count = src[i];
    const uint32_t value = src[i + 1];
    i += 2;
    if (count > 0) {
      for (uint32_t k = 0; k < count; ++k) {
        // With 4 bits the value holds two indices used in turn, high half first: count 3 with
        // value 0x5A draws 5, 10, 5.
        put(bitCount == 8 ? value : ((k & 1u) == 0 ? value >> 4 : value & 15u));
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // move right and up
      if (i + 1 >= size) break;
      x += src[i];
      row += src[i + 1];
      i += 2;
    } else {  // a run of literal pixels, padded to 16 bits
      // Five 4-bit literals take (5 + 1) / 2 = 3 bytes, and the padding then moves i on by 4. If
      // the literals are not all present, decoding stops before drawing any of this run.
      const std::size_t bytes = bitCount == 8 ? value : (value + 1) / 2;
      if (bytes > size - i) break;
      for (uint32_t k = 0; k < value; ++k) {
        put(bitCount == 8 ? src[i + k] : ((k & 1u) == 0 ? src[i + k / 2] >> 4 : src[i + k / 2] & 15u));
      }
      i += bytes + (bytes & 1u);
    }
  }
}

}  // namespace

// The total is not held against kMaxBitmapPixels here; decode does that. The header size is
// checked against the file size before the larger header's fields count.
int64_t bmpClaimedPixels(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kFileHeader = 14;
  if (data == nullptr || size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return 0;
  const uint8_t* info = data + kFileHeader;
  const uint32_t headerSize = read32(info);
  int64_t width = 0;
  int64_t height = 0;
  if (headerSize == 12) {
    width = read16(info + 4);
    height = read16(info + 6);
  } else if (headerSize >= 40 && headerSize <= 124 && size >= kFileHeader + headerSize) {
    width = static_cast<int32_t>(read32(info + 4));
    height = static_cast<int32_t>(read32(info + 8));
    // A negative height marks rows stored top first. The variable is 64 bits wide, so even
    // -2147483648 can be negated without overflow.
    if (height < 0) height = -height;
  }
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return 0;
  return width * height;
}

namespace {

// The cause of a refusal and the numbers its message needs. decode fills them in as it learns
// them, so a needBytes of 0 means that it stopped before working out the row length.
struct BmpFault {
  enum class Kind { None, NotBitmap, Truncated, TooLarge, Unsupported };
  Kind kind = Kind::None;
  int64_t width = 0, height = 0, needBytes = 0;
  uint32_t bitCount = 0, compression = 0;
  // Returns false so that decode can record the cause and refuse in a single return statement.
  bool set(Kind k) {
    kind = k;
    return false;
  }
};

// The order of the checks matters: header bytes are known to be present before fields are read,
// the sides are limited before they size any memory, and palette and pixel bytes are counted
// before they are read. Pixels are built in a local vector and the outputs are assigned only just
// before returning true, which is what keeps them unchanged on failure.
bool decode(const uint8_t* data, std::size_t size, int32_t& widthOut, int32_t& heightOut,
            std::vector<uint32_t>& pixelsOut, BmpFault& fault) {
  constexpr std::size_t kFileHeader = 14;
  if (data == nullptr || size < kFileHeader + 12) return fault.set(BmpFault::Kind::NotBitmap);
  if (data[0] != 'B' || data[1] != 'M') return fault.set(BmpFault::Kind::NotBitmap);
  const uint32_t dataOffset = read32(data + 10);
  const uint8_t* info = data + kFileHeader;
  const uint32_t headerSize = read32(info);

  int64_t width = 0;
  int64_t height = 0;
  uint32_t bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t colorsUsed = 0;
  std::size_t paletteEntrySize = 4;
  bool topDown = false;
  if (headerSize == 12) {
    width = read16(info + 4);
    height = read16(info + 6);
    bitCount = read16(info + 10);
    paletteEntrySize = 3;
  } else if (headerSize >= 40 && headerSize <= 124) {
    if (size < kFileHeader + headerSize) return fault.set(BmpFault::Kind::Truncated);
    width = static_cast<int32_t>(read32(info + 4));
    height = static_cast<int32_t>(read32(info + 8));
    bitCount = read16(info + 14);
    compression = read32(info + 16);
    colorsUsed = read32(info + 32);
    if (height < 0) {
      topDown = true;
      height = -height;
    }
  } else {
    return fault.set(BmpFault::Kind::Unsupported);
  }
  // Stored before the limits are tested, so that the TooLarge and Unsupported messages can quote
  // them.
  fault.width = width;
  fault.height = height;
  fault.bitCount = bitCount;
  fault.compression = compression;
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return fault.set(BmpFault::Kind::TooLarge);
  if (width * height > kMaxBitmapPixels) return fault.set(BmpFault::Kind::TooLarge);

  // Colour masks: the defaults of uncompressed 16 and 32 bit images, or
  // those stored behind a 40-byte header or inside a larger one.
  uint32_t masks[3] = {0, 0, 0};
  std::size_t afterHeader = kFileHeader + headerSize;
  if (compression == kBitFields || compression == kAlphaBitFields) {
    if (bitCount != 16 && bitCount != 32) return fault.set(BmpFault::Kind::Unsupported);
    const std::size_t maskBytes = compression == kAlphaBitFields ? 16 : 12;
    // Offset 40 serves both layouts: it is just behind a 40-byte header, or inside a header of 52
    // bytes or more, which has room for three masks. The 16-byte form carries a fourth mask that
    // is stepped over, as the output has no alpha.
    const uint8_t* m = info + 40;
    if (headerSize == 40) {
      if (size < afterHeader + maskBytes) return fault.set(BmpFault::Kind::Truncated);
      afterHeader += maskBytes;
    } else if (headerSize < 52) {
      return fault.set(BmpFault::Kind::Unsupported);
    }
    for (int i = 0; i < 3; ++i) masks[i] = read32(m + 4 * i);
  } else if (compression == kRgb) {
    if (bitCount == 16) {
      masks[0] = 0x7C00;
      masks[1] = 0x03E0;
      masks[2] = 0x001F;
    } else if (bitCount == 32) {
      masks[0] = 0xFF0000;
      masks[1] = 0x00FF00;
      masks[2] = 0x0000FF;
    }
  } else if (compression == kRle8 || compression == kRle4) {
    if (bitCount != (compression == kRle8 ? 8u : 4u) || topDown) return fault.set(BmpFault::Kind::Unsupported);
  } else {
    return fault.set(BmpFault::Kind::Unsupported);  // embedded JPEG or PNG data are not read
  }

  // The palette of indexed images: as many entries as the header says are
  // used (all 2^bits when it says 0), never more than 2^bits. Indices beyond
  // the palette read as black.
  uint32_t palette[256] = {};
  if (bitCount == 1 || bitCount == 4 || bitCount == 8) {
    const uint32_t maxEntries = 1u << bitCount;
    const uint32_t entries = (colorsUsed == 0 || colorsUsed > maxEntries) ? maxEntries : colorsUsed;
    // The first test keeps the unsigned subtraction from wrapping. The division then counts whole
    // entries: 16 entries of 4 bytes need 64 bytes after the header and masks.
    if (afterHeader > size || (size - afterHeader) / paletteEntrySize < entries) return fault.set(BmpFault::Kind::Truncated);
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = data + afterHeader + i * paletteEntrySize;
      palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
  } else if (bitCount != 16 && bitCount != 24 && bitCount != 32) {
    return fault.set(BmpFault::Kind::Unsupported);
  }

  if (dataOffset < kFileHeader + 12 || dataOffset > size) return fault.set(BmpFault::Kind::Truncated);
  const int32_t w = static_cast<int32_t>(width);
  const int32_t h = static_cast<int32_t>(height);
  if (compression == kRle8 || compression == kRle4) {
    // Tested before the pixel vector is allocated, since run-length data may end early and its
    // length alone proves nothing about the image size. 100 bytes of data allow up to 25600
    // pixels, such as 160 x 160.
    if (width * height > static_cast<int64_t>(size - dataOffset) * kMaxRlePixelsPerByte) return fault.set(BmpFault::Kind::TooLarge);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    decodeRle(data + dataOffset, size - dataOffset, bitCount, palette, w, h, pixels);
    widthOut = w;
    heightOut = h;
    pixelsOut = std::move(pixels);
    return true;
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // gives 4 words, so the stride is 16 bytes.
  const int64_t stride = ((width * bitCount + 31) / 32) * 4;
  fault.needBytes = static_cast<int64_t>(dataOffset) + stride * height;
  // Counts the whole rows present, so the last row must have its padding too.
  if (static_cast<int64_t>(size - dataOffset) / stride < height) return fault.set(BmpFault::Kind::Truncated);

  const Channel red(masks[0]);
  const Channel green(masks[1]);
  const Channel blue(masks[2]);
  std::vector<uint32_t> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int32_t row = 0; row < h; ++row) {
    const uint8_t* src = data + dataOffset + static_cast<std::size_t>(row) * static_cast<std::size_t>(stride);
    const int32_t y = topDown ? row : h - 1 - row;
    uint32_t* dst = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int32_t x = 0; x < w; ++x) {
      uint32_t c = 0;
      switch (bitCount) {
        case 1:
          // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
          c = palette[(src[x >> 3] >> (7 - (x & 7))) & 1u];
          break;
        case 4:
          c = palette[(src[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 15u];
          break;
        case 8:
          c = palette[src[x]];
          break;
        case 24: {
          const uint8_t* p = src + 3 * x;
          c = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
          break;
        }
        // Only 16 and 32 bits arrive here, as other counts were refused at the palette step.
        default: {
          const uint32_t v = bitCount == 16 ? read16(src + 2 * x) : read32(src + 4 * x);
          c = (red.expand(v) << 16) | (green.expand(v) << 8) | blue.expand(v);
          break;
        }
      }
      dst[x] = c;
    }
  }
  widthOut = w;
  heightOut = h;
  pixelsOut = std::move(pixels);
  return true;
}

}  // namespace

bool decodeBmp(const uint8_t* data, std::size_t size, int32_t& widthOut, int32_t& heightOut,
               std::vector<uint32_t>& pixelsOut) {
  BmpFault fault;
  return decode(data, size, widthOut, heightOut, pixelsOut, fault);
}

std::string describeBmpFailure(const uint8_t* data, std::size_t size) {
  BmpFault fault;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
  if (decode(data, size, width, height, pixels, fault)) return std::string();
  // decode only knows that the "BM" mark is absent, so the opening bytes of common image formats
  // are compared here to give a more useful message.
  const auto startsWith = [&](const char* magic, std::size_t n) { return size >= n && std::memcmp(data, magic, n) == 0; };
  switch (fault.kind) {
    case BmpFault::Kind::NotBitmap:
      if (startsWith("\x89PNG", 4)) return "is a PNG file under a bitmap's name: save it as a Windows bitmap (BMP)";
      if (startsWith("\xFF\xD8\xFF", 3)) return "is a JPEG file under a bitmap's name: save it as a Windows bitmap (BMP)";
      if (startsWith("GIF8", 4)) return "is a GIF file under a bitmap's name: save it as a Windows bitmap (BMP)";
      // 26 is the 14-byte file header plus the smallest info header of 12 bytes, the least that
      // decode accepts.
      if (size < 26) return "is too short to be a bitmap (" + std::to_string(size) + " bytes)";
      return "is no Windows bitmap (it does not start with \"BM\")";
    case BmpFault::Kind::Truncated:
      if (fault.needBytes > 0) {
        return "is cut short: its pixels need " + std::to_string(fault.needBytes) + " bytes, the file holds " +
               std::to_string(size);
      }
      return "is cut short (" + std::to_string(size) + " bytes)";
    case BmpFault::Kind::TooLarge:
      return "claims " + std::to_string(fault.width) + " x " + std::to_string(fault.height) +
             " pixels, beyond the limits (" + std::to_string(kMaxBitmapSide) + " a side, " +
             std::to_string(kMaxBitmapPixels / (1 << 20)) + " M pixels, " + std::to_string(kMaxRlePixelsPerByte) +
             " pixels per byte of compressed data)";
    case BmpFault::Kind::Unsupported:
      return "is a bitmap form the skin cannot decode (" + std::to_string(fault.bitCount) +
             " bits per pixel, compression " + std::to_string(fault.compression) + ")";
    case BmpFault::Kind::None:
      break;
  }
  return "cannot be decoded";
}
