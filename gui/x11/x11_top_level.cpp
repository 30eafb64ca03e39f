// A top-level X11 window of a program's own, on a display connection of its
// own: the frames and editors shown in its areas have theirs, so the areas
// are synced to the server before anyone else is told of them.

#include <X11/Xatom.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/top_level_window.h"
#include "gui/x11/x11_common.h"

namespace {

// Owns both the connection and the window and gives them up in its destructor. window_ becomes 0
// once the server reports the window destroyed; from then on setTitle, setSize, createArea and
// moveArea do nothing, while width and height still return the last size asked for.
class X11TopLevelWindow final : public TopLevelWindow {
 public:
  X11TopLevelWindow(Display* display, Window window, int32_t width, int32_t height)
      : display_(display), window_(window), width_(width), height_(height) {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
  }

  ~X11TopLevelWindow() override {
    // Destroying the window takes its areas with it. The sync comes before unregisterDisplay so
    // that errors from these last requests still meet a registered connection.
    if (window_ != 0) XDestroyWindow(display_, window_);
    XSync(display_, False);
    x11::unregisterDisplay(display_);
    XCloseDisplay(display_);
  }

  void setTitle(const std::string& title) override {
    if (window_ == 0) return;
    XStoreName(display_, window_, title.c_str());
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    // XStoreName sets the older WM_NAME property, which has no UTF-8 type; this one carries the
    // same bytes marked as UTF-8. The length leaves out the terminating zero.
    XChangeProperty(display_, window_, netName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display_);
  }

  void setSize(int32_t width, int32_t height) override {
    if (window_ == 0 || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // The limits must move first: they pin the window to one size, and a window manager that
    // honours them could refuse a resize beyond the old ones. fixSize reads width_ and height_,
    // hence their update above.
    fixSize();
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
  }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }

  void* createArea(const CRect& rect) override {
    if (window_ == 0 || rect.isEmpty()) return nullptr;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    const Window area =
        XCreateWindow(display_, window_, rect.left, rect.top, static_cast<unsigned>(rect.width()),
                      static_cast<unsigned>(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel, &attributes);
    XMapWindow(display_, area);
    // Other connections create their windows inside this one.
    XSync(display_, False);
    // The handle is the X window id itself, not a pointer to memory: it must not be dereferenced
    // or freed, and moveArea turns it back into the id.
    return reinterpret_cast<void*>(static_cast<uintptr_t>(area));
  }

  void moveArea(void* area, const CRect& rect) override {
    if (window_ == 0 || area == nullptr || rect.isEmpty()) return;
    // An empty rect was turned away above because X does not accept a window of zero width or
    // height.
    XMoveResizeWindow(display_, static_cast<Window>(reinterpret_cast<uintptr_t>(area)), rect.left, rect.top,
                      static_cast<unsigned>(rect.width()), static_cast<unsigned>(rect.height()));
    XSync(display_, False);
  }

  void* nativeHandle() const override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

  bool handleEvents() override {
    // XPending keeps this from blocking: only events that are already there are taken. The test of
    // window_ ends the loop as soon as the window is gone.
    while (window_ != 0 && XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == ClientMessage && e.xclient.message_type == protocols_ &&
          static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow_) {
        // A request only: the window stays open until the object is destroyed. The flag is not
        // cleared again, so each later call returns false too.
        closeRequested_ = true;
      } else if (e.type == DestroyNotify && e.xdestroywindow.window == window_) {
        window_ = 0;
      }
    }
    return window_ != 0 && !closeRequested_;
  }

  void fixSize() {
    // Equal minimum and maximum sizes ask the window manager not to let the user resize the
    // window.
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width_;
    hints->min_height = hints->max_height = height_;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
  }

 private:
  Display* display_;
  Window window_;
  int32_t width_;
  int32_t height_;
  Atom deleteWindow_ = 0;
  Atom protocols_ = 0;
  bool closeRequested_ = false;
};

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::create(const std::string& title, const std::string& className,
                                                       int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  x11::registerDisplay(display);
  const int screen = DefaultScreen(display);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  // The DestroyNotify that handleEvents looks for is sent only with this mask; the close request,
  // a ClientMessage, needs none.
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                      CWBackPixel | CWEventMask, &attributes);
  if (window == 0) {
    x11::unregisterDisplay(display);
    XCloseDisplay(display);
    return nullptr;
  }
  // From here top owns display and window, and its destructor closes both.
  auto top = std::make_unique<X11TopLevelWindow>(display, window, width, height);
  // XClassHint wants writable, zero-terminated strings, so both names are copied into vectors that
  // outlive the call.
  std::vector<char> name(className.begin(), className.end());
  name.push_back('\0');
  std::string capital = className;
  // The class is the name with a capital first letter, "player" giving "Player"; anything but a to
  // z at the front stays as it is.
  if (!capital.empty() && capital[0] >= 'a' && capital[0] <= 'z') capital[0] = static_cast<char>(capital[0] - 'a' + 'A');
  std::vector<char> klass(capital.begin(), capital.end());
  klass.push_back('\0');
  XClassHint hint{name.data(), klass.data()};
  XSetClassHint(display, window, &hint);
  // Size limits, title and class are all set before the window is mapped, so that the window
  // manager finds them when it first handles the window.
  top->fixSize();
  top->setTitle(title);
  XMapWindow(display, window);
  // Mapped (as far as the server is concerned) before areas are made in it.
  XSync(display, False);
  return top;
}
