/*
 * Carries one skin load: it fixes the skin's paths, hands out bitmaps through a cache and passes
 * notes to the reporter, if one is set. A bitmap is looked up first by name, then by the identity
 * of the opened file, and is decoded only when both fail. Refusals are cached like successes, so a
 * repeated name costs no second read. Each cache entry with a bitmap owns one reference, which the
 * destructor gives back.
 */
#include "skin/skin_context.h"

#include <cstring>
#include <string>

#include "platform/files.h"
#include "skin/bitmaps.h"
#include "skin/bmp_decoder.h"
#include "skin/skin_discovery.h"
#include "skin/skin_names.h"

namespace {

// A path of 260 characters or more becomes empty instead of being cut, because a cut path could
// name something else. Code that uses the result tests its first character.
void copyPath(char (&out)[kSkinPathSize], const char* in) {
  const std::size_t n = std::strlen(in);
  if (n >= kSkinPathSize) {
    out[0] = '\0';
    return;
  }
  std::memcpy(out, in, n + 1);
}

}  // namespace

namespace {

// The notes of a CONSTANTS object, with the object's place.
class ContextConstantsReport : public ConstantsReport {
 public:
  explicit ContextConstantsReport(SkinContext& context) : context_(context) {}
  void statementFailed(int line, const std::string& statement, const std::string& why) override {
    say(line, "the statement \"" + statement + "\" " + why);
  }
  void statementCutShort(int line, const std::string& statement, const std::string& rest) override {
    say(line, "the statement \"" + statement + "\" ends at \"" + rest + "\", which is ignored");
  }

 private:
  // Notes take their place from the context's site, so the statement's line is swapped in for one
  // note and the object's line is put back. A line of 0 or less keeps the object's own.
  void say(int line, const std::string& text) {
    const int objectLine = context_.site.line;
    if (line > 0) context_.site.line = line;
    context_.note(SkinNoteKind::Constants, text);
    context_.site.line = objectLine;
  }
  SkinContext& context_;
};

// A file of the folder whose name differs from name only in case, for a
// note on a system that tells case apart.
std::string sameNameInOtherCase(const std::string& folder, const std::string& name) {
  // Only the last part of the name is compared: "sub/Knob.bmp" lists "sub/" and looks there for an
  // entry such as "knob.bmp".
  const std::string::size_type cut = name.find_last_of("/\\");
  const std::string sub = cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
  const std::string leaf = cut == std::string::npos ? name : name.substr(cut + 1);
  for (const std::string& entry : platform::listFolder(folder + platform::nativeRelativePath(sub))) {
    if (entry != leaf && sameSkinName(entry.c_str(), leaf.c_str())) return sub + entry;
  }
  return std::string();
}

}  // namespace

void SkinContext::note(SkinNoteKind kind, const std::string& text, bool changesLook) {
  if (reporter == nullptr) return;
  SkinNote n;
  n.kind = kind;
  n.changesLook = changesLook;
  n.site = site;
  n.text = text;
  reporter->note(n);
}

int createConstants(const TagList& tags, SkinContext& context) {
  if (context.reporter == nullptr) return createConstants(tags, context.constants);
  // The report object is made once and kept in the context, so later CONSTANTS objects of the load
  // go on with the same one.
  if (context.constantsReport == nullptr) context.constantsReport = std::make_unique<ContextConstantsReport>(context);
  return createConstants(tags, context.constants, context.constantsReport.get());
}

SkinContext::SkinContext(const platform::PluginPlaces& where, void* window, bool size, SkinNameList* skinNames)
    : places(where), systemWindow(window), sizePass(size) {
  // The callback keeps this pointer, which stays valid because a context cannot be copied. Notes
  // are dropped until the owner sets reporter, which happens after construction.
  wizardFiles.note = [this](const std::string& text) { note(SkinNoteKind::Wizard, text); };
  locateSkin(*this, skinNames);
}

SkinContext::SkinContext(const platform::PluginPlaces& where, const char* skinFolderPath, void* window, bool size)
    : places(where), systemWindow(window), sizePass(size) {
  wizardFiles.note = [this](const std::string& text) { note(SkinNoteKind::Wizard, text); };
  copyPath(skinFolder, skinFolderPath);
  // Without this test an empty folder would leave a bare "skin.xml", which would be looked up in
  // the process's current directory.
  if (skinFolder[0] != '\0') copyPath(xmlPath, (std::string(skinFolder) + "skin.xml").c_str());
}

SkinContext::~SkinContext() {
  // Two names of one file are two entries with the same bitmap, and each gives back its own
  // reference. Null marks a refused bitmap.
  for (BitmapCacheEntry& e : bitmapCache) {
    if (e.bitmap != nullptr) e.bitmap->forget();
  }
  bitmapCache.clear();
}

const std::string& SkinContext::realSkinFolder() {
  if (!realSkinFolderKnown_) {
    // Set before the lookup, so that a folder without a real path is not looked up again for every
    // bitmap.
    realSkinFolderKnown_ = true;
    if (skinFolder[0] != '\0') realSkinFolder_ = platform::realFolderPath(skinFolder);
  }
  return realSkinFolder_;
}

CBitmap* SkinContext::findBitmap(const char* name) {
  if (name == nullptr) return nullptr;
  for (BitmapCacheEntry& e : bitmapCache) {
    // A hit may return null: the bitmap was refused earlier, and its note is not repeated.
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
  if (reporter != nullptr && skinFolder[0] != '\0' && platform::isContainedRelativePath(name) &&
      path.size() < kSkinPathSize) {
    // Told before the file is opened, so the reporter also hears of files that turn out to be
    // missing.
    reporter->fileUsed(path.c_str());
  }
  platform::InputFile file;
  const std::string quoted = std::string("bitmap '") + name + "' ";
  platform::ReadStatus opened = platform::ReadStatus::Missing;
  // The tests run in this order so that no file is touched before the name has proved to be
  // contained and short enough. In the branches that do not open, opened stays Missing and the
  // entry ends up with an empty bitmap.
  if (skinFolder[0] == '\0' || realSkinFolder().empty()) {
    // No skin folder: nothing to say about the bitmap.
  } else if (!platform::isContainedRelativePath(name)) {
    note(SkinNoteKind::Bitmap, quoted + "lies outside the skin folder and is not read");
  } else if (path.size() >= kSkinPathSize) {
    note(SkinNoteKind::Bitmap, quoted + "is not read: its path is longer than " + std::to_string(kSkinPathSize - 1) +
                                   " characters");
  } else if ((opened = file.open(path, realSkinFolder())) == platform::ReadStatus::Missing) {
    std::string text = quoted + "is missing: there is no file " + path;
    const std::string other = reporter != nullptr ? sameNameInOtherCase(skinFolder, name) : std::string();
    if (!other.empty()) text += " (there is '" + other + "': names of files must match in case here)";
    note(SkinNoteKind::Bitmap, text);
  } else if (opened != platform::ReadStatus::Ok) {
    note(SkinNoteKind::Bitmap, quoted + platform::readStatusText(opened) + ": " + path);
  }
  if (opened == platform::ReadStatus::Ok) {
    entry.identity = file.identity();
    entry.identified = true;
    for (BitmapCacheEntry& e : bitmapCache) {
      // Entries that never opened a file carry no meaningful identity and must not match.
      if (!e.identified || !(e.identity == entry.identity)) continue;
      // The same file under another name: the same bitmap (or the same refusal).
      entry.bitmap = e.bitmap;
      // This entry needs a reference of its own, since the destructor releases once per entry.
      if (entry.bitmap != nullptr) entry.bitmap->remember();
      if (bitmapCache.append(entry) == nullptr) {
        if (entry.bitmap != nullptr) entry.bitmap->forget();
        return nullptr;
      }
      return entry.bitmap;
    }
  }
  // The reference that comes with the new object belongs to the cache entry.
  entry.bitmap = new CBitmap();
  const BitmapRead read = entry.identified ? loadFromFile(entry.bitmap, file, pixelBudget, reporter != nullptr ? &why_ : nullptr)
                                           : BitmapRead::Unreadable;
  if (read == BitmapRead::OverBudget) {
    // Over budget, the entry keeps null and the caller finds no bitmap. An unreadable file instead
    // keeps its empty bitmap, so the caller still gets an object.
    entry.bitmap->forget();
    entry.bitmap = nullptr;
    note(SkinNoteKind::Bitmap, quoted + "is not loaded: " + why_ + "; " + std::to_string(pixelBudget) +
                                   " of the load's " + std::to_string(kMaxLoadPixels) + " pixels are left");
  } else if (read == BitmapRead::Unreadable && entry.identified) {
    note(SkinNoteKind::Bitmap, quoted + why_ + ": " + path);
  }
  if (bitmapCache.append(entry) == nullptr) {
    // Without an entry nobody would release the reference later, so it is given back here and the
    // caller gets null.
    if (entry.bitmap != nullptr) entry.bitmap->forget();
    return nullptr;
  }
  return entry.bitmap;
}
