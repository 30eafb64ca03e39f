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
  for (BitmapCacheEntry& e : bitmapCache) {
    if (e.bitmap != nullptr) e.bitmap->forget();
  }
  bitmapCache.clear();
}

const std::string& SkinContext::realSkinFolder() {
  if (!realSkinFolderKnown_) {
    realSkinFolderKnown_ = true;
    if (skinFolder[0] != '\0') realSkinFolder_ = platform::realFolderPath(skinFolder);
  }
  return realSkinFolder_;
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
  // Only names inside the skin folder are read, and only when the whole
  // path fits the engine's path length; anything else stays empty.
  const std::string path = std::string(skinFolder) + platform::nativeRelativePath(name);
  platform::InputFile file;
  if (skinFolder[0] != '\0' && platform::isContainedRelativePath(name) && path.size() < kSkinPathSize &&
      !realSkinFolder().empty() && file.open(path, realSkinFolder()) == platform::ReadStatus::Ok) {
    entry.identity = file.identity();
    entry.identified = true;
    for (BitmapCacheEntry& e : bitmapCache) {
      if (!e.identified || !(e.identity == entry.identity)) continue;
      // The same file under another name: the same bitmap (or the same refusal).
      entry.bitmap = e.bitmap;
      if (entry.bitmap != nullptr) entry.bitmap->remember();
      if (bitmapCache.append(entry) == nullptr) {
        if (entry.bitmap != nullptr) entry.bitmap->forget();
        return nullptr;
      }
      return entry.bitmap;
    }
  }
  entry.bitmap = new CBitmap();
  if (entry.identified && loadFromFile(entry.bitmap, file, pixelBudget) == BitmapRead::OverBudget) {
    entry.bitmap->forget();
    entry.bitmap = nullptr;
  }
  if (bitmapCache.append(entry) == nullptr) {
    if (entry.bitmap != nullptr) entry.bitmap->forget();
    return nullptr;
  }
  return entry.bitmap;
}
