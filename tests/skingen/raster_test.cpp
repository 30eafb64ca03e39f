#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/skingen/raster.h"
#include "tests/support/scratch.h"

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::vector<std::uint8_t> data;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return data;
  std::uint8_t buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    data.insert(data.end(), buffer, buffer + n);
  }
  std::fclose(f);
  return data;
}

std::uint32_t le(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + i];
  return v;
}

TEST(SkinBitmap, WritesBottomUpPaddedRowsInBgrOrder) {
  // 3 pixels wide: 9 bytes of pixels, padded to 12 per row.
  skingen::Image image(3, 2, skingen::rgb(10, 20, 30));
  image.blend(0, 0, skingen::rgb(255, 0, 0), 1.0f);   // top left red
  image.blend(2, 1, skingen::rgb(0, 0, 255), 1.0f);   // bottom right blue
  const std::string path = testscratch::file("skingen_rows", ".bmp");
  ASSERT_TRUE(image.writeBmp(path));
  const std::vector<std::uint8_t> d = readFile(path);
  ASSERT_EQ(d.size(), 54u + 2 * 12);
  EXPECT_EQ(d[0], 'B');
  EXPECT_EQ(d[1], 'M');
  EXPECT_EQ(le(d, 2, 4), d.size());
  EXPECT_EQ(le(d, 10, 4), 54u);
  EXPECT_EQ(le(d, 18, 4), 3u);
  EXPECT_EQ(le(d, 22, 4), 2u);  // positive height: bottom-up
  EXPECT_EQ(le(d, 28, 2), 24u);
  EXPECT_EQ(le(d, 30, 4), 0u);  // uncompressed
  // First stored row is the bottom one; its last pixel is blue (B, G, R).
  EXPECT_EQ(d[54 + 6], 255);
  EXPECT_EQ(d[54 + 8], 0);
  EXPECT_EQ(d[54 + 9], 0);  // padding
  // Second stored row is the top one, starting with red.
  EXPECT_EQ(d[66 + 0], 0);
  EXPECT_EQ(d[66 + 2], 255);
  EXPECT_EQ(d[66 + 3], 30);  // an untouched pixel keeps the fill (B = 30)
  std::remove(path.c_str());
}

TEST(SkinBitmap, UncoveredPixelsArePureGreenAndEdgesTakeTheMatte) {
  skingen::Image image(8, 1);  // transparent
  image.blend(0, 0, skingen::rgb(200, 100, 50), 1.0f);
  image.blend(1, 0, skingen::rgb(200, 100, 50), 0.5f);
  image.blend(2, 0, skingen::rgb(0, 255, 0), 1.0f);  // drawn green must stay visible
  const std::vector<std::uint8_t> px = image.toRgb8(skingen::rgb(0, 0, 100));
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[1], 100);
  EXPECT_EQ(px[2], 50);
  EXPECT_EQ(px[3], 100);  // half red over the matte
  EXPECT_EQ(px[4], 50);
  EXPECT_EQ(px[5], 75);
  EXPECT_FALSE(px[6] == 0 && px[7] == 255 && px[8] == 0);
  for (int x = 3; x < 8; ++x) {
    EXPECT_EQ(px[x * 3], 0) << x;
    EXPECT_EQ(px[x * 3 + 1], 255) << x;
    EXPECT_EQ(px[x * 3 + 2], 0) << x;
  }
}

TEST(SkinBitmap, ShapesAreAntiAliasedAtTheirEdges) {
  skingen::Image image(20, 20, skingen::rgb(0, 0, 0));
  const skingen::Vec centre{10, 10};
  image.fill(0, 0, 20, 20, [&](skingen::Vec p) { return skingen::circle(p, centre, 6); },
             [](skingen::Vec) { return skingen::rgb(255, 255, 255); });
  const std::vector<std::uint8_t> px = image.toRgb8();
  auto at = [&](int x, int y) { return px[(y * 20 + x) * 3]; };
  EXPECT_EQ(at(10, 10), 255);  // inside
  EXPECT_EQ(at(1, 1), 0);      // outside
  // Along a row through the centre the edge pixel is partly covered.
  int partial = 0;
  for (int x = 0; x < 20; ++x) partial += at(x, 10) > 0 && at(x, 10) < 255;
  EXPECT_GE(partial, 1);
}

TEST(SkinBitmap, FramesStackTopToBottom) {
  std::vector<skingen::Image> frames;
  for (int i = 0; i < 3; ++i) frames.emplace_back(2, 4, skingen::rgb(i * 100, 0, 0));
  const skingen::Image strip = skingen::stackFrames(frames);
  ASSERT_EQ(strip.width(), 2);
  ASSERT_EQ(strip.height(), 12);
  const std::vector<std::uint8_t> px = strip.toRgb8();
  EXPECT_EQ(px[(0 * 2) * 3], 0);
  EXPECT_EQ(px[(5 * 2) * 3], 100);
  EXPECT_EQ(px[(11 * 2) * 3], 200);
}

}  // namespace
