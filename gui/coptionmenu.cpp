/*
 * Keeps a list of entries, some owning a sub-menu, and uses the control's value as the index of
 * the current one. Each change to the list goes through updateRange(), so the value range follows
 * the entry count. A left press copies the whole tree into a PopupMenu, waits in the frame's
 * popupMenu(), then follows the returned path of indices to the menu that holds the chosen entry
 * and sets that menu's value.
 */
#include "gui/coptionmenu.h"

#include <algorithm>
#include <cstring>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/frame_backend.h"

COptionMenu::COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* bgWhenClick, int32_t style)
    : CParamDisplay(size, background, style), bgWhenClick_(bgWhenClick) {
  setListener(listener);
  setTag(tag);
  if (bgWhenClick_ != nullptr) bgWhenClick_->remember();
  updateRange();
}

COptionMenu::~COptionMenu() {
  removeAllEntry();
  if (bgWhenClick_ != nullptr) bgWhenClick_->forget();
}

namespace {
std::string cut(const char* text) {
  size_t n = std::strlen(text);
  return std::string(text, std::min<size_t>(n, COptionMenu::kMaxEntryLength));
}
}  // namespace

void COptionMenu::updateRange() {
  setMin(0.0f);
  // The empty case is separate because size() - 1 would wrap to a huge unsigned number. Three
  // entries give the range 0 to 2.
  setMax(entries_.empty() ? 0.0f : static_cast<float>(entries_.size() - 1));
  setDirty(true);
}

bool COptionMenu::addEntry(const char* text, int32_t index) {
  if (text == nullptr || getNbEntries() >= kMaxEntries) return false;
  Entry e{cut(text), nullptr};
  // An index at or past the end appends, like a negative one.
  if (index < 0 || index >= getNbEntries())
    entries_.push_back(std::move(e));
  else
    entries_.insert(entries_.begin() + index, std::move(e));
  updateRange();
  return true;
}

bool COptionMenu::addEntry(COptionMenu* submenu, const char* text) {
  if (submenu == nullptr) return false;
  if (text == nullptr || getNbEntries() >= kMaxEntries || submenu == this) {
    // A rejected sub-menu is deleted because the caller has already given it up. The menu itself
    // is the exception: deleting it here would destroy the object still running this call.
    if (submenu != this) delete submenu;
    return false;
  }
  entries_.push_back({cut(text), submenu});
  updateRange();
  return true;
}

bool COptionMenu::removeEntry(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  // Entry holds a plain pointer, so erasing it alone would leak the sub-menu.
  delete entries_[static_cast<size_t>(index)].submenu;
  entries_.erase(entries_.begin() + index);
  updateRange();
  return true;
}

void COptionMenu::removeAllEntry() {
  for (Entry& e : entries_) delete e.submenu;
  entries_.clear();
  updateRange();
}

bool COptionMenu::getEntry(int32_t index, char* text) const {
  if (text == nullptr) return false;
  if (index < 0 || index >= getNbEntries()) {
    text[0] = 0;
    return false;
  }
  const std::string& s = entries_[static_cast<size_t>(index)].text;
  // The copy includes the terminator. cut() limits the text to 255 characters, so 256 bytes are
  // enough.
  std::memcpy(text, s.c_str(), s.size() + 1);
  return true;
}

const char* COptionMenu::getEntryText(int32_t index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries_[static_cast<size_t>(index)].text.c_str();
}

COptionMenu* COptionMenu::getSubMenu(int32_t index) const {
  if (index < 0 || index >= getNbEntries()) return nullptr;
  return entries_[static_cast<size_t>(index)].submenu;
}

int32_t COptionMenu::getCurrentIndex() const {
  float v = getValue();
  // The negated test also turns away NaN, which must not reach the integer conversion. With 3
  // entries, 1.7 gives index 1 and 3.0 gives -1.
  if (!(v >= 0.0f) || v >= static_cast<float>(getNbEntries())) return -1;
  return static_cast<int32_t>(v);
}

bool COptionMenu::setCurrent(int32_t index) {
  if (index < 0 || index >= getNbEntries()) return false;
  setValue(static_cast<float>(index));
  return true;
}

void COptionMenu::setValue(float value) { CParamDisplay::setValue(value); }

void COptionMenu::valueToString(float, char* text) const {
  // The text comes from the control's own value, not from the argument; with no current entry it
  // is empty.
  const char* entry = getEntryText(getCurrentIndex());
  if (entry == nullptr) entry = "";
  std::memcpy(text, entry, std::strlen(entry) + 1);
}

void COptionMenu::draw(CDrawContext* context) {
  char text[256];
  valueToString(getValue(), text);
  drawText(context, text, open_ ? bgWhenClick_ : nullptr);
  setDirty(false);
}

void COptionMenu::describe(PopupMenu& menu) const {
  menu.entries.clear();
  int32_t current = getCurrentIndex();
  // Entries keep their order, and sub-menus are described recursively, so the indices in a
  // returned path fit entries_ at each level.
  for (int32_t i = 0; i < getNbEntries(); ++i) {
    const Entry& e = entries_[static_cast<size_t>(i)];
    PopupMenu::Entry out;
    out.text = e.text;
    out.checked = i == current;
    if (e.submenu != nullptr) {
      out.submenu = std::make_unique<PopupMenu>();
      e.submenu->describe(*out.submenu);
    }
    menu.entries.push_back(std::move(out));
  }
}

CMouseEventResult COptionMenu::onMouseDown(CPoint, int32_t buttons) {
  CFrame* frame = getFrame();
  if ((buttons & kLButton) == 0 || frame == nullptr) return kMouseEventNotHandled;
  PopupMenu menu;
  describe(menu);
  open_ = true;
  setDirty(true);
  // The open look must be drawn now, because popupMenu() does not return until the menu is done.
  frame->updateOffscreen();
  std::vector<int32_t> path;
  bool chosen = frame->popupMenu(menu, {size_.left, size_.bottom}, path);
  open_ = false;
  setDirty(true);
  if (chosen && !path.empty()) {
    COptionMenu* target = this;
    // All but the last index lead through sub-menus: path 2, 0 goes to the sub-menu of entry 2 and
    // picks its entry 0.
    for (size_t i = 0; i + 1 < path.size() && target != nullptr; ++i) target = target->getSubMenu(path[i]);
    int32_t index = path.back();
    if (target != nullptr && index >= 0 && index < target->getNbEntries()) {
      // Stored before the listener is called, so it can already read this choice.
      lastMenu_ = target;
      lastResult_ = index;
      // The same entry chosen again is still a choice the listener hears.
      target->beginEdit();
      target->setValue(static_cast<float>(index));
      target->valueChanged();
      target->endEdit();
    }
  }
  // The menu has had the whole gesture; it takes no drag.
  return kMouseEventNotHandled;
}
