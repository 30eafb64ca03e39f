#pragma once
// The backend of a frame without a window: for tests, for tools that render
// an editor to a file, and for an editor opened without a system window.
//
// Input is synthetic: mouseDown/mouseUp/mouseMove/doubleClick/wheel deliver
// events to the frame as a window would, and the button state they leave
// is what getMouseButtons answers. Pop-up menus answer from a queue of
// prepared choices (a cancel when the queue is empty) and are recorded,
// together with the off-screen picture as it was while each menu was open.
// Invalidated rectangles are collected until takeInvalidRect().

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "gui/frame_backend.h"
#include "gui/pixel_buffer.h"

class HeadlessBackend : public FrameBackend {
 public:
  explicit HeadlessBackend(CFrame& frame) : frame_(frame) {}

  // FrameBackend
  void invalidate(const CRect& rect) override { invalid_ = invalid_.unite(rect); }
  int32_t getMouseButtons() override { return buttons_; }
  void setMouseCapture(bool capture) override { captured_ = capture; }
  bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) override;

  // Synthetic input. buttons: the button pressed or released and the
  // modifier keys held (CButtonState bits).
  void mouseDown(CPoint where, int32_t buttons = 1);
  void mouseUp(CPoint where, int32_t buttons = 1);
  // Moves the mouse with the buttons now held and the given modifiers.
  void mouseMove(CPoint where, int32_t modifiers = 0);
  void doubleClick(CPoint where, int32_t buttons = 1);
  void wheel(CPoint where, float distance, int32_t modifiers = 0);
  void mouseExit();
  // Press at from, move in steps to to, release there.
  void drag(CPoint from, CPoint to, int32_t buttons = 1, int32_t steps = 4);
  // The button state getMouseButtons answers, set directly.
  void setButtonState(int32_t buttons) { buttons_ = buttons; }
  bool isCaptured() const { return captured_; }

  // Menus: the next popupMenu chooses path (an empty path cancels).
  void queueMenuChoice(std::vector<int32_t> path) { choices_.push_back(std::move(path)); }
  // Choices queued that no menu has taken yet.
  std::size_t pendingMenuChoices() const { return choices_.size(); }
  struct PoppedMenu {
    std::vector<std::string> entries;  // top-level entry texts
    std::vector<bool> checked;
    CPoint where;
    PixelBuffer picture;  // the off-screen picture while the menu was open
    PopupMenu menu;       // the menu as it was shown
  };
  const std::vector<PoppedMenu>& poppedMenus() const { return popped_; }

  // Pixels.
  uint32_t pixel(int32_t x, int32_t y) const;
  // The union of the rectangles invalidated since the last call.
  CRect takeInvalidRect() {
    CRect r = invalid_;
    invalid_ = {};
    return r;
  }

 private:
  CFrame& frame_;
  int32_t buttons_ = 0;
  bool captured_ = false;
  CRect invalid_;
  std::deque<std::vector<int32_t>> choices_;
  std::vector<PoppedMenu> popped_;
};
