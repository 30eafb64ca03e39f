// The editor in an X11 window: a child of the host's window with a display
// connection of its own. Pixels come from the frame's off-screen picture;
// events are read at every idle.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "gui/cframe.h"
#include "gui/cview.h"
#include "gui/frame_backend.h"
#include "gui/headless_backend.h"
#include "gui/x11/x11_common.h"
#include "gui/x11/x11_message_dialog.h"

namespace {

// Two presses of the same button this close in time (ms) and place
// (pixels) are a double-click.
constexpr Time kDoubleClickTime = 400;
constexpr int kDoubleClickDistance = 4;

class X11Backend : public FrameBackend {
 public:
  X11Backend(CFrame& frame, Display* display, Window window, Visual* visual, int depth)
      : frame_(frame),
        display_(display),
        window_(window),
        gc_(XCreateGC(display, window, 0, nullptr)),
        image_(display, visual, depth, frame.getViewSize().right, frame.getViewSize().bottom) {}

  ~X11Backend() override {
    if (captured_) XUngrabPointer(display_, CurrentTime);
    XFreeGC(display_, gc_);
    if (window_ != 0) XDestroyWindow(display_, window_);
    XSync(display_, False);
    x11::unregisterDisplay(display_);
    XCloseDisplay(display_);
  }

  void* nativeWindow() const override { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

  void invalidate(const CRect& rect) override {
    if (window_ == 0) return;
    image_.put(window_, gc_, frame_.offscreen(), rect);
    XFlush(display_);
    drawn_ = true;
  }

  int32_t getMouseButtons() override {
    if (window_ == 0) return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, window_, &root, &child, &rx, &ry, &wx, &wy, &mask)) return 0;
    return x11::buttonsOf(mask) | x11::modifiersOf(mask);
  }

  void setMouseCapture(bool capture) override {
    if (window_ == 0 || capture == captured_) return;
    if (capture) {
      int result = XGrabPointer(display_, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
      captured_ = result == GrabSuccess;
    } else {
      XUngrabPointer(display_, CurrentTime);
      captured_ = false;
    }
    XFlush(display_);
  }

  bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) override {
    path.clear();
    if (window_ == 0 || menu.entries.empty()) return false;
    if (captured_) setMouseCapture(false);
    Window child = 0;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), where.x, where.y, &rootX, &rootY, &child);
    bool chosen = x11::runPopupMenu(display_, window_, menu, rootX, rootY, path, [this](XEvent& e) {
      if (e.xany.window == window_ && (e.type == Expose || e.type == DestroyNotify)) handle(e);
    });
    XSync(display_, False);
    return chosen;
  }

  int eventFileDescriptor() const override { return ConnectionNumber(display_); }

  void idle() override {
    if (drawn_) {
      // What the last idle drew has reached the server before anything
      // else is asked of it; this also keeps a busy editor from queueing
      // more pictures than the server shows.
      XSync(display_, False);
      drawn_ = false;
    }
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      handle(e);
    }
  }

 private:
  CPoint at(int x, int y) const { return {x, y}; }

  void handle(XEvent& e) {
    if (e.xany.window != window_ || window_ == 0) return;
    switch (e.type) {
      case Expose: {
        exposed_ = exposed_.unite({e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                                   e.xexpose.y + e.xexpose.height});
        if (e.xexpose.count == 0) {
          frame_.updateOffscreen();
          image_.put(window_, gc_, frame_.offscreen(), exposed_);
          exposed_ = {};
          XFlush(display_);
          drawn_ = true;
        }
        break;
      }
      case ButtonPress: {
        const XButtonEvent& b = e.xbutton;
        CPoint where = at(b.x, b.y);
        int32_t mods = x11::modifiersOf(b.state);
        if (b.button == Button4 || b.button == Button5) {
          frame_.onWheel(where, b.button == Button4 ? 1.0f : -1.0f, x11::buttonsOf(b.state) | mods);
          break;
        }
        int32_t button = buttonBit(b.button);
        if (button == 0) break;
        bool twice = button == lastButton_ && b.time - lastPressTime_ <= kDoubleClickTime &&
                     std::abs(b.x - lastPress_.x) <= kDoubleClickDistance &&
                     std::abs(b.y - lastPress_.y) <= kDoubleClickDistance;
        // A third press starts a new pair.
        lastButton_ = twice ? 0 : button;
        lastPressTime_ = b.time;
        lastPress_ = where;
        frame_.onMouseDown(where, button | mods | (twice ? kDoubleClick : 0));
        break;
      }
      case ButtonRelease: {
        const XButtonEvent& b = e.xbutton;
        int32_t button = buttonBit(b.button);
        if (button != 0) frame_.onMouseUp(at(b.x, b.y), button | x11::modifiersOf(b.state));
        break;
      }
      case MotionNotify: {
        // Only the latest position of a run of moves matters (a press or
        // release in between ends the run).
        while (XEventsQueued(display_, QueuedAlready) > 0) {
          XEvent next;
          XPeekEvent(display_, &next);
          if (next.type != MotionNotify || next.xany.window != window_) break;
          XNextEvent(display_, &e);
        }
        const XMotionEvent& m = e.xmotion;
        frame_.onMouseMoved(at(m.x, m.y), x11::buttonsOf(m.state) | x11::modifiersOf(m.state));
        break;
      }
      case EnterNotify: {
        const XCrossingEvent& c = e.xcrossing;
        frame_.onMouseMoved(at(c.x, c.y), x11::buttonsOf(c.state) | x11::modifiersOf(c.state));
        break;
      }
      case LeaveNotify:
        // A grab of our own (a pop-up menu) is no leaving.
        if (e.xcrossing.mode == NotifyNormal) frame_.onMouseExited();
        break;
      case DestroyNotify:
        // The host destroyed its window before closing the editor: ours
        // went with it.
        if (e.xdestroywindow.window == window_) window_ = 0;
        break;
      default:
        break;
    }
  }

  static int32_t buttonBit(unsigned int button) {
    switch (button) {
      case Button1: return kLButton;
      case Button2: return kMButton;
      case Button3: return kRButton;
      default: return 0;
    }
  }

  CFrame& frame_;
  Display* display_;
  Window window_;
  GC gc_;
  x11::WindowImage image_;
  CRect exposed_;
  bool captured_ = false;
  bool drawn_ = false;
  int32_t lastButton_ = 0;
  Time lastPressTime_ = 0;
  CPoint lastPress_;
};

// The editor's window in parent, or none (then the frame draws off screen).
std::unique_ptr<FrameBackend> openWindow(CFrame& frame, Window parent) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  x11::registerDisplay(display);
  XWindowAttributes parentAttributes{};
  const CRect size = frame.getViewSize();
  Window window = 0;
  if (XGetWindowAttributes(display, parent, &parentAttributes) && size.right > 0 && size.bottom > 0) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // no flash of a background before the first picture
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | StructureNotifyMask;
    window = XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(size.right),
                           static_cast<unsigned>(size.bottom), 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWBackPixmap | CWEventMask, &attributes);
    XSync(display, False);
  }
  if (window == 0 || x11::errorCount(display) != 0) {
    x11::unregisterDisplay(display);
    XCloseDisplay(display);
    return nullptr;
  }
  XStoreName(display, window, "Tonmark");
  XMapWindow(display, window);
  auto backend = std::make_unique<X11Backend>(frame, display, window, parentAttributes.visual, parentAttributes.depth);
  XFlush(display);
  return backend;
}

// Messages become dialogs (where there is a display) from the moment the
// toolkit is loaded.
const bool messageDialogInstalled = (x11::installMessageDialog(), true);

}  // namespace

std::unique_ptr<FrameBackend> createNativeFrameBackend(CFrame& frame, void* systemWindow) {
  (void)messageDialogInstalled;
  if (systemWindow == nullptr) return std::make_unique<HeadlessBackend>(frame);
  auto parent = static_cast<Window>(reinterpret_cast<uintptr_t>(systemWindow));
  if (auto backend = openWindow(frame, parent)) return backend;
  return std::make_unique<HeadlessBackend>(frame);
}
