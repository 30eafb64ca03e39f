/*
 * Decides which skin folder a load reads and stores the user's choice of another. locateSkin takes
 * the stored name if it passes the checks, or else "skin", and fills in the context's paths and
 * the list of installed skins. selectSkin takes an index into that same list and writes the name
 * to the store, where the next locateSkin finds it.
 */
#include "skin/skin_discovery.h"

#include <cmath>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/settings.h"

const char* const kSkinSelectedText =
    "The new skin has been selected.\nPlease close and open this window.\nIf nothing changes it's probably "
    "because your host only hides\nthe editor windows, so you may have to restart the plug-in";

namespace {

bool hasSkinFile(const std::string& pluginFolder, const std::string& name) {
  return platform::fileExists(pluginFolder + name + platform::pathSeparator() + "skin.xml");
}

// A stored skin name must name a direct subfolder of the plug-in folder.
bool isPlainFolderName(const std::string& name) {
  // A lone "." would stand for the plug-in folder itself, not for a subfolder.
  return platform::isContainedRelativePath(name) && name != "." &&
         name.find_first_of("/\\") == std::string::npos && name.size() <= platform::kMaxSkinNameLength;
}

void copyOrEmpty(char (&out)[kSkinPathSize], const std::string& in) {
  if (in.size() >= kSkinPathSize) {
    out[0] = '\0';
    return;
  }
  std::memcpy(out, in.c_str(), in.size() + 1);
}

}  // namespace

void locateSkin(SkinContext& context, SkinNameList* skinNames) {
  std::string skinName = "skin";
  const std::string& pluginFolder = context.places.folder;
  std::string stored;
  // The name is checked before a path is built from it and looked up on disk. The fallback "skin"
  // is not checked for existence.
  if (context.places.settings.readSkinName(stored) && isPlainFolderName(stored) && hasSkinFile(pluginFolder, stored)) {
    skinName = stored;
  }
  if (skinNames != nullptr) {
    for (const std::string& entry : platform::listFolder(pluginFolder)) {
      // A name that does not fit is left out, as the copy below has no bound of its own and a cut
      // name would point to another folder.
      if (entry.size() >= kSkinPathSize || !hasSkinFile(pluginFolder, entry)) continue;
      SkinName n{};
      std::memcpy(n.name, entry.c_str(), entry.size() + 1);
      skinNames->append(n);
    }
  }
  const std::string folder = pluginFolder + skinName + platform::pathSeparator();
  copyOrEmpty(context.skinFolder, folder);
  // The two paths can differ in outcome: a folder path of 255 characters fits, but with "skin.xml"
  // it has 263 and xmlPath stays empty.
  copyOrEmpty(context.xmlPath, folder + "skin.xml");
  if (context.skinFolder[0] == '\0') context.xmlPath[0] = '\0';
}

void skinSelectorEntryText(const char* folderName, char* out, std::size_t outSize) {
  if (outSize == 0) return;
  const char* text = folderName;
  // Each comparison runs only if the one before matched, so a shorter name stops at its terminator
  // and nothing behind it is read.
  const bool isDefault = (folderName[0] == 's' || folderName[0] == 'S') && (folderName[1] == 'k' || folderName[1] == 'K') &&
                         (folderName[2] == 'i' || folderName[2] == 'I') && (folderName[3] == 'n' || folderName[3] == 'N') &&
                         folderName[4] == '\0';
  if (isDefault) text = "Default Skin";
  std::size_t n = std::strlen(text);
  if (n > outSize - 1) n = outSize - 1;
  std::memcpy(out, text, n);
  out[n] = '\0';
  if (!isDefault && n > 0 && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
}

bool selectSkin(const platform::SettingsStore& store, const SkinNameList& skinNames, double value,
                void* ownerWindow) {
  // The value is truncated toward zero, so everything above -1 and below
  // the count names a skin; below that no entry exists.
  if (!(value > -1.0) || !(value < skinNames.count)) return false;
  // The negated comparisons above also turn away NaN, so the cast is in range: 2.7 picks entry 2.
  // A value equal to the count, where valueChanged parks the selector, picks nothing.
  const int32_t index = static_cast<int32_t>(value);
  if (!store.writeSkinName(skinNames[index].name)) return false;
  platform::showMessage("SKIN SELECTED!", kSkinSelectedText, platform::MessageIcon::None, ownerWindow);
  return true;
}
