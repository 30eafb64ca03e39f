#pragma once
// The frame's window on Windows: a child window of the host's window, of the
// frame's size, with a window class of this module's own.
//
// - Pixels: WM_PAINT copies the frame's off-screen picture to the window;
//   invalidate() marks only the changed rectangle, so the host's message
//   loop repaints just that.
// - Mouse: presses, releases, double-clicks (CS_DBLCLKS), moves, the wheel
//   and the modifier keys go to the frame; while the frame holds the
//   capture (a drag) the window has the system's mouse capture, so moves
//   and the release arrive wherever the mouse goes. A capture taken away by
//   the system ends the drag with a release where the mouse was last seen.
// - Keyboard: a click gives the window the focus (and so the wheel, which
//   goes to the focus window); the keys it then receives go on to the
//   host's window, since the editor takes none.
// - Button state: GetKeyState, as of the message being handled.
// - WM_PRINTCLIENT (PrintWindow) draws the whole picture.
// - Menus: native pop-up menus with sub-menus (TrackPopupMenu, answering
//   the chosen command).
//
// The window class is registered when the first frame window of the module
// opens and unregistered when the last one closes, so the module can be
// unloaded and loaded again. All calls come from the thread that made the
// window (the host's GUI thread).

#include <cstdint>
#include <vector>

#include "gui/frame_backend.h"

class Win32Backend : public FrameBackend {
 public:
  // Makes the window inside parentWindow (an HWND). When that fails the
  // backend has no window (hasWindow() is false) and does nothing.
  Win32Backend(CFrame& frame, void* parentWindow);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  bool hasWindow() const { return window_ != nullptr; }
  // The frame's window (an HWND), none when it could not be made or the
  // host destroyed it together with its own.
  void* window() const { return window_; }

  // FrameBackend
  void invalidate(const CRect& rect) override;
  int32_t getMouseButtons() override;
  void setMouseCapture(bool capture) override;
  bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) override;
  // Ends the thread's menu (TrackPopupMenu returns) and hides the window.
  void closeDuringPopup() override;

  // The window procedure's work for this window (message, WPARAM, LPARAM):
  // true with the LRESULT in result when handled, false for DefWindowProc.
  bool handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result);

 private:
  void paint();
  void mouseButton(uint32_t message, uintptr_t wParam, intptr_t lParam);
  void trackLeave();

  CFrame& frame_;
  void* window_ = nullptr;
  bool captured_ = false;
  bool tracking_ = false;
  CPoint last_{-1, -1};
};

namespace win32 {

// The class name of the frame windows ("TonmarkFrame"), registered with the
// module's handle.
const char* frameWindowClassName();
// How many frame windows of this module are open now.
int32_t openFrameWindows();

// A native menu (an HMENU) built from menu: command c (from 1 on) stands for
// the entry whose path (index in the menu, then in its sub-menus) is
// paths[c - 1]; 0 is no command. Texts are shown as they are ('&' makes no
// mnemonic). The caller destroys the menu with destroyNativeMenu.
void* buildNativeMenu(const PopupMenu& menu, std::vector<std::vector<int32_t>>& paths);
void destroyNativeMenu(void* menu);

}  // namespace win32
