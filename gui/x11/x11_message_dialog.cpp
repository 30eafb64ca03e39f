/*
 * Shows a message of the process as a small modal window, or as text where no window can be had.
 * The installed sink offers a message to the log first, then to the dialog, then to standard
 * error, and stops at the first that takes it. A dialog opens a display connection for itself,
 * breaks the text into lines that set the window's size, and paints them into a pixel buffer
 * before the window is mapped. Its own event loop then copies that buffer to the screen on demand,
 * and the calling thread stays in it until the dialog is closed.
 */
#include "gui/x11/x11_message_dialog.h"

// Our headers first: Xlib defines macros (None, Bool, Status) that would
// clash with their names.
#include "platform/message_box.h"
#include "platform/message_log.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/cdrawcontext.h"
#include "gui/x11/x11_common.h"

namespace x11 {
namespace {

constexpr int32_t kFont = 2;
constexpr int32_t kLineHeight = 18;
constexpr int32_t kMargin = 20;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 26;
constexpr int32_t kMinTextWidth = 220;
constexpr int32_t kMaxTextWidth = 1000;
constexpr CColor kBack{0xF2, 0xF2, 0xF2, 0};
constexpr CColor kText{0x10, 0x10, 0x10, 0};
constexpr CColor kButtonFace{0xDC, 0xDC, 0xDC, 0};
constexpr CColor kButtonPressed{0xB8, 0xB8, 0xB8, 0};
constexpr CColor kButtonEdge{0x70, 0x70, 0x70, 0};

// Counts "\r\n", "\n" and a lone "\r" as one break each, so "a\r\nb" gives "a" and "b". The result
// has at least one line: empty text gives one empty line.
std::vector<std::string> splitLines(const char* text) {
  std::vector<std::string> lines(1);
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\r' || *p == '\n') {
      if (*p == '\r' && p[1] == '\n') ++p;
      lines.emplace_back();
    } else {
      lines.back() += *p;
    }
  }
  return lines;
}

// A line wider than width becomes several: broken after the last space
// that fits, or inside a word that alone is too wide.
std::vector<std::string> wrap(const std::string& line, int32_t width, CDrawContext& measure) {
  std::vector<std::string> out;
  std::string rest = line;
  // Each round takes at least one byte off rest, because fit starts at 1 and a space at index 0 is
  // not used as a cut, so the loop ends. A single byte wider than width is kept as it is.
  while (measure.getStringWidth(rest.c_str()) > width && rest.size() > 1) {
    size_t fit = 1;
    while (fit < rest.size() && measure.getStringWidth(rest.substr(0, fit + 1).c_str()) <= width) ++fit;
    // The search starts at fit itself, so a space right behind the last fitting character counts.
    // With room for five characters, "hello world" has fit 5 and a space at 5: "hello" goes out,
    // the space is dropped and "world" remains.
    size_t space = rest.rfind(' ', fit);
    size_t cut = space != std::string::npos && space > 0 ? space : fit;
    out.push_back(rest.substr(0, cut));
    rest = rest.substr(cut < rest.size() && rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
  return out;
}

class Dialog {
 public:
  explicit Dialog(const char* text) {
    // Widths are needed before the size of pixels_ is known, so a one-pixel buffer carries the
    // measuring context. Its font must be the one paint uses, or the lines would not match the
    // window.
    PixelBuffer scratch(1, 1);
    CDrawContext measure(&scratch);
    measure.setFont(kFont);
    for (const std::string& line : splitLines(text))
      for (std::string& part : wrap(line, kMaxTextWidth, measure)) lines_.push_back(std::move(part));
    int32_t textWidth = kMinTextWidth;
    for (const std::string& line : lines_) textWidth = std::max(textWidth, measure.getStringWidth(line.c_str()));
    textWidth = std::min(textWidth, kMaxTextWidth);
    const auto lineCount = static_cast<int32_t>(lines_.size());
    // One short line gives a width of 220 + 40 = 260 and a height of 20 + 18 + 20 + 26 + 20 = 104,
    // which puts the button's top-left corner at (90, 58).
    width_ = textWidth + 2 * kMargin;
    height_ = kMargin + lineCount * kLineHeight + kMargin + kButtonHeight + kMargin;
    button_ = CRect{0, 0, kButtonWidth, kButtonHeight}.moveTo((width_ - kButtonWidth) / 2,
                                                             height_ - kMargin - kButtonHeight);
    pixels_ = PixelBuffer(width_, height_);
  }

  void paint(bool pressed) {
    CDrawContext dc(&pixels_);
    dc.setFillColor(kBack);
    dc.fillRect(pixels_.bounds());
    dc.setFont(kFont);
    dc.setFontColor(kText);
    for (size_t i = 0; i < lines_.size(); ++i) {
      const int32_t top = kMargin + static_cast<int32_t>(i) * kLineHeight;
      dc.drawString(lines_[i].c_str(), {kMargin, top, width_ - kMargin, top + kLineHeight}, false, kLeftText);
    }
    dc.setFillColor(pressed ? kButtonPressed : kButtonFace);
    dc.fillRect(button_);
    dc.setFrameColor(kButtonEdge);
    dc.drawRect({button_.left, button_.top, button_.right - 1, button_.bottom - 1});
    dc.drawString("OK", button_, false, kCenterText);
  }

  bool run(Display* display, const char* title) {
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int x = std::max(0, (DisplayWidth(display, screen) - width_) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height_) / 2);
    Window window = XCreateSimpleWindow(display, root, x, y, static_cast<unsigned>(width_),
                                        static_cast<unsigned>(height_), 0, 0, kBack.pixel());
    if (window == 0) return false;
    XSelectInput(display, window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | StructureNotifyMask);
    XStoreName(display, window, title);
    XSizeHints* hints = XAllocSizeHints();
    if (hints != nullptr) {
      hints->flags = PPosition | PMinSize | PMaxSize;
      hints->x = x;
      hints->y = y;
      hints->min_width = hints->max_width = width_;
      hints->min_height = hints->max_height = height_;
      XSetWMNormalHints(display, window, hints);
      XFree(hints);
    }
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    Atom windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom dialogType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 means an array of long-sized items to Xlib, which is what an Atom is. The hints
    // and properties are set before the window is mapped, since a window manager reads them then.
    XChangeProperty(display, window, windowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&dialogType), 1);

    // The window inherited its visual and depth from its parent, so they are asked for here; the
    // image has to match them to be put on the window.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    WindowImage image(display, attributes.visual, attributes.depth, width_, height_);
    GC gc = XCreateGC(display, window, 0, nullptr);
    paint(false);
    XMapRaised(display, window);

    bool pressed = false;
    bool open = true;
    while (open) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.xany.window != window) continue;
      switch (e.type) {
        case MapNotify:
          // Setting the focus to a window that is not yet viewable is a protocol error, so this
          // waits for the MapNotify.
          XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
          break;
        case Expose:
          // Exposed areas come as a series with count falling to 0; the whole picture is put once,
          // at the last of them.
          if (e.xexpose.count == 0) image.put(window, gc, pixels_, pixels_.bounds());
          break;
        case KeyPress: {
          // Index 0 is the key without modifiers, so Shift makes no difference.
          KeySym key = XLookupKeysym(&e.xkey, 0);
          if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape) open = false;
          break;
        }
        case ButtonPress:
          if (e.xbutton.button == Button1 && button_.pointInside({e.xbutton.x, e.xbutton.y})) {
            pressed = true;
            paint(true);
            image.put(window, gc, pixels_, button_);
          }
          break;
        case ButtonRelease:
          // The server sends the release to the window where the press began, even when the
          // pointer has left it. Letting go outside the button therefore arrives here and only
          // restores its look.
          if (e.xbutton.button == Button1 && pressed) {
            pressed = false;
            if (button_.pointInside({e.xbutton.x, e.xbutton.y})) {
              open = false;
            } else {
              paint(false);
              image.put(window, gc, pixels_, button_);
            }
          }
          break;
        case ClientMessage:
          if (static_cast<Atom>(e.xclient.data.l[0]) == deleteWindow) open = false;
          break;
        case DestroyNotify:
          // The id is no longer valid, and 0 keeps the clean-up below from destroying it a second
          // time.
          window = 0;
          open = false;
          break;
        default:
          break;
      }
    }
    XFreeGC(display, gc);
    if (window != 0) XDestroyWindow(display, window);
    // Waits until the server has handled everything, so that late errors arrive while the
    // connection is still registered.
    XSync(display, False);
    return true;
  }

 private:
  std::vector<std::string> lines_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  CRect button_;
  PixelBuffer pixels_;
};

void dialogSink(void*, const char* title, const char* text) {
  if (platform::detail::logMessage(title, text)) return;
  if (showMessageDialog(title, text)) return;
  std::fprintf(stderr, "[%s] %s\n", title, text);
}

}  // namespace

bool showMessageDialog(const char* title, const char* text) {
  const char* name = std::getenv("DISPLAY");
  // XOpenDisplay(nullptr) takes its name from this same variable. A false result lets dialogSink
  // go on to standard error.
  if (name == nullptr || *name == '\0') return false;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  registerDisplay(display);
  Dialog dialog(text != nullptr ? text : "");
  bool shown = dialog.run(display, title != nullptr ? title : "");
  unregisterDisplay(display);
  XCloseDisplay(display);
  return shown;
}

void installMessageDialog() { platform::setMessageSink(dialogSink, nullptr); }

}  // namespace x11
