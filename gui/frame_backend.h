#pragma once
// What a frame needs from the window it is shown in, and nothing more.
//
// The frame draws everything into its off-screen PixelBuffer
// (CFrame::offscreen()). A backend:
// - is told which rectangle of that picture changed (invalidate) and puts
//   those pixels on the screen, on its own schedule;
// - delivers the user's mouse input to the frame by calling its
//   onMouseDown / onMouseUp / onMouseMoved / onMouseWheel / onMouseExited
//   (a double-click is a press whose buttons include kDoubleClick);
// - answers the state of the mouse buttons and modifier keys right now;
// - keeps sending the moves of a drag while the frame holds the capture,
//   also outside the window;
// - pops up a menu and reports the entry chosen.
// Before showing pixels after an expose, a backend calls
// CFrame::updateOffscreen() so that the picture is complete.
//
// Backends run on the editor's thread. The headless backend
// (gui/headless_backend.h) is used when there is no window: by tests, by
// tools and by an editor opened without a system window.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/geometry.h"

class CFrame;

// A menu as a backend shows it: entries, some of which open sub-menus.
struct PopupMenu {
  struct Entry {
    std::string text;
    bool checked = false;                // the current choice, shown marked
    std::unique_ptr<PopupMenu> submenu;  // none for a plain entry
  };
  std::vector<Entry> entries;
};

class FrameBackend {
 public:
  virtual ~FrameBackend() = default;

  // The pixels of rect (frame coordinates) in the frame's off-screen
  // picture have changed.
  virtual void invalidate(const CRect& rect) = 0;

  // Buttons and modifier keys held now (CButtonState bits).
  virtual int32_t getMouseButtons() = 0;

  // While on, moves and the release reach the frame wherever the mouse is.
  virtual void setMouseCapture(bool capture) = 0;

  // Shows menu with its top-left corner at where (frame coordinates) and
  // waits for the user. On a choice, path holds the entry's index in menu,
  // then (for an entry of a sub-menu) its index in that sub-menu, and so
  // on, and the result is true; when the user cancels, path is empty and
  // the result false.
  virtual bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) = 0;

  // Called at every frame idle: a window backend handles its pending
  // events here.
  virtual void idle() {}

  // A descriptor that turns readable when events wait for idle (the X11
  // backend's display connection), or -1.
  virtual int eventFileDescriptor() const { return -1; }

  // The editor is closed while popupMenu waits (a host can close it from
  // inside the menu's modal loop): end the menu, answering nothing, and
  // hide the window. The frame is deleted once popupMenu has returned.
  virtual void closeDuringPopup() {}

  // The window the backend shows the frame in (an X11 Window id or an HWND,
  // cast to a pointer), inside the host's window; null for none.
  virtual void* nativeWindow() const { return nullptr; }
};

// Makes the backend of a new frame. systemWindow is the window the host
// handed to the editor (none for a headless frame). A frame is given its
// factory when it is made (CFrame's constructor); the platform's window
// backend is createNativeFrameBackend (gui/native_frame_backend.h).
using FrameBackendFactory = std::unique_ptr<FrameBackend> (*)(CFrame& frame, void* systemWindow);
