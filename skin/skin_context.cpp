#include "skin/skin_context.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "skin/bitmaps.h"
#include "skin/skin_discovery.h"
#include "skin/skin_names.h"

namespace {

void copyPath(char (&out)[kSkinPathSize], const char* in) {
  const std::size_t n = std::strlen(in);
  if (n >= kSkinPathSize) {
    out[0] = '\0';
    return;
  }
  std::memcpy(out, in, n + 1);
}

}  // namespace

SkinContext::SkinContext(void* window, bool size, SkinNameList* skinNames) : systemWindow(window), sizePass(size) {
  locateSkin(*this, skinNames);
}

SkinContext::SkinContext(const char* skinFolderPath, void* window, bool size) : systemWindow(window), sizePass(size) {
  copyPath(skinFolder, skinFolderPath);
  if (skinFolder[0] != '\0') copyPath(xmlPath, (std::string(skinFolder) + "skin.xml").c_str());
}

SkinContext::~SkinContext() {
  for (BitmapCacheEntry& e : bitmapCache) e.bitmap->forget();
  bitmapCache.clear();
}

CBitmap* SkinContext::findBitmap(const char* name) {
  if (name == nullptr) return nullptr;
  for (BitmapCacheEntry& e : bitmapCache) {
    if (sameSkinName(e.name, name)) return e.bitmap;
  }
  BitmapCacheEntry entry{};
  std::size_t length = std::strlen(name);
  if (length > kSkinPathSize - 1) length = kSkinPathSize - 1;
  std::memcpy(entry.name, name, length);
  entry.name[length] = '\0';
  entry.bitmap = new CBitmap();
  // Only names inside the skin folder are read, and only when the whole
  // path fits the engine's path length; anything else stays empty.
  const std::string path = std::string(skinFolder) + platform::nativeRelativePath(name);
  if (skinFolder[0] != '\0' && platform::isContainedRelativePath(name) && path.size() < kSkinPathSize) {
    loadFromFile(entry.bitmap, path.c_str());
  }
  if (bitmapCache.append(entry) == nullptr) {
    entry.bitmap->forget();
    return nullptr;
  }
  return entry.bitmap;
}
