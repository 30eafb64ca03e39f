/*
 * Works out which folders need a watch for a set of files, using text alone and never touching the
 * disk. Paths are split at their last separator and grouped by a normalised folder key, while the
 * spelling as given is kept for use with the system. watchedName serves both to keep names unique
 * while grouping and to test a changed name later.
 */
#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace platform {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Folds ASCII letters only; other bytes, such as those of UTF-8 sequences, must match exactly.
char folded(char c, bool caseless) {
  if (isSeparator(c)) return '/';
  return caseless && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The folder's name as compared: one separator character, none at the end
// (the root keeps its one).
std::string folderKey(const std::string& folder, bool caseless) {
  // With caseless set, "C:\Presets\" becomes "c:/presets".
  std::string key;
  key.reserve(folder.size());
  for (char c : folder) key += folded(c, caseless);
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Folding maps one character to one, so texts of different length can't match.
bool sameText(const std::string& a, const std::string& b, bool caseless) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (folded(a[i], caseless) != folded(b[i], caseless)) return false;
  }
  return true;
}

}  // namespace

std::vector<WatchedFolder> foldersToWatch(const std::string& folder, const std::vector<std::string>& files,
                                          bool caseless) {
  const std::string own = folderKey(folder, caseless);
  std::vector<WatchedFolder> folders;
  // Runs parallel to folders: keys[i] is the comparison key of folders[i], so both must grow
  // together.
  std::vector<std::string> keys;
  for (const std::string& file : files) {
    std::size_t cut = file.size();
    while (cut > 0 && !isSeparator(file[cut - 1])) --cut;
    const std::string name = file.substr(cut);
    if (name.empty()) continue;  // a folder, not a file
    // "a.xml" alone lies in the working folder; "/a.xml" in the root.
    std::string path = cut == 0 ? std::string(".") : file.substr(0, cut);
    const std::string key = folderKey(path, caseless);
    // Files in the main folder are covered by its own watch.
    if (key == own) continue;
    while (path.size() > 1 && isSeparator(path.back())) path.pop_back();
    std::size_t at = 0;
    while (at < keys.size() && keys[at] != key) ++at;
    if (at == keys.size()) {
      keys.push_back(key);
      folders.push_back({path, {}, {}});
    }
    // A file given twice adds its name once but appears in files both times.
    if (!watchedName(folders[at], name, caseless)) folders[at].names.push_back(name);
    folders[at].files.push_back(file);
  }
  return folders;
}

bool watchedName(const WatchedFolder& watched, const std::string& name, bool caseless) {
  for (const std::string& n : watched.names) {
    if (sameText(n, name, caseless)) return true;
  }
  return false;
}

}  // namespace platform
