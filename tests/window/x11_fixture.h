#pragma once
// Real X11 windows for tests: a private Xvfb server for the test process
// (started on first use on a free display number; DISPLAY then names it),
// a connection of the test's own that plays the host and the user (host
// windows, synthetic input through the XTest extension, screenshots), and
// waits that end on a condition or a deadline, never on a fixed time.

#include <X11/Xlib.h>

#include <functional>
#include <string>

#include "gui/pixel_buffer.h"

namespace xtest {

// True when the private server runs (Xvfb is installed and started). The
// first call starts it and points DISPLAY at it.
bool serverAvailable();

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* display() const { return display_; }
  Window root() const;

  // A mapped top-level window (the host's), viewable when this returns.
  Window createHostWindow(int width, int height, int x = 0, int y = 0);
  void destroyWindow(Window window);
  // The first child of window (the editor's window in a host window), or 0.
  Window firstChild(Window window) const;
  int childCount(Window window) const;
  // Where window lies on the screen (left, top, right, bottom).
  CRect screenRect(Window window) const;

  // Synthetic input, in screen coordinates; each call is synchronous with
  // the server.
  void moveTo(int x, int y);
  void press(unsigned int button = 1);
  void release(unsigned int button = 1);
  void click(int x, int y, unsigned int button = 1);
  // Several clicks in one place sent as one request stream, so the server
  // stamps them close together however busy the machine is (a double-click
  // is a matter of server time).
  void clicks(int x, int y, int count, unsigned int button = 1);
  void keyDown(unsigned long keysym);
  void keyUp(unsigned long keysym);
  void key(unsigned long keysym);

  // The window's pixels as 0x00RRGGBB.
  PixelBuffer screenshot(Window window) const;

  // Windows mapped on the screen from now on are reported to nextMapped.
  void watchMappedWindows();
  // The next window mapped on the screen (a pop-up menu or a dialog), or 0
  // after timeoutMs; overrideRedirect tells which kind it was.
  Window nextMapped(int timeoutMs = 10000, bool* overrideRedirect = nullptr);

  void sync() const;

 private:
  Display* display_ = nullptr;
};

// Calls step until done() holds, for at most timeoutMs; true when done.
bool until(const std::function<void()>& step, const std::function<bool()>& done, int timeoutMs = 10000);

// The number of open file descriptors of the process (display connections
// are sockets).
int openFileCount();

}  // namespace xtest
