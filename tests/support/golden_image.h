#pragma once
// Golden images: a rendered PixelBuffer compared with a checked-in picture
// under tests/data/golden/ (binary PPM, so that no image library is needed).
//
//   EXPECT_TRUE(matchesGolden(frame->render(), "display_autodisp"));
//
// A pixel fails when one of its channels differs by more than
// channelTolerance; the image matches when at most maxFailingPixels fail
// and the sizes agree. On a mismatch the actual picture and a diff (failing
// pixels red on grey) are written into the current folder (the test's
// build folder) as <name>.actual.ppm and <name>.diff.ppm.
//
// To accept new pictures after an intended change, run the test with
// TONMARK_GOLDEN=1: every compared image is then written to the golden
// folder instead, and the comparison passes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/pixel_buffer.h"

namespace golden {

inline std::string goldenPath(const std::string& name) {
  return std::string(TONMARK_TEST_DATA_DIR) + "/golden/" + name + ".ppm";
}

inline bool writePpm(const std::string& path, const PixelBuffer& image) {
  std::ofstream out(path, std::ios::binary);
  if (!out) return false;
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (uint32_t p : image.pixels) {
    const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                         static_cast<char>(p & 0xFF)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

inline bool readPpm(const std::string& path, PixelBuffer& image) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maxValue != 255) return false;
  image = PixelBuffer(width, height);
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  if (!in) return false;
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
  }
  return true;
}

inline int channelDifference(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int d = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    if (d > worst) worst = d;
  }
  return worst;
}

inline testing::AssertionResult matchesGolden(const PixelBuffer& actual, const std::string& name,
                                              int channelTolerance = 0, int maxFailingPixels = 0) {
  const std::string path = goldenPath(name);
  const char* regenerate = std::getenv("TONMARK_GOLDEN");
  if (regenerate != nullptr && std::string(regenerate) == "1") {
    if (!writePpm(path, actual)) return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess();
  }
  PixelBuffer expected;
  if (!readPpm(path, expected)) {
    writePpm(name + ".actual.ppm", actual);
    return testing::AssertionFailure() << "no golden image " << path << " (run with TONMARK_GOLDEN=1)";
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    writePpm(name + ".actual.ppm", actual);
    return testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                       << ", golden " << expected.width << "x" << expected.height;
  }
  PixelBuffer diff(actual.width, actual.height);
  int failing = 0;
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    const bool fails = channelDifference(actual.pixels[i], expected.pixels[i]) > channelTolerance;
    if (fails) ++failing;
    diff.pixels[i] = fails ? 0xFF0000u : 0x808080u;
  }
  if (failing > maxFailingPixels) {
    writePpm(name + ".actual.ppm", actual);
    writePpm(name + ".diff.ppm", diff);
    return testing::AssertionFailure() << name << ": " << failing << " pixels differ (allowed "
                                       << maxFailingPixels << "); see " << name << ".actual.ppm";
  }
  return testing::AssertionSuccess();
}

}  // namespace golden
