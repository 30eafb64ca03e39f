// tonmark-skingen: draws the bitmaps of the shipped skins from code.
//
//   tonmark-skingen [--fonts FOLDER] SKINS_FOLDER [SKIN...]
//
// SKINS_FOLDER holds one folder per skin (resources/skins); each skin's
// skin.xml gives the positions the artwork follows, and its bitmaps are
// written beside it. Without SKIN names every known skin is drawn. The
// lettering uses the Liberation fonts (Debian's fonts-liberation).

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/skingen/artwork.h"

namespace {

struct SkinArt {
  const char* name;
  bool (*generate)(const std::string& folder, const skingen::Fonts& fonts);
};

const SkinArt kSkins[] = {
    {"skin", skingen::generateDefaultSkin},
    {"compact", skingen::generateCompactSkin},
};

const char* kUsage =
    "usage: tonmark-skingen [--fonts FOLDER] SKINS_FOLDER [SKIN...]\n"
    "  Draws the bitmaps of the skins (all, or the SKINs named: skin, compact) in SKINS_FOLDER\n"
    "  from their skin.xml. Exit status: 0 done, 1 failed, 2 wrong command line.\n";

int usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string fontFolder = "/usr/share/fonts/truetype/liberation";
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
      fontFolder = argv[++i];
    } else if (argv[i][0] == '-') {
      return usage();
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (positional.empty()) return usage();

  skingen::Fonts fonts;
  const struct {
    skingen::Font* font;
    const char* file;
  } fontFiles[] = {{&fonts.bold, "LiberationSans-Bold.ttf"},
                   {&fonts.regular, "LiberationSans-Regular.ttf"},
                   {&fonts.condensed, "LiberationSansNarrow-Bold.ttf"}};
  for (const auto& f : fontFiles) {
    const std::string path = fontFolder + "/" + f.file;
    if (!f.font->load(path)) {
      std::fprintf(stderr, "tonmark-skingen: cannot read the font %s\n", path.c_str());
      return 1;
    }
  }

  const std::string skinsFolder = positional[0];
  std::vector<std::string> wanted(positional.begin() + 1, positional.end());
  int status = 0;
  for (const std::string& name : wanted) {
    bool known = false;
    for (const SkinArt& skin : kSkins) known = known || name == skin.name;
    if (!known) {
      std::fprintf(stderr, "tonmark-skingen: no artwork for a skin named %s\n", name.c_str());
      status = 1;
    }
  }
  for (const SkinArt& skin : kSkins) {
    bool selected = wanted.empty();
    for (const std::string& name : wanted) selected = selected || name == skin.name;
    if (!selected) continue;
    if (!skin.generate(skinsFolder + "/" + skin.name, fonts)) status = 1;
  }
  return status;
}
