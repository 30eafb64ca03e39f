#pragma once
// What the X11 window backend, its pop-up menus and the message dialog
// share. Only the files in gui/x11 include this header (and with it Xlib).

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/frame_backend.h"
#include "gui/geometry.h"
#include "gui/pixel_buffer.h"
#include "gui/popup_menu_picture.h"

namespace x11 {

// A client-side image of a window's size in the window's own pixel format,
// filled from PixelBuffers (0x00RRGGBB) and put on the window rectangle by
// rectangle.
class WindowImage {
 public:
  WindowImage(Display* display, Visual* visual, int depth, int32_t width, int32_t height);
  ~WindowImage();
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;

  bool valid() const { return image_ != nullptr; }
  // Copies rect of pixels (same coordinates in both) into the image and
  // puts it on drawable.
  void put(Drawable drawable, GC gc, const PixelBuffer& pixels, const CRect& rect);

 private:
  Display* display_;
  XImage* image_ = nullptr;
  uint32_t red_ = 0, green_ = 0, blue_ = 0, opaque_ = 0;
  int redShift_ = 0, greenShift_ = 0, blueShift_ = 0;
  int redBits_ = 0, greenBits_ = 0, blueBits_ = 0;
  bool direct_ = false;  // 32-bit pixels in our own order: plain copies
};

// Xlib ends the process on a protocol error unless a handler says
// otherwise. While one of our connections is open, errors on our
// connections are swallowed (a host may destroy its window before it closes
// the editor); errors on the host's own connections go to the handler that
// was installed before.
void registerDisplay(Display* display);
void unregisterDisplay(Display* display);
// The number of errors seen on display since it was registered.
int errorCount(Display* display);

// The modifier keys of an X event state as CButtonState bits.
int32_t modifiersOf(unsigned int state);
// The buttons held in an X event state as CButtonState bits.
int32_t buttonsOf(unsigned int state);

// Pop-up menu layout (gui/popup_menu_picture.h): entries are rows of this
// height inside a border, in columns when a menu is taller than the screen.
inline constexpr int32_t kMenuRowHeight = kPopupMenuRowHeight;
inline constexpr int32_t kMenuBorder = kPopupMenuBorder;

// Shows menu as pop-up windows of our own on display, its top-left corner
// at (rootX, rootY) of the screen, and runs until the user chooses or
// cancels (see FrameBackend::popupMenu). Pointer and keyboard are grabbed
// for grabWindow (the editor's, viewable) meanwhile. other receives every
// event that is not for the menu's windows (expose events of the editor
// window).
bool runPopupMenu(Display* display, Window grabWindow, const PopupMenu& menu, int rootX, int rootY,
                  std::vector<int32_t>& path, const std::function<void(XEvent&)>& other);

// The modal message dialog; false when there is no display to show it on.
bool showMessageDialog(const char* title, const char* text);

}  // namespace x11
