#pragma once
// Helpers of the Windows window tests (wine with a private Xvfb, see
// scripts/wine-window-run.sh): host windows, the message loop, real mouse
// input through SendInput, pictures of windows, message boxes answered by
// the test itself and clicks into pop-up menus while they are open.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gui/pixel_buffer.h"

namespace wintest {

// A visible top-level window with a client area of w by h at (x, y) on the
// screen, as a host makes for an editor. Destroyed by the destructor.
class HostWindow {
 public:
  HostWindow(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND handle() const { return window_; }
  // The first child window of the class given (the editor's), or none.
  HWND child(const char* className = "TonmarkFrame") const;
  int32_t childCount() const;
  // Destroys the window now (as a host that closes it before the editor).
  void destroy();
  // The keys (virtual-key codes of WM_KEYDOWN) the window has received.
  static std::vector<WPARAM>& keysReceived();

 private:
  HWND window_ = nullptr;
};

// Dispatches the waiting messages and calls idle, over and over, until done
// answers true; waits for new messages in between. False when done is still
// false after about two seconds of waiting.
bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& idle = {});
// Dispatches whatever is waiting now, a few rounds.
void pump(const std::function<void()>& idle = {});

// Real mouse input at screen coordinates (SendInput, absolute).
void mouseMove(POINT at);
void mousePress(POINT at);
void mouseRelease(POINT at);
// A point of window in screen coordinates.
POINT screenPoint(HWND window, int32_t x, int32_t y);

// The client area of window as it is on the screen (BitBlt from its DC),
// or through PrintWindow; pixels 0x00RRGGBB.
PixelBuffer grabWindow(HWND window);
PixelBuffer printWindow(HWND window);
// Number of pixels that differ; -1 when the sizes differ.
int64_t differingPixels(const PixelBuffer& a, const PixelBuffer& b);

// Every message box that opens on this thread while a BoxAnswerer exists is
// recorded and closed with its OK button, so nothing waits for a person.
struct Box {
  std::string title;
  std::string text;
  bool owned = false;  // the box has an owner window
};
class BoxAnswerer {
 public:
  BoxAnswerer();
  ~BoxAnswerer();
  const std::vector<Box>& boxes() const;
  void clear();
};

// While a pop-up menu of this thread is open, clicks entry path[0] of it,
// then entry path[1] of the sub-menu that opens, and so on; an empty path
// presses Escape instead. Arm it before the click that opens the menu.
// done() tells whether the whole path was clicked.
class MenuClicker {
 public:
  explicit MenuClicker(std::vector<int32_t> path);
  ~MenuClicker();
  bool done() const;
  // The texts of the entries of each menu level it saw, in order.
  const std::vector<std::vector<std::string>>& seen() const;
};

}  // namespace wintest
