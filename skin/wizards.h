#pragma once
// Wizard presets: a pop-up menu of named presets, each of which sets a group
// of the effect's parameters at once. The presets live in a wizard file
// beside the plug-in library, so that several skins can share them:
//
//   <settings>
//     <PRESET name="Crunch">
//       <SET param="7" value="1"/>
//       <SET param="PRESENCE" value="0.25 * 2"/>
//     </PRESET>
//   </settings>
//
// Element and attribute names are compared without regard to case; other
// elements and attributes are ignored. `param` and `value` are expressions
// over the skin's constants; a SET without `value` sets 0.5, one without
// `param` (or whose param is -1) is skipped.
//
// Everything here runs on the editor's thread during a skin load or a menu
// choice. Messages go through platform::showMessage, title "Skin error",
// except the two expression messages, whose title names the failing
// attribute and whose text is the expression.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "skin/grow_array.h"
#include "skin/skin_expression.h"
#include "skin/xml_reader.h"

// One parameter assignment of one preset of one wizard menu of the current
// build (12 bytes, copied by value).
struct WizardEntry {
  int16_t wizard;     // the wizard's number within the build, its tag minus 1000
  int16_t preset;     // the preset's number in its file, also its menu entry
  int32_t parameter;  // parameter index
  float value;        // value given to the parameter
};
static_assert(sizeof(WizardEntry) == 12, "WizardEntry is a 12-byte record");

// The first tag of the wizard menus; menus 0..kWizardMenusHandled - 1 react
// to a choice, later ones are built but change nothing.
constexpr int32_t kWizardFirstTag = 1000;
constexpr int32_t kWizardMenusHandled = 4;

// The name of a preset as a menu entry: up to 255 characters (cut beyond).
struct WizardPresetName {
  char text[256];
};

// A menu holds at most this many entries; presets behind them could never
// be chosen and are not read.
constexpr int32_t kMaxWizardPresets = 1024;

// Longest full path of a wizard file, in characters.
constexpr int kMaxWizardPath = 259;

// The full path of the wizard file named by a skin's `source` tag: the
// plug-in folder (pluginFolder, ending in the separator) followed by source (backslashes as the system's separator).
// False, and path untouched, when source would leave the plug-in folder (an
// absolute path, a drive letter, a ".." component, an empty name) or the
// full path would exceed kMaxWizardPath characters.
bool wizardSourcePath(const std::string& pluginFolder, const char* source, char (&path)[kMaxWizardPath + 1]);

// The elements the wizards of one load read in all (each child of a
// settings element and of a PRESET counts one), at most: each wizard walks
// its whole file, so without a bound a file named by thousands of wizards
// would cost thousands of walks.
constexpr int64_t kMaxWizardRecordsPerLoad = int64_t{1} << 20;

// Reads the presets of a parsed wizard file as wizard number `wizard`: one
// name per PRESET into names, one record per SET into entries. With
// recordsLeft, each element read is taken from it; a file that needs more
// shows "Wizard skipped: the skin's wizard files hold more than 1048576
// elements in all". On a failure the message has been shown, false is
// returned and entries holds exactly what it held before (names is then
// meaningless); what was read stays taken from recordsLeft, so that failing
// wizards cannot walk a file again and again.
bool readWizardPresets(const XmlNode* root, int16_t wizard, SkinExpression& constants,
                       GrowArray<WizardPresetName>& names, GrowArray<WizardEntry>& entries,
                       int64_t* recordsLeft = nullptr);

// The wizard files one load has parsed, by file identity, so that a file
// that many wizards name is read and parsed once (a file that failed to
// parse is remembered as such). Releases the trees when destroyed.
class WizardFileCache {
 public:
  WizardFileCache() = default;
  ~WizardFileCache();
  WizardFileCache(const WizardFileCache&) = delete;
  WizardFileCache& operator=(const WizardFileCache&) = delete;

  // Whether the file was parsed before; root is its tree (nullptr when it
  // did not parse).
  bool find(const platform::FileIdentity& identity, const XmlNode*& root) const;
  void add(const platform::FileIdentity& identity, XmlNode* root);  // takes the tree

  // What is left of kMaxWizardRecordsPerLoad.
  int64_t recordsLeft = kMaxWizardRecordsPerLoad;
  // Told why a source was not found or its file not read, for a load that
  // reports (load_report.h); empty otherwise.
  std::function<void(const std::string&)> note;

 private:
  struct File {
    platform::FileIdentity identity;
    XmlNode* root;
  };
  std::vector<File> files_;
};

// Locates the wizard file of `source` in pluginFolder, reads and parses it
// (through cache when given), then reads its presets as above. Only a
// regular file whose real path lies inside the plug-in folder's is read. Each failure shows its
// message: "Source file for wizard not found", "Error reading wizard file",
// "Missing <settings> tag in wizard file", or those of readWizardPresets.
bool loadWizardFile(const std::string& pluginFolder, const char* source, int16_t wizard, SkinExpression& constants,
                    GrowArray<WizardPresetName>& names, GrowArray<WizardEntry>& entries,
                    WizardFileCache* cache = nullptr);

// The choice of entry `preset` in wizard menu `wizard`: calls
// setParameter(parameter, value) for every record of that preset whose
// parameter is an index below parameterCount, in table order. Returns the
// number of parameters set.
template <typename SetParameter>
int applyWizardPreset(const GrowArray<WizardEntry>& entries, int32_t wizard, int32_t preset,
                      int32_t parameterCount, SetParameter&& setParameter) {
  int applied = 0;
  for (const WizardEntry& e : entries) {
    if (e.wizard != wizard || e.preset != preset) continue;
    if (e.parameter < 0 || e.parameter >= parameterCount) continue;
    setParameter(e.parameter, e.value);
    ++applied;
  }
  return applied;
}

// The skin objects of this unit, for the catalogue (skin/catalogue.h): 1 made,
// 0 failed after a message.
class SkinEditor;
class SkinContext;
struct TagList;
int createWizard(SkinEditor& editor, const char* typeName, TagList& tags, SkinContext& context);
