#pragma once
// The state of one skin load: where the skin lies, the bitmaps read so far
// and the named constants defined so far. It lives exactly as long as the
// load; destroying it gives back the cache's reference on every bitmap.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "gui/cbitmap.h"
#include "platform/files.h"
#include "platform/plugin_places.h"
#include "skin/grow_array.h"
#include "skin/load_report.h"
#include "skin/skin_expression.h"
#include "skin/tags.h"
#include "skin/wizards.h"

// Longest path or skin name the engine handles, with its terminating zero.
constexpr std::size_t kSkinPathSize = 260;

// The decoded pixels of all bitmaps of one load together stay below this
// (256 MB of image memory); a bitmap beyond it is not found.
constexpr int64_t kMaxLoadPixels = int64_t{64} << 20;

struct BitmapCacheEntry {
  char name[kSkinPathSize];  // the file name as written in the tag
  CBitmap* bitmap;           // nullptr: not found (beyond the pixel budget)
  platform::FileIdentity identity;  // the file read, whatever name reached it
  bool identified;                  // whether a file was opened at all
};

// A skin folder name, as listed for the skin selector.
struct SkinName {
  char name[kSkinPathSize];
};
using SkinNameList = GrowArray<SkinName>;

class SkinContext {
 public:
  // Locates the current skin of places (skin_discovery.h) and, when
  // skinNames is given, appends every installed skin to it.
  SkinContext(const platform::PluginPlaces& places, void* systemWindow, bool sizePass, SkinNameList* skinNames);
  // A context for an explicit skin folder (ending in the path separator),
  // for tools and tests; nothing is located. Wizard files are still found
  // in the plug-in folder of places.
  SkinContext(const platform::PluginPlaces& places, const char* skinFolderPath, void* systemWindow, bool sizePass);
  ~SkinContext();
  SkinContext(const SkinContext&) = delete;
  SkinContext& operator=(const SkinContext&) = delete;

  // The bitmap for a file name of the skin (backslashes for subfolders),
  // read once per load and found again without regard to case, and under
  // any other name that leads to the same file. Only regular files whose
  // real path lies inside the skin folder's real path are read: a file that
  // cannot be read, or a name or link that would leave the skin folder,
  // gives an empty bitmap. nullptr (not found) for a bitmap whose pixels do
  // not fit what is left of the load's kMaxLoadPixels. The caller gets no
  // reference of its own.
  CBitmap* findBitmap(const char* name);

  // The real path of skinFolder (ending in the separator), which every file
  // the load opens must lie in; empty when the folder does not exist.
  const std::string& realSkinFolder();

  // The plug-in folder (wizard files, the skins) and the settings store.
  const platform::PluginPlaces places;
  GrowArray<BitmapCacheEntry> bitmapCache;
  void* systemWindow = nullptr;
  char xmlPath[kSkinPathSize] = {};
  char skinFolder[kSkinPathSize] = {};  // ends in the path separator
  bool sizePass = false;
  SkinExpression constants;
  // Whoever the load reports to (load_report.h); none in the plug-in.
  SkinLoadReporter* reporter = nullptr;
  // The object being read, for notes.
  SkinSite site;
  // Tells the reporter, if there is one; the site is the object being read.
  void note(SkinNoteKind kind, const std::string& text, bool changesLook = true);
  // While reporting: what CONSTANTS statements tell (the numbering as written
  // among it), made at the first CONSTANTS object.
  std::unique_ptr<ConstantsReport> constantsReport;

  // The wizard files parsed so far.
  WizardFileCache wizardFiles;
  // Pixels the load may still decode.
  int64_t pixelBudget = kMaxLoadPixels;

 private:
  std::string why_;  // why the last bitmap was not read, while reporting
  std::string realSkinFolder_;
  bool realSkinFolderKnown_ = false;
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

// The CONSTANTS object of a load (reporting what fails when the load reports).
int createConstants(const TagList& tags, SkinContext& context);
