// Pop-up menus on X11: override-redirect windows of our own, drawn with the
// toolkit's renderer and fonts. A grab of pointer and keyboard keeps every
// event ours until the user chooses (click or Return on an entry) or
// cancels (a click outside every menu, or Escape).

#include <X11/keysym.h>

#include <algorithm>
#include <memory>

#include "gui/x11/x11_common.h"

namespace x11 {
namespace {

struct Level {
  const PopupMenu* menu = nullptr;
  Window window = 0;
  CRect bounds;  // on the screen
  PopupMenuLayout layout;
  int32_t highlight = -1;
  int32_t openSub = -1;  // the entry whose sub-menu is the next level
  PixelBuffer pixels;
  std::unique_ptr<WindowImage> image;
  GC gc = nullptr;

  int32_t count() const { return static_cast<int32_t>(menu->entries.size()); }
  // Entry i in the window's coordinates.
  CRect entryRect(int32_t i) const { return layout.entryRect(i); }
  // The entry at a point of the screen; -1 for none.
  int32_t entryAt(int x, int y) const { return layout.entryAt({x - bounds.left, y - bounds.top}, count()); }
};

class PopupSession {
 public:
  PopupSession(Display* display, const std::function<void(XEvent&)>& other)
      : display_(display), screen_(DefaultScreen(display)), other_(other) {}
  ~PopupSession() { closeFrom(0); }

  bool run(Window grabWindow, const PopupMenu& menu, int x, int y, std::vector<int32_t>& path) {
    // The grab comes first, on the editor's window (which is viewable), so
    // that no press or key between the opening of the menu and its first
    // picture goes elsewhere; events over the menu windows still reach them.
    const unsigned int mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    if (XGrabPointer(display_, grabWindow, True, mask, GrabModeAsync, GrabModeAsync, None, None, CurrentTime) !=
        GrabSuccess)
      return false;
    XGrabKeyboard(display_, grabWindow, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (!open(menu, x, y, -1)) {
      XUngrabKeyboard(display_, CurrentTime);
      XUngrabPointer(display_, CurrentTime);
      return false;
    }

    bool chosen = false;
    bool done = false;
    // The release of the press that opened the menu chooses nothing: only
    // after the mouse has moved over an entry or pressed again.
    bool armed = false;
    while (!done) {
      XEvent e;
      XNextEvent(display_, &e);
      Level* level = levelOf(e.xany.window);
      if (lost(e, grabWindow)) {
        // The editor's window went away under the menu (the host destroyed
        // or hid its window): nothing can be chosen for it any more.
        other_(e);
        done = true;
        break;
      }
      switch (e.type) {
        case Expose:
          if (level == nullptr) {
            other_(e);
          } else if (e.xexpose.count == 0) {
            show(*level);
          }
          break;
        case MotionNotify:
          while (XCheckMaskEvent(display_, PointerMotionMask, &e)) {
          }
          if (hover(e.xmotion.x_root, e.xmotion.y_root)) armed = true;
          break;
        case ButtonPress: {
          int32_t entry = -1;
          if (find(e.xbutton.x_root, e.xbutton.y_root, &entry) < 0) {
            done = true;  // outside every menu: cancelled
            break;
          }
          armed = true;
          hover(e.xbutton.x_root, e.xbutton.y_root);
          break;
        }
        case ButtonRelease: {
          if (!armed) break;
          int32_t entry = -1;
          int32_t at = find(e.xbutton.x_root, e.xbutton.y_root, &entry);
          if (at < 0 || entry < 0) break;
          hover(e.xbutton.x_root, e.xbutton.y_root);
          if (!levels_[static_cast<size_t>(at)]->menu->entries[static_cast<size_t>(entry)].submenu) {
            choose(static_cast<size_t>(at), entry, path);
            chosen = true;
            done = true;
          }
          break;
        }
        case KeyPress:
          done = key(XLookupKeysym(&e.xkey, 0), path, chosen);
          break;
        default:
          if (level == nullptr) other_(e);
          break;
      }
    }
    XUngrabKeyboard(display_, CurrentTime);
    XUngrabPointer(display_, CurrentTime);
    closeFrom(0);
    XFlush(display_);
    return chosen;
  }

 private:
  // True for an event that says the editor's window is gone or no longer
  // viewable (which also ends the grab).
  static bool lost(const XEvent& e, Window grabWindow) {
    switch (e.type) {
      case DestroyNotify:
        return e.xdestroywindow.window == grabWindow;
      case UnmapNotify:
        return e.xunmap.window == grabWindow;
      case EnterNotify:
      case LeaveNotify:
        return e.xcrossing.window == grabWindow && e.xcrossing.mode == NotifyUngrab;
      default:
        return false;
    }
  }

  Level* levelOf(Window window) {
    for (auto& l : levels_)
      if (l->window == window) return l.get();
    return nullptr;
  }

  // The deepest level under a point of the screen (-1 for none) and the
  // entry there (-1 on the border).
  int32_t find(int x, int y, int32_t* entry) const {
    for (size_t i = levels_.size(); i-- > 0;) {
      if (levels_[i]->bounds.pointInside({x, y})) {
        *entry = levels_[i]->entryAt(x, y);
        return static_cast<int32_t>(i);
      }
    }
    *entry = -1;
    return -1;
  }

  // Highlights the entry under the mouse and opens or closes sub-menus to
  // match; true when the mouse is over an entry.
  bool hover(int x, int y) {
    int32_t entry = -1;
    int32_t at = find(x, y, &entry);
    if (at < 0) {
      // Off every menu: the deepest menu shows no highlight.
      setHighlight(*levels_.back(), -1);
      return false;
    }
    if (entry < 0) return false;
    select(static_cast<size_t>(at), entry);
    return true;
  }

  // Makes entry the highlighted one of level at, with its sub-menu (if
  // any) open beside it and deeper menus closed.
  void select(size_t at, int32_t entry) {
    Level& level = *levels_[at];
    setHighlight(level, entry);
    if (level.openSub == entry) return;
    closeFrom(at + 1);
    level.openSub = -1;
    const PopupMenu::Entry& e = level.menu->entries[static_cast<size_t>(entry)];
    if (e.submenu && !e.submenu->entries.empty()) {
      CRect r = level.entryRect(entry);
      if (open(*e.submenu, level.bounds.left + r.right, level.bounds.top + r.top - kMenuBorder,
               level.bounds.left + r.left))
        level.openSub = entry;
    }
  }

  void choose(size_t at, int32_t entry, std::vector<int32_t>& path) {
    path.clear();
    for (size_t i = 0; i < at; ++i) path.push_back(levels_[i]->openSub);
    path.push_back(entry);
  }

  // Keyboard: true when the menu is done.
  bool key(KeySym key, std::vector<int32_t>& path, bool& chosen) {
    const size_t deepest = levels_.size() - 1;
    Level& level = *levels_[deepest];
    switch (key) {
      case XK_Escape:
        return true;
      case XK_Up:
      case XK_Down: {
        int32_t n = level.count();
        int32_t h = level.highlight;
        if (key == XK_Down) h = h < 0 ? 0 : (h + 1) % n;
        else h = h < 0 ? n - 1 : (h + n - 1) % n;
        select(deepest, h);
        // A sub-menu opens by key only on Right or Return.
        closeFrom(deepest + 1);
        level.openSub = -1;
        return false;
      }
      case XK_Left:
        if (deepest > 0) {
          closeFrom(deepest);
          levels_[deepest - 1]->openSub = -1;
        }
        return false;
      case XK_Right:
      case XK_Return:
      case XK_KP_Enter: {
        int32_t h = level.highlight;
        if (h < 0) return false;
        if (level.menu->entries[static_cast<size_t>(h)].submenu) {
          level.openSub = -2;  // reopen whatever is open
          select(deepest, h);
          if (levels_.size() > deepest + 1) select(deepest + 1, 0);
          return false;
        }
        if (key == XK_Right) return false;
        choose(deepest, h, path);
        chosen = true;
        return true;
      }
      default:
        return false;
    }
  }

  // Opens a menu window at (x, y) of the screen; when it does not fit on
  // the right, it goes left of leftEdge (a sub-menu: left of its entry).
  bool open(const PopupMenu& menu, int x, int y, int leftEdge) {
    if (menu.entries.empty()) return false;
    auto level = std::make_unique<Level>();
    level->menu = &menu;
    const int32_t screenWidth = DisplayWidth(display_, screen_);
    const int32_t screenHeight = DisplayHeight(display_, screen_);
    level->layout = layoutPopupMenu(menu, screenHeight);
    const int32_t width = level->layout.width;
    const int32_t height = level->layout.height;
    if (x + width > screenWidth) x = leftEdge >= 0 && leftEdge - width >= 0 ? leftEdge - width : screenWidth - width;
    if (y + height > screenHeight) y = screenHeight - height;
    x = std::max(0, x);
    y = std::max(0, y);
    level->bounds = CRect{x, y, x + width, y + height};

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.save_under = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            StructureNotifyMask;
    Window root = RootWindow(display_, screen_);
    level->window = XCreateWindow(display_, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWSaveUnder | CWBackPixmap | CWEventMask, &attributes);
    if (level->window == 0) return false;
    level->gc = XCreateGC(display_, level->window, 0, nullptr);
    level->pixels = PixelBuffer(width, height);
    level->image = std::make_unique<WindowImage>(display_, DefaultVisual(display_, screen_),
                                                 DefaultDepth(display_, screen_), width, height);
    paint(*level);
    XMapRaised(display_, level->window);
    levels_.push_back(std::move(level));
    return true;
  }

  void closeFrom(size_t first) {
    while (levels_.size() > first) {
      Level& l = *levels_.back();
      if (l.gc != nullptr) XFreeGC(display_, l.gc);
      XDestroyWindow(display_, l.window);
      levels_.pop_back();
    }
  }

  void setHighlight(Level& level, int32_t entry) {
    if (level.highlight == entry) return;
    level.highlight = entry;
    paint(level);
    show(level);
  }

  void show(Level& level) { level.image->put(level.window, level.gc, level.pixels, level.pixels.bounds()); }

  void paint(Level& level) { paintPopupMenu(level.pixels, *level.menu, level.layout, level.highlight); }

  Display* display_;
  int screen_;
  const std::function<void(XEvent&)>& other_;
  std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace

bool runPopupMenu(Display* display, Window grabWindow, const PopupMenu& menu, int rootX, int rootY,
                  std::vector<int32_t>& path, const std::function<void(XEvent&)>& other) {
  path.clear();
  PopupSession session(display, other);
  return session.run(grabWindow, menu, rootX, rootY, path);
}

}  // namespace x11
