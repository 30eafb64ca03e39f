// A top-level Win32 window of a program's own: an overlapped window of a
// fixed client size (a caption with a close box, no sizing border), and
// areas in it, plain child windows in which the frames and editors make
// theirs. The program's thread pumps its messages (handleEvents), which
// also serves the frame windows inside.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "gui/top_level_window.h"
#include "platform/module_path.h"

namespace {

constexpr const char* kWindowClass = "TonmarkTopLevel";
constexpr const char* kAreaClass = "TonmarkArea";
// Without WS_THICKFRAME and WS_MAXIMIZEBOX the user cannot drag or maximize the window to another
// size. outerSize() must use this same style, or the client area would come out wrong.
// WS_CLIPCHILDREN keeps the black background from being painted over the areas.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(platform::moduleHandle()); }

class Win32TopLevelWindow;

LRESULT CALLBACK topLevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

LRESULT CALLBACK areaProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ERASEBKGND) return 1;  // the frame inside paints it all
  return DefWindowProcA(window, message, wParam, lParam);
}

bool registerClasses() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = moduleInstance();
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  WNDCLASSEXA known{};
  known.cbSize = sizeof(known);
  // A class name can be registered only once per module, so a second window finds both classes
  // known and registers nothing.
  if (GetClassInfoExA(wc.hInstance, kWindowClass, &known) == 0) {
    wc.lpfnWndProc = topLevelProc;
    wc.lpszClassName = kWindowClass;
    if (RegisterClassExA(&wc) == 0) return false;
  }
  if (GetClassInfoExA(wc.hInstance, kAreaClass, &known) == 0) {
    wc.lpfnWndProc = areaProc;
    wc.lpszClassName = kAreaClass;
    wc.hbrBackground = nullptr;
    if (RegisterClassExA(&wc) == 0) return false;
  }
  return true;
}

// The outer size of a window whose client area is width by height.
SIZE outerSize(int32_t width, int32_t height) {
  // The edges are pushed outwards from the origin, so left and top turn negative and the size is a
  // difference. If borders took 8 and the caption side 31, 800 by 600 would give {-8, -31, 808,
  // 608}, that is 816 by 639.
  RECT r{0, 0, width, height};
  AdjustWindowRectEx(&r, kStyle, FALSE, 0);
  return {r.right - r.left, r.bottom - r.top};
}

class Win32TopLevelWindow final : public TopLevelWindow {
 public:
  Win32TopLevelWindow(int32_t width, int32_t height) : width_(width), height_(height) {}

  ~Win32TopLevelWindow() override {
    if (window_ != nullptr) {
      // DestroyWindow sends the window's last messages before it returns. With the pointer cleared
      // first, they go to DefWindowProcA and not to an object that is being destroyed.
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }

  bool open(const std::string& title) {
    const SIZE outer = outerSize(width_, height_);
    // topLevelProc already runs inside this call, before window_ is set; it takes the object from
    // the last argument at WM_NCCREATE.
    window_ = CreateWindowExA(0, kWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx,
                              outer.cy, nullptr, nullptr, moduleInstance(), this);
    if (window_ == nullptr) return false;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
  }

  void setTitle(const std::string& title) override {
    if (window_ != nullptr) SetWindowTextA(window_, title.c_str());
  }

  void setSize(int32_t width, int32_t height) override {
    if (window_ == nullptr || width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    const SIZE outer = outerSize(width, height);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  int32_t width() const override { return width_; }
  int32_t height() const override { return height_; }

  // rect is in the client coordinates of the top-level window. The handle is not kept here: as a
  // child window, the area is destroyed along with its parent.
  void* createArea(const CRect& rect) override {
    if (window_ == nullptr || rect.isEmpty()) return nullptr;
    return CreateWindowExA(0, kAreaClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                           rect.width(), rect.height(), window_, nullptr, moduleInstance(), nullptr);
  }

  void moveArea(void* area, const CRect& rect) override {
    if (window_ == nullptr || area == nullptr || rect.isEmpty()) return;
    MoveWindow(static_cast<HWND>(area), rect.left, rect.top, rect.width(), rect.height(), TRUE);
  }

  void* nativeHandle() const override { return window_; }

  bool handleEvents() override {
    MSG message;
    // The null window filter takes the messages of all windows of the calling thread, and the loop
    // ends without waiting once the queue is empty. closeRequested_ is not reset, so after one
    // request later calls return false too.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
      if (message.message == WM_QUIT) closeRequested_ = true;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    return window_ != nullptr && !closeRequested_;
  }

  // The window procedure's part: the close box asks, the program decides.
  bool handleMessage(UINT message) {
    // Answering true keeps WM_CLOSE from DefWindowProcA, which would destroy the window at once.
    if (message == WM_CLOSE) {
      closeRequested_ = true;
      return true;
    }
    // After this message the handle is dead; a null window_ makes the setters and the destructor
    // leave it alone.
    if (message == WM_NCDESTROY) window_ = nullptr;
    return false;
  }

 private:
  HWND window_ = nullptr;
  int32_t width_;
  int32_t height_;
  bool closeRequested_ = false;
};

LRESULT CALLBACK topLevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* top = reinterpret_cast<Win32TopLevelWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // The pointer is still null for messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO.
  if (top != nullptr && top->handleMessage(message)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

std::unique_ptr<TopLevelWindow> TopLevelWindow::create(const std::string& title, const std::string& className,
                                                       int32_t width, int32_t height) {
  (void)className;  // the window class is the module's own
  if (width <= 0 || height <= 0 || !registerClasses()) return nullptr;
  auto top = std::make_unique<Win32TopLevelWindow>(width, height);
  if (!top->open(title)) return nullptr;
  return top;
}
