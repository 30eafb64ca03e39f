#pragma once
// The state of one skin load: where the skin lies, the bitmaps read so far
// and the named constants defined so far. It lives exactly as long as the
// load; destroying it gives back the cache's reference on every bitmap.

#include <cstddef>

#include "gui/cbitmap.h"
#include "skin/grow_array.h"
#include "skin/skin_expression.h"
#include "skin/tags.h"

// Longest path or skin name the engine handles, with its terminating zero.
constexpr std::size_t kSkinPathSize = 260;

struct BitmapCacheEntry {
  char name[kSkinPathSize];  // the file name as written in the tag
  CBitmap* bitmap;
};

// A skin folder name, as listed for the skin selector.
struct SkinName {
  char name[kSkinPathSize];
};
using SkinNameList = GrowArray<SkinName>;

class SkinContext {
 public:
  // Locates the current skin (skin_discovery.h) and, when skinNames is
  // given, appends every installed skin to it.
  SkinContext(void* systemWindow, bool sizePass, SkinNameList* skinNames);
  // A context for an explicit skin folder (ending in the path separator),
  // for tools and tests; nothing is located.
  SkinContext(const char* skinFolderPath, void* systemWindow, bool sizePass);
  ~SkinContext();
  SkinContext(const SkinContext&) = delete;
  SkinContext& operator=(const SkinContext&) = delete;

  // The bitmap for a file name of the skin (backslashes for subfolders),
  // read once per load and found again without regard to case. A file that
  // cannot be read, or a name that would leave the skin folder, gives an
  // empty bitmap. The caller gets no reference of its own.
  CBitmap* findBitmap(const char* name);

  GrowArray<BitmapCacheEntry> bitmapCache;
  void* systemWindow = nullptr;
  char xmlPath[kSkinPathSize] = {};
  char skinFolder[kSkinPathSize] = {};  // ends in the path separator
  bool sizePass = false;
  SkinExpression constants;
};

// Tag reading against the constants of a load.
inline int getTag(const char* objectName, const char* tagName, const TagList& tags, bool optional, double& out,
                  SkinContext& context) {
  return getTag(objectName, tagName, tags, optional, out, context.constants);
}

template <typename Control>
void applyDefault(const char* objectName, const TagList& tags, Control* control, SkinContext& context) {
  applyDefault(objectName, tags, control, context.constants);
}

inline int createConstants(const TagList& tags, SkinContext& context) {
  return createConstants(tags, context.constants);
}
