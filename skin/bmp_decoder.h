#pragma once
// Decoding of Windows bitmap files as skin authors make them: 1, 4, 8, 16,
// 24 and 32 bits per pixel, uncompressed, run-length encoded (8 and 4 bits)
// or with colour masks, stored bottom-up or top-down, with any of the common
// header versions. Calls nothing of the system: it works on the file's bytes
// in memory.
//
// It is our own rather than a general image library's: the one at hand
// refuses run-length encoded files (what ImageMagick writes for palette
// images by default) and files with a gap before the pixel data, takes the
// palette size from the data offset instead of the header, and leaves
// indices beyond the palette undefined. Here the palette has the size the
// header gives, indices beyond it read as black, and the data offset is
// honoured.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Images larger than this on a side, or with more pixels in all, are refused;
// so are run-length encoded images with more than kMaxRlePixelsPerByte
// pixels for each byte of their data (a few bytes cannot stand for a huge
// picture).
constexpr int32_t kMaxBitmapSide = 16384;
constexpr int64_t kMaxBitmapPixels = int64_t{16384} * 4096;
constexpr int64_t kMaxRlePixelsPerByte = 256;

// Bitmap files larger than this are refused as unreadable.
constexpr std::size_t kMaxBitmapFileBytes = 64u * 1024u * 1024u;

// The number of pixels a bitmap file's header claims (width times height),
// before anything is decoded; 0 when the bytes are no bitmap header or the
// sides are beyond kMaxBitmapSide.
int64_t bmpClaimedPixels(const uint8_t* data, std::size_t size);

// Decodes a bitmap file. On success width and height are at least 1 and
// pixels holds width * height values 0x00RRGGBB, rows top to bottom. On
// failure (not a bitmap, a form not supported, an absurd size, data missing
// from the file) returns false and leaves the outputs unchanged.
bool decodeBmp(const uint8_t* data, std::size_t size, int32_t& width, int32_t& height,
               std::vector<uint32_t>& pixels);

// Why decodeBmp refuses the bytes, as the end of a sentence about the file
// ("is a PNG file under a bitmap's name: ...", "is cut short: ..."); empty
// when they decode.
std::string describeBmpFailure(const uint8_t* data, std::size_t size);
