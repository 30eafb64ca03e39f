#pragma once
// A pop-up menu shown as a text field with the current entry. A left press
// pops the menu up below the field (the second background bitmap shows
// while it is open); choosing an entry makes its index the value and tells
// the listener; cancelling changes nothing. Choosing an entry of a sub-menu
// sets the sub-menu's value and tells the sub-menu's listener; the top menu
// keeps its value and records the choice (getLastResult, getLastMenu).
//
// At most kMaxEntries entries of at most kMaxEntryLength characters (longer
// texts are cut). The value's range is 0..entries − 1. The menu owns its
// sub-menus and deletes them with itself.

#include <cstdint>
#include <string>
#include <vector>

#include "gui/cparamdisplay.h"

struct PopupMenu;

class COptionMenu : public CParamDisplay {
 public:
  static constexpr int32_t kMaxEntries = 1024;
  static constexpr int32_t kMaxEntryLength = 255;

  COptionMenu(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background = nullptr,
              CBitmap* bgWhenClick = nullptr, int32_t style = 0);
  ~COptionMenu() override;

  // Appends an entry (index < 0) or inserts it before the smaller of index
  // and the entry count. False when the menu is full or text is none.
  bool addEntry(const char* text, int32_t index = -1);
  // Appends an entry that opens submenu (ownership passes to this menu;
  // deleted at once when it cannot be added).
  bool addEntry(COptionMenu* submenu, const char* text);
  bool removeEntry(int32_t index);
  void removeAllEntry();
  int32_t getNbEntries() const { return static_cast<int32_t>(entries_.size()); }
  // Entry text into text (256 bytes); false for an index out of range.
  bool getEntry(int32_t index, char* text) const;
  const char* getEntryText(int32_t index) const;
  COptionMenu* getSubMenu(int32_t index) const;
  // The current entry (the value as an index), -1 when there is none.
  int32_t getCurrentIndex() const;
  bool setCurrent(int32_t index);

  // The last choice made through this menu or one of its sub-menus.
  COptionMenu* getLastMenu() const { return lastMenu_; }
  int32_t getLastResult() const { return lastResult_; }
  bool isOpen() const { return open_; }
  CBitmap* getBackgroundWhenClick() const { return bgWhenClick_; }

  // The menu as the backend shows it.
  void describe(PopupMenu& menu) const;

  void setValue(float value) override;
  void draw(CDrawContext* context) override;
  CMouseEventResult onMouseDown(CPoint where, int32_t buttons) override;
  void valueToString(float value, char* text) const override;

 private:
  struct Entry {
    std::string text;
    COptionMenu* submenu = nullptr;
  };
  void updateRange();

  std::vector<Entry> entries_;
  CBitmap* bgWhenClick_;
  COptionMenu* lastMenu_ = nullptr;
  int32_t lastResult_ = -1;
  bool open_ = false;
};
