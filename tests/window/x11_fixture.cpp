/*
 * Spawns one Xvfb child per test process and acts on it as an ordinary X client. The first request
 * for a server waits on a pipe for the display number and puts it in DISPLAY, which later
 * connections open. Input and window changes end in a round trip, so the server has processed them
 * on return, while the client under test may still have the resulting events to handle; that is
 * why tests poll with until().
 */
#include "tests/window/x11_fixture.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cstdlib>
#include <string>

extern char** environ;

namespace xtest {
namespace {

// The Xvfb of this test process, stopped when the process ends.
class Server {
 public:
  Server() {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(fds[1]);
    // -terminate: the server ends when its last client goes, so a test
    // process that dies leaves no server behind; the connection kept
    // below holds it for the life of the process.
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
                          "-terminate", nullptr};
    int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child now holds the only write end, so if it exits without reporting a number the read
    // below sees end of file instead of blocking.
    close(fds[1]);
    if (spawned != 0) {
      // The pid is unspecified after a failed spawn; zero keeps the destructor from signalling or
      // waiting for anything.
      pid_ = 0;
      close(fds[0]);
      return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    name_ = ":" + number;
    setenv("DISPLAY", name_.c_str(), 1);
    keepAlive_ = XOpenDisplay(name_.c_str());
    // An empty name is what running() reports as no server, so a display that cannot be opened
    // counts as unavailable.
    if (keepAlive_ == nullptr) name_.clear();
  }
  ~Server() {
    if (keepAlive_ != nullptr) XCloseDisplay(keepAlive_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Reaps the child so that no zombie remains.
      waitpid(pid_, nullptr, 0);
    }
  }
  bool running() const { return !name_.empty(); }

 private:
  pid_t pid_ = 0;
  std::string name_;
  Display* keepAlive_ = nullptr;
};

}  // namespace

bool serverAvailable() {
  // Constructed once, on the first call, and destroyed at normal process exit; a failed start is
  // therefore not retried.
  static Server server;
  return server.running();
}

Connection::Connection() {
  // serverAvailable() has to come first, since it sets the DISPLAY that XOpenDisplay(nullptr)
  // reads. Without a server display_ stays null, and the other methods need it set.
  if (serverAvailable()) display_ = XOpenDisplay(nullptr);
}

Connection::~Connection() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

Window Connection::root() const { return DefaultRootWindow(display_); }

Window Connection::createHostWindow(int width, int height, int x, int y) {
  Window w = XCreateSimpleWindow(display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 0, 0, 0x808080);
  // Selected before mapping, so the MapNotify awaited below cannot be missed.
  XSelectInput(display_, w, StructureNotifyMask);
  XMapWindow(display_, w);
  XEvent e;
  do XWindowEvent(display_, w, StructureNotifyMask, &e);
  while (e.type != MapNotify);
  XSelectInput(display_, w, 0);
  sync();
  return w;
}

// The server destroys the subwindows too, including an editor window that another client created
// inside.
void Connection::destroyWindow(Window window) {
  XDestroyWindow(display_, window);
  sync();
}

// XQueryTree lists children from bottom to top, so with several this is the lowest in the stack.
Window Connection::firstChild(Window window) const {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window first = 0;
  if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count) && count > 0) first = children[0];
  if (children != nullptr) XFree(children);
  return first;
}

int Connection::childCount(Window window) const {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) count = 0;
  if (children != nullptr) XFree(children);
  return static_cast<int>(count);
}

CRect Connection::screenRect(Window window) const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  int x = 0, y = 0;
  Window child = 0;
  // The attributes give a position relative to the parent, so the window's own origin is
  // translated to the root instead. Right and bottom are exclusive: 160 x 100 at (40, 30) gives
  // {40, 30, 200, 130}.
  XTranslateCoordinates(display_, window, root(), 0, 0, &x, &y, &child);
  return {x, y, x + a.width, y + a.height};
}

void Connection::moveTo(int x, int y) {
  // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so the
  // event happens at once.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  sync();
}
void Connection::press(unsigned int button) {
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  sync();
}
void Connection::release(unsigned int button) {
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  sync();
}
void Connection::click(int x, int y, unsigned int button) {
  moveTo(x, y);
  press(button);
  release(button);
}
void Connection::clicks(int x, int y, int count, unsigned int button) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  for (int i = 0; i < count; ++i) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
  }
  sync();
}
void Connection::keyDown(unsigned long keysym) {
  // Only the physical key is chosen; a keysym that needs Shift must have Shift held separately.
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), True, CurrentTime);
  sync();
}
void Connection::keyUp(unsigned long keysym) {
  XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, keysym), False, CurrentTime);
  sync();
}
void Connection::key(unsigned long keysym) {
  keyDown(keysym);
  keyUp(keysym);
}

PixelBuffer Connection::screenshot(Window window) const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  PixelBuffer out(a.width, a.height);
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  // Brings a channel of any width to 0..255, rounding to nearest. An 8-bit channel is unchanged;
  // for a 5-bit one, 16 of 31 gives (4080 + 15) / 31 = 132.
  auto scale = [](unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0u;
    unsigned long v = (pixel & mask) >> std::countr_zero(mask);
    unsigned long max = mask >> std::countr_zero(mask);
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  };
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      out.at(x, y) = scale(p, image->red_mask) << 16 | scale(p, image->green_mask) << 8 | scale(p, image->blue_mask);
    }
  XDestroyImage(image);
  return out;
}

void Connection::watchMappedWindows() {
  // Reports direct children of the root only, so an editor window mapped inside a host window is
  // not seen. Call it before the action that opens the window.
  XSelectInput(display_, root(), SubstructureNotifyMask);
  sync();
}

Window Connection::nextMapped(int timeoutMs, bool* overrideRedirect) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Emptied before polling, because events Xlib has already read into its queue would not make
    // the socket readable.
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      if (e.type == MapNotify) {
        if (overrideRedirect != nullptr) *overrideRedirect = e.xmap.override_redirect;
        return e.xmap.window;
      }
    }
    // Recomputed on each pass, so unrelated events do not extend the wait; the check below also
    // keeps a negative timeout, which means forever, from reaching poll.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return 0;
    pollfd p{ConnectionNumber(display_), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left.count()));
  }
}

// False keeps queued events, so a MapNotify that arrives during a sync is still there for
// nextMapped.
void Connection::sync() const { XSync(display_, False); }

bool until(const std::function<void()>& step, const std::function<bool()>& done, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // done() is tested first, so step may not run at all, and success on the last step counts even
  // past the deadline. A step that blocks is not interrupted.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

int openFileCount() {
  int count = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d) != nullptr) ++count;
    closedir(d);
  }
  return count;
}

}  // namespace xtest
