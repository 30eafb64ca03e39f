#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <windowsx.h>

#include <memory>
#include <mutex>
#include <string>

#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "gui/win32/win32_backend.h"
#include "platform/module_path.h"

namespace {

constexpr const char* kClassName = "TonmarkFrame";

HINSTANCE moduleInstance() { return static_cast<HINSTANCE>(platform::moduleHandle()); }

LRESULT CALLBACK frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* backend = reinterpret_cast<Win32Backend*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  intptr_t result = 0;
  if (backend != nullptr &&
      backend->handleMessage(message, static_cast<uintptr_t>(wParam), static_cast<intptr_t>(lParam), result))
    return static_cast<LRESULT>(result);
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window class lives while at least one frame window does.
std::mutex classMutex;
int32_t windowCount = 0;

bool acquireClass() {
  std::lock_guard<std::mutex> lock(classMutex);
  if (windowCount == 0) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = frameWindowProc;
    wc.hInstance = moduleInstance();
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.lpszClassName = kClassName;
    if (RegisterClassExA(&wc) == 0) {
      // Left behind by an earlier copy of the module at this address that
      // was unloaded with a window open: take the class over.
      if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
      UnregisterClassA(kClassName, wc.hInstance);
      if (RegisterClassExA(&wc) == 0) return false;
    }
  }
  ++windowCount;
  return true;
}

void releaseClass() {
  std::lock_guard<std::mutex> lock(classMutex);
  if (windowCount > 0 && --windowCount == 0) UnregisterClassA(kClassName, moduleInstance());
}

int32_t modifiersFrom(WPARAM wParam) {
  int32_t m = 0;
  if ((wParam & MK_SHIFT) != 0) m |= kShift;
  if ((wParam & MK_CONTROL) != 0) m |= kControl;
  if (GetKeyState(VK_MENU) < 0) m |= kAlt;
  return m;
}

int32_t buttonsFrom(WPARAM wParam) {
  int32_t b = 0;
  if ((wParam & MK_LBUTTON) != 0) b |= kLButton;
  if ((wParam & MK_MBUTTON) != 0) b |= kMButton;
  if ((wParam & MK_RBUTTON) != 0) b |= kRButton;
  return b;
}

CPoint pointFrom(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

std::string menuText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

HMENU buildMenu(const PopupMenu& menu, std::vector<int32_t>& prefix, std::vector<std::vector<int32_t>>& paths) {
  HMENU handle = CreatePopupMenu();
  if (handle == nullptr) return nullptr;
  for (size_t i = 0; i < menu.entries.size(); ++i) {
    const PopupMenu::Entry& entry = menu.entries[i];
    std::string text = menuText(entry.text);
    UINT flags = MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED);
    prefix.push_back(static_cast<int32_t>(i));
    if (entry.submenu != nullptr) {
      HMENU sub = buildMenu(*entry.submenu, prefix, paths);
      if (sub != nullptr && !AppendMenuA(handle, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str()))
        DestroyMenu(sub);
    } else {
      paths.push_back(prefix);
      AppendMenuA(handle, flags, static_cast<UINT_PTR>(paths.size()), text.c_str());
    }
    prefix.pop_back();
  }
  return handle;
}

}  // namespace

namespace win32 {

const char* frameWindowClassName() { return kClassName; }

int32_t openFrameWindows() {
  std::lock_guard<std::mutex> lock(classMutex);
  return windowCount;
}

void* buildNativeMenu(const PopupMenu& menu, std::vector<std::vector<int32_t>>& paths) {
  paths.clear();
  std::vector<int32_t> prefix;
  return buildMenu(menu, prefix, paths);
}

void destroyNativeMenu(void* menu) {
  if (menu != nullptr) DestroyMenu(static_cast<HMENU>(menu));
}

}  // namespace win32

Win32Backend::Win32Backend(CFrame& frame, void* parentWindow) : frame_(frame) {
  HWND parent = static_cast<HWND>(parentWindow);
  if (parent == nullptr || !IsWindow(parent) || !acquireClass()) return;
  const CRect& size = frame.getViewSize();
  HWND window = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                size.width(), size.height(), parent, nullptr, moduleInstance(), this);
  if (window == nullptr) {
    releaseClass();
    return;
  }
  window_ = window;
}

Win32Backend::~Win32Backend() {
  if (window_ != nullptr) {
    HWND window = static_cast<HWND>(window_);
    // No message reaches this object from here on.
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    if (captured_ && GetCapture() == window) {
      captured_ = false;
      ReleaseCapture();
    }
    DestroyWindow(window);
    window_ = nullptr;
    releaseClass();
  }
}

void Win32Backend::invalidate(const CRect& rect) {
  if (window_ == nullptr || rect.isEmpty()) return;
  RECT r{rect.left, rect.top, rect.right, rect.bottom};
  InvalidateRect(static_cast<HWND>(window_), &r, FALSE);
}

int32_t Win32Backend::getMouseButtons() {
  int32_t b = 0;
  if (GetKeyState(VK_LBUTTON) < 0) b |= kLButton;
  if (GetKeyState(VK_MBUTTON) < 0) b |= kMButton;
  if (GetKeyState(VK_RBUTTON) < 0) b |= kRButton;
  if (GetKeyState(VK_SHIFT) < 0) b |= kShift;
  if (GetKeyState(VK_CONTROL) < 0) b |= kControl;
  if (GetKeyState(VK_MENU) < 0) b |= kAlt;
  return b;
}

void Win32Backend::setMouseCapture(bool capture) {
  if (window_ == nullptr || capture == captured_) return;
  HWND window = static_cast<HWND>(window_);
  // Set before the call: releasing sends WM_CAPTURECHANGED at once, and a
  // release of our own must not read as the capture taken away.
  captured_ = capture;
  if (capture)
    SetCapture(window);
  else if (GetCapture() == window)
    ReleaseCapture();
}

bool Win32Backend::popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) {
  path.clear();
  if (window_ == nullptr || menu.entries.empty()) return false;
  std::vector<std::vector<int32_t>> paths;
  HMENU handle = static_cast<HMENU>(win32::buildNativeMenu(menu, paths));
  if (handle == nullptr) return false;
  HWND window = static_cast<HWND>(window_);
  POINT p{where.x, where.y};
  ClientToScreen(window, &p);
  int command = static_cast<int>(TrackPopupMenu(
      handle, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, p.x, p.y, 0, window, nullptr));
  DestroyMenu(handle);
  if (command <= 0 || static_cast<size_t>(command) > paths.size()) return false;
  path = paths[static_cast<size_t>(command) - 1];
  return true;
}

void Win32Backend::closeDuringPopup() {
  EndMenu();
  if (window_ != nullptr) ShowWindow(static_cast<HWND>(window_), SW_HIDE);
}

namespace {

// Copies rect of picture to the same place of dc.
void blit(HDC dc, const PixelBuffer& picture, const CRect& rect) {
  CRect r = rect.intersect(picture.bounds());
  if (!r.isEmpty()) {
    // The band of whole rows from r.top to r.bottom, as a top-down DIB.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -r.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const uint32_t* rows = picture.pixels.data() + static_cast<size_t>(r.top) * static_cast<size_t>(picture.width);
    SetDIBitsToDevice(dc, r.left, r.top, static_cast<DWORD>(r.width()), static_cast<DWORD>(r.height()), r.left,
                      0, 0, static_cast<UINT>(r.height()), rows, &info, DIB_RGB_COLORS);
  }
}

}  // namespace

void Win32Backend::paint() {
  HWND window = static_cast<HWND>(window_);
  // Bring the picture up to date first: what that invalidates joins the
  // region BeginPaint is about to validate, so it is shown in this pass.
  frame_.updateOffscreen();
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  if (dc == nullptr) return;
  blit(dc, frame_.offscreen(), {ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
  EndPaint(window, &ps);
}

void Win32Backend::trackLeave() {
  if (tracking_) return;
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof(track);
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = static_cast<HWND>(window_);
  tracking_ = TrackMouseEvent(&track) != FALSE;
}

void Win32Backend::mouseButton(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CPoint where = pointFrom(static_cast<LPARAM>(lParam));
  last_ = where;
  int32_t modifiers = modifiersFrom(static_cast<WPARAM>(wParam));
  // A click into the editor gives it the keyboard focus, as with any
  // control; with it comes the wheel, which goes to the focus window. Keys
  // go on to the host (see handleMessage).
  if (message != WM_LBUTTONUP && message != WM_MBUTTONUP && message != WM_RBUTTONUP &&
      GetFocus() != static_cast<HWND>(window_))
    SetFocus(static_cast<HWND>(window_));
  switch (message) {
    case WM_LBUTTONDOWN: frame_.onMouseDown(where, kLButton | modifiers); break;
    case WM_MBUTTONDOWN: frame_.onMouseDown(where, kMButton | modifiers); break;
    case WM_RBUTTONDOWN: frame_.onMouseDown(where, kRButton | modifiers); break;
    case WM_LBUTTONDBLCLK: frame_.onMouseDown(where, kLButton | kDoubleClick | modifiers); break;
    case WM_MBUTTONDBLCLK: frame_.onMouseDown(where, kMButton | kDoubleClick | modifiers); break;
    case WM_RBUTTONDBLCLK: frame_.onMouseDown(where, kRButton | kDoubleClick | modifiers); break;
    case WM_LBUTTONUP: frame_.onMouseUp(where, kLButton | modifiers); break;
    case WM_MBUTTONUP: frame_.onMouseUp(where, kMButton | modifiers); break;
    case WM_RBUTTONUP: frame_.onMouseUp(where, kRButton | modifiers); break;
    default: break;
  }
}

bool Win32Backend::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
  HWND window = static_cast<HWND>(window_);
  result = 0;
  // Messages sent while the window is being made reach DefWindowProc.
  if (window == nullptr) return false;
  switch (message) {
    case WM_PAINT:
      paint();
      return true;
    case WM_ERASEBKGND:
      result = 1;  // every pixel is painted from the picture
      return true;
    case WM_PRINTCLIENT:
      // PrintWindow and hosts that take pictures of their windows.
      frame_.updateOffscreen();
      blit(reinterpret_cast<HDC>(wParam), frame_.offscreen(), frame_.offscreen().bounds());
      return true;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      // The editor takes no keys: the host's shortcuts keep working while
      // the editor has the focus.
      if (HWND parent = GetParent(window); parent != nullptr) {
        result = static_cast<intptr_t>(
            SendMessageA(parent, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)));
        return true;
      }
      return false;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      mouseButton(message, wParam, lParam);
      return true;
    case WM_MOUSEMOVE: {
      trackLeave();
      CPoint where = pointFrom(static_cast<LPARAM>(lParam));
      last_ = where;
      frame_.onMouseMoved(where, buttonsFrom(static_cast<WPARAM>(wParam)) | modifiersFrom(static_cast<WPARAM>(wParam)));
      return true;
    }
    case WM_MOUSELEAVE:
      tracking_ = false;
      frame_.onMouseExited();
      return true;
    case WM_MOUSEWHEEL: {
      // The wheel reports the mouse in screen coordinates.
      POINT p{GET_X_LPARAM(static_cast<LPARAM>(lParam)), GET_Y_LPARAM(static_cast<LPARAM>(lParam))};
      ScreenToClient(window, &p);
      float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(static_cast<WPARAM>(wParam))) / WHEEL_DELTA;
      WPARAM keys = GET_KEYSTATE_WPARAM(static_cast<WPARAM>(wParam));
      frame_.onWheel({p.x, p.y}, notches, buttonsFrom(keys) | modifiersFrom(keys));
      return true;
    }
    case WM_CAPTURECHANGED:
      // Taken away (another window, a system menu) during a drag: end the
      // drag, so the control's gesture is closed.
      if (captured_ && reinterpret_cast<HWND>(lParam) != window) {
        captured_ = false;
        if (frame_.getEditView() != nullptr) frame_.onMouseUp(last_, kLButton);
      }
      return true;
    case WM_NCDESTROY:
      // The host destroyed its window, and ours with it, before closing the
      // editor: forget the window.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      window_ = nullptr;
      captured_ = false;
      releaseClass();
      return false;
    default:
      return false;
  }
}

std::unique_ptr<FrameBackend> createNativeFrameBackend(CFrame& frame, void* systemWindow) {
  if (systemWindow == nullptr) return std::make_unique<HeadlessBackend>(frame);
  auto backend = std::make_unique<Win32Backend>(frame, systemWindow);
  if (!backend->hasWindow()) return std::make_unique<HeadlessBackend>(frame);
  return backend;
}
