// The bitmaps committed beside each skin.xml must be exactly what the
// generator draws from the skin file now: a changed layout or drawing code
// needs `tonmark-skingen resources/skins` and the new bitmaps committed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/skingen/artwork.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, so a missing committed bitmap fails the comparison
// with a non-empty generated one instead of stopping the test.
std::vector<char> readFile(const fs::path& path) {
  std::vector<char> data;
  FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return data;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    data.insert(data.end(), buffer, buffer + n);
  }
  std::fclose(f);
  return data;
}

struct SkinCase {
  const char* folder;
  bool (*generate)(const std::string&, const skingen::Fonts&);
};

TEST(SkinArtwork, CommittedBitmapsMatchTheGenerator) {
  skingen::Fonts fonts;
  const std::string fontFolder = "/usr/share/fonts/truetype/liberation/";
  // The generators draw with these three fonts, so the test ends here when one does not load.
  ASSERT_TRUE(fonts.bold.load(fontFolder + "LiberationSans-Bold.ttf"));
  ASSERT_TRUE(fonts.regular.load(fontFolder + "LiberationSans-Regular.ttf"));
  ASSERT_TRUE(fonts.condensed.load(fontFolder + "LiberationSansNarrow-Bold.ttf"));

  const SkinCase cases[] = {{"skin", skingen::generateDefaultSkin},
                            {"compact", skingen::generateCompactSkin}};
  for (const SkinCase& c : cases) {
    const fs::path source = fs::path(TONMARK_SKINS_DIR) / c.folder;
    const fs::path scratch = testscratch::path("skingen", std::string("_") + c.folder);
    // An ASSERT that fails below returns before the final remove_all; bitmaps left by such a run
    // would otherwise be compared as if newly drawn.
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    // Only the layout is copied, so a .bmp found in scratch afterwards was written by the
    // generator.
    fs::copy_file(source / "skin.xml", scratch / "skin.xml");
    ASSERT_TRUE(c.generate(scratch.string(), fonts)) << c.folder;

    int bitmaps = 0;
    for (const auto& entry : fs::directory_iterator(scratch)) {
      if (entry.path().extension() != ".bmp") continue;
      ++bitmaps;
      const fs::path committed = source / entry.path().filename();
      // EXPECT lets the loop go on, so one run names every stale bitmap of both skins.
      EXPECT_TRUE(readFile(entry.path()) == readFile(committed))
          << committed << " is not what the generator draws; run tonmark-skingen resources/skins";
    }
    // Without this, a generator that wrote no bitmaps would pass, as the loop would compare
    // nothing.
    EXPECT_GT(bitmaps, 0) << c.folder;
    fs::remove_all(scratch);
  }
}

}  // namespace
