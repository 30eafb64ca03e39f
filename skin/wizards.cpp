/*
 * Turns a wizard file into menu names and parameter records. loadWizardFile resolves the path,
 * opens the file, takes its tree from the cache or parses it, and passes it to readWizardPresets,
 * which has readAssignments read the SETs of each preset. Wizards sharing a cache also share one
 * budget of elements, which is not refunded on failure. Records of all wizards go into one table,
 * so a failure cuts it back to its earlier length.
 */
#include "skin/wizards.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "skin/skin_names.h"

namespace {

constexpr const char* kWizardTitle = "Skin error";
constexpr const char* kTooManyRecords = "Wizard skipped: the skin's wizard files hold more than 1048576 elements in all";
// The number is spelled out in the message, so changing the bound without the text stops the
// build.
static_assert(kMaxWizardRecordsPerLoad == 1048576, "the message names the bound");

void wizardError(const char* text) { platform::showMessage(kWizardTitle, text, platform::MessageIcon::None); }

// outSize must be at least 1, as there is no zero test here.
void copyCut(char* out, std::size_t outSize, const char* in) {
  std::size_t n = in != nullptr ? std::strlen(in) : 0;
  if (n > outSize - 1) n = outSize - 1;
  if (n > 0) std::memcpy(out, in, n);
  out[n] = '\0';
}

// Evaluates one attribute value; on failure shows the expression with title.
bool evaluate(const char* text, double& out, SkinExpression& constants, const char* title) {
  // A null value is evaluated, and shown on failure, as an empty expression.
  const char* expression = text != nullptr ? text : "";
  int position = 0;
  if (constants.evaluateStatement(expression, position, out)) return true;
  platform::showMessage(title, expression, platform::MessageIcon::None);
  return false;
}

// Reads the SET children of one preset. False after a message.
bool readAssignments(const XmlNode* preset, int16_t wizard, int16_t presetNumber, SkinExpression& constants,
                     GrowArray<WizardEntry>& entries, int64_t& recordsLeft) {
  for (const XmlNode* set = preset->firstChild; set != nullptr; set = set->nextSibling) {
    // Counted before the name is looked at, so ignored elements use up the budget too. With 1
    // left, the first child is read and the second fails.
    if (--recordsLeft < 0) {
      wizardError(kTooManyRecords);
      return false;
    }
    if (!sameSkinName(set->name, "SET")) continue;
    // These stand when the attribute is absent. When one is repeated, the last wins, though each
    // is evaluated and can fail.
    double param = -1.0;
    double value = 0.5;
    for (const XmlAttribute* a = set->firstAttribute; a != nullptr; a = a->next) {
      if (sameSkinName(a->name, "param")) {
        if (!evaluate(a->value, param, constants, "Error evaluating wizard parameter")) return false;
      } else if (sameSkinName(a->name, "value")) {
        if (!evaluate(a->value, value, constants, "Error evaluating wizard value")) return false;
      }
    }
    // Only exactly -1 is skipped here. Another negative index such as -2 is recorded, and
    // applyWizardPreset passes over it.
    if (param == -1.0) continue;
    const WizardEntry entry{wizard, presetNumber, SkinExpression::toInt32(param), static_cast<float>(value)};
    // A table that cannot grow any further drops the rest of the records.
    if (entries.append(entry) == nullptr) return true;
  }
  return true;
}

}  // namespace

bool wizardSourcePath(const std::string& pluginFolder, const char* source, char (&path)[kMaxWizardPath + 1]) {
  if (source == nullptr || !platform::isContainedRelativePath(source)) return false;
  const std::string full = pluginFolder + platform::nativeRelativePath(source);
  // Tested before anything is written: 259 characters and the terminator just fill path.
  if (full.size() > static_cast<std::size_t>(kMaxWizardPath)) return false;
  std::memcpy(path, full.c_str(), full.size() + 1);
  return true;
}

bool readWizardPresets(const XmlNode* root, int16_t wizard, SkinExpression& constants,
                       GrowArray<WizardPresetName>& names, GrowArray<WizardEntry>& entries, int64_t* recordsLeftIn) {
  const int32_t entriesBefore = entries.count;
  // Stands in for a missing budget, so the counting below needs no null test.
  int64_t unbounded = INT64_MAX;
  int64_t& recordsLeft = recordsLeftIn != nullptr ? *recordsLeftIn : unbounded;
  // names serves one menu and starts afresh; entries already holds the records of earlier wizards
  // and must be kept.
  names.clear();
  if (root == nullptr || !sameSkinName(root->name, "settings")) {
    wizardError("Missing <settings> tag in wizard file");
    return false;
  }
  int32_t presetNumber = 0;
  for (const XmlNode* preset = root->firstChild; preset != nullptr; preset = preset->nextSibling) {
    if (--recordsLeft < 0) {
      wizardError(kTooManyRecords);
      entries.count = entriesBefore;
      return false;
    }
    if (!sameSkinName(preset->name, "PRESET")) continue;
    // Presets 0 to 1023 are read, and stopping here still counts as success. The bound also keeps
    // presetNumber within int16_t.
    if (presetNumber == kMaxWizardPresets) break;
    const XmlAttribute* name = nullptr;
    for (const XmlAttribute* a = preset->firstAttribute; a != nullptr; a = a->next) {
      if (sameSkinName(a->name, "name")) name = a;
    }
    // Only an absent attribute fails; a name without a value becomes an empty menu entry.
    if (name == nullptr) {
      wizardError("Missing wizard preset name");
      entries.count = entriesBefore;
      return false;
    }
    WizardPresetName entryName;
    copyCut(entryName.text, sizeof entryName.text, name->value);
    names.append(entryName);
    if (!readAssignments(preset, wizard, static_cast<int16_t>(presetNumber), constants, entries, recordsLeft)) {
      entries.count = entriesBefore;
      return false;
    }
    // Counts PRESET elements only, so other elements between them do not shift the numbers away
    // from the menu entries.
    ++presetNumber;
  }
  return true;
}

WizardFileCache::~WizardFileCache() {
  for (File& f : files_) freeXmlTree(f.root);
}

// True with a null root means the file is known to be unusable; the return value alone tells
// whether it was seen before.
bool WizardFileCache::find(const platform::FileIdentity& identity, const XmlNode*& root) const {
  for (const File& f : files_) {
    if (f.identity == identity) {
      root = f.root;
      return true;
    }
  }
  return false;
}

// Does not look for an earlier entry, so call find first: find would keep returning the older
// tree.
void WizardFileCache::add(const platform::FileIdentity& identity, XmlNode* root) { files_.push_back({identity, root}); }

bool loadWizardFile(const std::string& pluginFolder, const char* source, int16_t wizard, SkinExpression& constants,
                    GrowArray<WizardPresetName>& names, GrowArray<WizardEntry>& entries, WizardFileCache* cache) {
  // With the budget used up, the wizard fails before its file is touched.
  if (cache != nullptr && cache->recordsLeft <= 0) {
    wizardError(kTooManyRecords);
    return false;
  }
  // The message box gets a short fixed text; the detailed reason goes only to the cache's note,
  // when one is set.
  const auto note = [&](const std::string& text) {
    if (cache != nullptr && cache->note) cache->note(std::string("source '") + (source != nullptr ? source : "") + "' " + text);
  };
  char path[kMaxWizardPath + 1];
  if (!wizardSourcePath(pluginFolder, source, path)) {
    wizardError("Source file for wizard not found");
    note("is no relative name inside the plug-in folder (or the path is too long)");
    return false;
  }
  if (!platform::fileExists(path)) {
    wizardError("Source file for wizard not found");
    note(platform::folderExists(path) ? std::string("is a folder: ") + path
                                      : std::string("is looked for from the plug-in folder: there is no file ") + path);
    return false;
  }
  // The file must lie in the plug-in folder its name is relative to, links
  // resolved.
  const std::string realFolder = platform::realFolderPath(pluginFolder);
  platform::InputFile file;
  // A folder that cannot be resolved counts as a missing file, and nothing is opened, since there
  // is no real folder to hold the path against.
  const platform::ReadStatus opened = realFolder.empty() ? platform::ReadStatus::Missing : file.open(path, realFolder);
  if (opened != platform::ReadStatus::Ok) {
    wizardError("Error reading wizard file");
    note(std::string(platform::readStatusText(opened)) + ": " + path);
    return false;
  }
  const XmlNode* root = nullptr;
  XmlNode* owned = nullptr;
  // The identity comes from the opened file, so even a cached file is opened, but its bytes are
  // read only on a miss.
  if (cache == nullptr || !cache->find(file.identity(), root)) {
    std::vector<char> bytes;
    const platform::ReadStatus read = file.readAll(bytes, kMaxXmlFileBytes, platform::ReadMode::Text);
    XmlParseError error;
    if (read == platform::ReadStatus::Ok) owned = parseXmlBytes(bytes.data(), bytes.size(), &error);
    if (read != platform::ReadStatus::Ok) {
      note(std::string(platform::readStatusText(read)) + ": " + path);
    } else if (owned == nullptr) {
      note("cannot be read: " + std::string(path) + ": line " + std::to_string(error.line) + ": " + describeXmlError(error));
    }
    root = owned;
    if (cache != nullptr) {
      // A null tree is added too, so later wizards naming a file that failed fail at once without
      // reading it again. The cache now owns the tree; clearing owned keeps the release below from
      // freeing it.
      cache->add(file.identity(), owned);
      owned = nullptr;
    }
  }
  if (root == nullptr) {
    wizardError("Error reading wizard file");
    return false;
  }
  const bool ok =
      readWizardPresets(root, wizard, constants, names, entries, cache != nullptr ? &cache->recordsLeft : nullptr);
  // Comes after the presets are read because root may be this same tree. Names and records are
  // copies and outlast it.
  freeXmlTree(owned);
  return ok;
}
