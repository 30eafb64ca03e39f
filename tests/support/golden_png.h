#pragma once
// Golden-image comparison for rendering tests.
//
// matchesGoldenPng(image, path) compares image pixel for pixel with the PNG at
// path. On a difference it says how many pixels differ and where the first
// one is, and (in the Linux builds) writes NAME.actual.png and NAME.diff.png
// into the test's working folder (the build folder of the test program).
//
// Regenerating after an intended change of the drawing: run the tests with
// TONMARK_REGENERATE_GOLDEN=1 (or TONMARK_GOLDEN=1) in the environment, e.g.
//   TONMARK_REGENERATE_GOLDEN=1 ctest --test-dir build/release -R Golden
// Each comparison then writes its image to path and passes. Look at the new
// pictures before committing them.

#include <gtest/gtest.h>

#include <string>

#include "gui/pixel_buffer.h"

::testing::AssertionResult matchesGoldenPng(const PixelBuffer& image, const std::string& path);

// Reads a PNG (any format stb_image knows) into image; false when it cannot.
bool readPngFile(const std::string& path, PixelBuffer& image);
