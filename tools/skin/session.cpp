/*
 * Loads a skin folder with an effect and editor of its own and collects what the load reports. The
 * constructor does the work in a fixed order: it derives the folders, makes the effect and the
 * editor, repeats the size pass with the reporter attached, opens the editor, and then adds notes
 * on a wrong folder or on knob strips that do not fit.
 */
#include "tools/skin/session.h"

#include <cstdio>
#include <utility>

#include "ampeditor/amp_editor.h"
#include "gui/cframe.h"
#include "gui/toolkit.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"

namespace skintool {

namespace {

// Stands in for a host: it answers the version query with 2400, meaning VST 2.4, and other
// requests with 0.
VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

bool isSeparator(char c) { return c == '/' || c == platform::pathSeparator(); }

}  // namespace

Session::Session(const std::string& folder, platform::SettingsStore settings) {
  // Trailing separators must go before the cut, which would otherwise find them instead of the
  // parent; a lone "/" stays.
  skinFolder_ = folder;
  while (skinFolder_.size() > 1 && isSeparator(skinFolder_.back())) skinFolder_.pop_back();
  // "skins/blue" gives the parent "skins", and a bare "blue" gives ".".
  const size_t cut = skinFolder_.find_last_of(std::string("/") + platform::pathSeparator());
  pluginFolder_ = cut == std::string::npos ? std::string(".") : skinFolder_.substr(0, cut);
  // For "/blue" the cut is at 0 and leaves nothing, so the leading separator becomes the parent.
  if (pluginFolder_.empty()) pluginFolder_ = skinFolder_.substr(0, 1);
  pluginFolder_ += platform::pathSeparator();
  skinFolder_ += platform::pathSeparator();

  // The editor on the folder given; it runs its size pass when it is made,
  // before anything else can be passed to it: run it again with the
  // reporter, for the places.
  effect = new AmpEffect(hostCallback, nullptr, platform::PluginPlaces(pluginFolder_, std::move(settings)));
  editor = new AmpEditor(effect, effect->places(), skinFolder_.c_str());
  diagnostics.parameterName = [this](int index) { return parameterName(index); };
  if (editor != nullptr) {
    editor->setLoadReporter(&diagnostics);
    diagnostics.beginReplay();
    editor->loadSkin(nullptr, true);
    diagnostics.endReplay();
  }
  // Taken before open() adds its own messages, so that those of the size pass can be told apart by
  // index.
  sizePassMessages = diagnostics.messages.size();
  opened = editor != nullptr && platform::folderExists(skinFolder_) && editor->open(nullptr);
  // One missing file is enough to look for a wrong folder; the break keeps the note from being
  // added again.
  for (const Message& m : diagnostics.messages) {
    if (m.title == "Missing file" && !platform::fileExists(m.text)) {
      noteSkinFolders(folder);
      break;
    }
  }
  if (opened) noteFrameStrips();
}

Session::~Session() {
  delete effect;
}

CFrame* Session::frame() const { return editor != nullptr ? editor->getFrame() : nullptr; }

// An index outside the effect's range gives a placeholder such as "#-1 (ignored)" instead of
// reaching the effect.
std::string Session::parameterName(int index) const {
  if (effect == nullptr || index < 0 || index >= effect->getNumParams()) {
    std::string ignored = "#";
    ignored += std::to_string(index);
    ignored += " (ignored)";
    return ignored;
  }
  char name[256] = {};
  effect->getParameterName(index, name);
  return name;
}

// Tells a path that is a file from a folder whose direct subfolders hold a skin.xml; if neither
// applies, no note is added.
void Session::noteSkinFolders(const std::string& given) {
  if (platform::fileExists(given)) {
    diagnostics.addNote(SkinNoteKind::Folder, false, given + " is a file: give the skin folder that holds skin.xml");
    return;
  }
  std::string skins;
  for (const std::string& entry : platform::listFolder(skinFolder_)) {
    if (!platform::fileExists(skinFolder_ + entry + platform::pathSeparator() + "skin.xml")) continue;
    skins += skins.empty() ? "" : ", ";
    skins += entry;
  }
  if (!skins.empty()) diagnostics.addNote(SkinNoteKind::Folder, false, given + " holds the skin folders " + skins + ": give one of them");
}

// Notes each knob whose bitmap does not divide into whole frames of the knob's size: a 40 x 40
// knob accepts a strip of 40 x 1200, but 40 x 1210 leaves 10 rows over.
void Session::noteFrameStrips() {
  CFrame* f = frame();
  for (int32_t i = 0; f != nullptr && i < f->getNbViews(); ++i) {
    const auto* knob = dynamic_cast<const CAnimKnob*>(f->getView(i));
    const CBitmap* strip = knob != nullptr ? knob->getHandle() : nullptr;
    if (strip == nullptr || strip->getHeight() <= 0) continue;
    const CRect& r = knob->getViewSize();
    // The height test comes first because the remainder below would otherwise divide by zero.
    if (r.height() <= 0 || (strip->getWidth() == r.width() && strip->getHeight() % r.height() == 0)) continue;
    char text[320];
    std::snprintf(text, sizeof(text),
                  "the CAnimKnob with tag %d (rect %d %d %d %d) has a %d x %d strip: frames %d wide and %d high "
                  "need a width of %d and a height that is a multiple of %d (it shows %d frames)",
                  knob->getTag(), r.left, r.top, r.right, r.bottom, strip->getWidth(), strip->getHeight(), r.width(),
                  r.height(), r.width(), r.height(), knob->getSubPixmaps());
    diagnostics.addNote(SkinNoteKind::Strip, true, text);
  }
}

}  // namespace skintool
