/*
 * Plays the user's part for a frame without a window. Button calls update buttons_ before they
 * call the frame, so a handler that asks for the button state sees the new one, and moves and
 * wheel turns add the held buttons to the given modifiers. popupMenu never waits: it records the
 * menu, then takes one queued choice.
 */
#include "gui/headless_backend.h"

#include "gui/cframe.h"
#include "gui/popup_menu_picture.h"

bool HeadlessBackend::popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) {
  // Recorded before the choice is looked up, so cancelled menus are kept too.
  PoppedMenu record;
  for (const PopupMenu::Entry& e : menu.entries) {
    record.entries.push_back(e.text);
    record.checked.push_back(e.checked);
  }
  record.where = where;
  record.menu = copyPopupMenu(menu);
  record.picture = frame_.offscreen();
  popped_.push_back(std::move(record));

  path.clear();
  if (choices_.empty()) return false;
  std::vector<int32_t> choice = std::move(choices_.front());
  choices_.pop_front();
  // Only a path that names an existing entry is a choice.
  const PopupMenu* level = &menu;
  // With {2, 0}, entry 2 must have a sub-menu, whose entry 0 is chosen; {2} alone is then refused.
  // A refused path has still left the queue.
  for (size_t i = 0; i < choice.size(); ++i) {
    int32_t index = choice[i];
    if (level == nullptr || index < 0 || index >= static_cast<int32_t>(level->entries.size())) return false;
    const PopupMenu::Entry& e = level->entries[static_cast<size_t>(index)];
    bool last = i + 1 == choice.size();
    if (last && e.submenu) return false;  // a sub-menu itself is no choice
    level = e.submenu.get();
  }
  if (choice.empty()) return false;
  path = std::move(choice);
  return true;
}

void HeadlessBackend::mouseDown(CPoint where, int32_t buttons) {
  // Modifier keys are masked out: they count for this event only.
  buttons_ |= buttons & (kLButton | kMButton | kRButton);
  frame_.onMouseDown(where, buttons);
}

void HeadlessBackend::mouseUp(CPoint where, int32_t buttons) {
  buttons_ &= ~(buttons & (kLButton | kMButton | kRButton));
  frame_.onMouseUp(where, buttons);
}

void HeadlessBackend::mouseMove(CPoint where, int32_t modifiers) {
  frame_.onMouseMoved(where, buttons_ | modifiers);
}

void HeadlessBackend::doubleClick(CPoint where, int32_t buttons) {
  mouseDown(where, buttons);
  mouseUp(where, buttons);
  // Only the second press carries the double-click bit, after a complete first click.
  mouseDown(where, buttons | kDoubleClick);
  mouseUp(where, buttons);
}

void HeadlessBackend::wheel(CPoint where, float distance, int32_t modifiers) {
  frame_.onWheel(where, distance, buttons_ | modifiers);
}

void HeadlessBackend::mouseExit() { frame_.onMouseExited(); }

void HeadlessBackend::drag(CPoint from, CPoint to, int32_t buttons, int32_t steps) {
  mouseDown(from, buttons);
  if (steps < 1) steps = 1;
  int32_t modifiers = buttons & ~(kLButton | kMButton | kRButton);
  for (int32_t i = 1; i <= steps; ++i) {
    // Integer steps that end exactly on to: 0 to 10 in 4 steps visits 2, 5, 7, 10.
    CPoint p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    mouseMove(p, modifiers);
  }
  mouseUp(to, buttons);
}

uint32_t HeadlessBackend::pixel(int32_t x, int32_t y) const {
  const PixelBuffer& b = frame_.offscreen();
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
  return b.at(x, y);
}
