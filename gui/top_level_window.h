#pragma once
// A top-level window of a program's own (where the plug-in's editor lives
// in a window its host made, a program of its own makes this one): a
// title, a fixed size the program sets, a close request from the user, and
// areas in it, each a native child window in which an editor or a frame is
// opened (CFrame's systemWindow, plugin::Core::openEditor's parent).
//
// The X11 backend (gui/x11) and the Win32 one (gui/win32) each have one;
// where there is no display create() answers null. All calls come from one
// thread, the program's GUI thread (on Windows, the thread that pumps the
// window's messages through handleEvents).

#include <cstdint>
#include <memory>
#include <string>

#include "gui/geometry.h"

class TopLevelWindow {
 public:
  // A window of width by height, shown, with title; null when there is no
  // display to show it on. className names the program to the window
  // system (the X11 WM_CLASS, which a desktop entry's StartupWMClass
  // matches).
  static std::unique_ptr<TopLevelWindow> create(const std::string& title, const std::string& className,
                                                int32_t width, int32_t height);

  virtual ~TopLevelWindow() = default;

  virtual void setTitle(const std::string& title) = 0;
  // A new size, which the user cannot change.
  virtual void setSize(int32_t width, int32_t height) = 0;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;

  // A child window covering rect, as a native handle for an editor or a
  // frame; null when it cannot be made. Areas go with the window.
  virtual void* createArea(const CRect& rect) = 0;
  virtual void moveArea(void* area, const CRect& rect) = 0;
  // The window itself as a native handle (an X11 Window id, an HWND).
  virtual void* nativeHandle() const = 0;

  // Handles the window's pending events; false once the user has asked to
  // close it (or the window is gone).
  virtual bool handleEvents() = 0;
};
