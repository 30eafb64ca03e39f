/*
 * Drives native windows from the thread that runs the tests: it makes plain host windows, feeds
 * mouse and key input into the system queue, and copies window contents into pixel buffers for
 * comparison. Input sent here takes effect only once messages are dispatched, so callers pump
 * after it, with the two pump functions or a modal loop of the system. Message boxes and pop-up
 * menus run such loops of their own, so they are answered from inside them, by a thread hook and
 * by a timer callback. Both callbacks take no context argument and so share their records with the
 * BoxAnswerer and MenuClicker objects through function-local statics.
 */
#include "tests/win32_window/window_support.h"

#include <algorithm>
#include <cstring>

namespace wintest {
namespace {

constexpr const char* kHostClass = "TonmarkTestHost";

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) HostWindow::keysReceived().push_back(wParam);
  return DefWindowProcA(window, message, wParam, lParam);
}

void registerHostClass() {
  // Set only when registration succeeds, so a failed attempt is tried again by the next window,
  // while a second registration of a class that exists would fail.
  static bool registered = false;
  if (registered) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = hostProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszClassName = kHostClass;
  registered = RegisterClassA(&wc) != 0;
}

void sendMouse(POINT at, DWORD flags) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  const LONG w = GetSystemMetrics(SM_CXSCREEN);
  const LONG h = GetSystemMetrics(SM_CYSCREEN);
  // Absolute input spans the screen in 65536 steps, whatever its size. Adding half of w rounds to
  // the nearest step instead of down: at w = 1280, x = 333 gives 17050, which maps back to
  // 333.008, while truncation would give 17049 and land at 332.99, one pixel to the left. The
  // product is a 32-bit LONG, so coordinates must stay below 32768.
  in.mi.dx = (at.x * 65536 + w / 2) / w;
  in.mi.dy = (at.y * 65536 + h / 2) / h;
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  SendInput(1, &in, sizeof(in));
}

void sendKey(WORD key) {
  INPUT in[2]{};
  in[0].type = INPUT_KEYBOARD;
  in[0].ki.wVk = key;
  in[1] = in[0];
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  // Press and release go in one call, so no other input can come between them.
  SendInput(2, in, sizeof(INPUT));
}

PixelBuffer fromDib(const void* bits, int32_t w, int32_t h) {
  PixelBuffer out(w, h);
  const auto* p = static_cast<const uint32_t*>(bits);
  // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is cleared. Rows of 32-bit
  // pixels need no padding, which lets the whole bitmap be read as one run.
  for (size_t i = 0; i < out.pixels.size(); ++i) out.pixels[i] = p[i] & 0x00FFFFFFu;
  return out;
}

// A DIB section of the window's client size in a memory DC; draw fills it.
PixelBuffer capture(HWND window, const std::function<void(HDC target, HDC source, int32_t w, int32_t h)>& draw) {
  RECT r{};
  // A null window or a failing size query gives an empty buffer, as does a bitmap that cannot be
  // created below.
  if (window == nullptr || !GetClientRect(window, &r)) return {};
  const int32_t w = r.right;
  const int32_t h = r.bottom;
  HDC source = GetDC(window);
  HDC target = CreateCompatibleDC(source);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so the first pixel in memory is the top left one.
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  PixelBuffer out;
  if (bitmap != nullptr && bits != nullptr) {
    HGDIOBJ old = SelectObject(target, bitmap);
    draw(target, source, w, h);
    // GDI may batch drawing calls; they must be finished before the bits are read directly.
    GdiFlush();
    out = fromDib(bits, w, h);
    // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
    SelectObject(target, old);
    DeleteObject(bitmap);
  }
  DeleteDC(target);
  ReleaseDC(window, source);
  return out;
}

// Message boxes.
struct BoxState {
  HHOOK hook = nullptr;
  std::vector<Box> boxes;
  // Boxes already dealt with. A box can be activated more than once, and without this list it
  // would be recorded and answered again.
  std::vector<HWND> answered;
};
BoxState& boxState() {
  static BoxState state;
  return state;
}

std::string windowText(HWND window) {
  char buffer[1024] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

// Runs as a window of this thread is about to be activated. Dialogs, recognised by the system
// class #32770, are recorded on their first activation; every call is passed on to the next hook.
LRESULT CALLBACK cbtHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE) {
    HWND window = reinterpret_cast<HWND>(wParam);
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    BoxState& state = boxState();
    if (std::strcmp(name, "#32770") == 0 &&
        std::find(state.answered.begin(), state.answered.end(), window) == state.answered.end()) {
      state.answered.push_back(window);
      Box box;
      box.title = windowText(window);
      // A message box shows its text in the static control 0xFFFF.
      HWND text = GetDlgItem(window, 0xFFFF);
      if (text != nullptr) box.text = windowText(text);
      box.owned = GetWindow(window, GW_OWNER) != nullptr;
      state.boxes.push_back(box);
      // Posted, not sent: the box is still being activated here, and its own message loop handles
      // the OK once it runs.
      PostMessageA(window, WM_COMMAND, IDOK, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Menus.
struct MenuState {
  bool armed = false;
  std::vector<int32_t> path;
  // Index in path of the next entry to click; equal to the path's size once each entry has been
  // clicked.
  size_t step = 0;
  bool escaped = false;
  // Menus already handled, so that a parent still visible beside its sub-menu is not clicked
  // again.
  std::vector<HMENU> clicked;
  std::vector<std::vector<std::string>> seen;
  UINT_PTR timer = 0;
};
MenuState& menuState() {
  static MenuState state;
  return state;
}

BOOL CALLBACK collectMenus(HWND window, LPARAM list) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, "#32768") == 0 && IsWindowVisible(window))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// Called by the timer, also from within the menu's modal loop, and handles at most one new menu
// level per tick. With path {2}, the first tick that finds a menu records its texts, clicks entry
// 2 and moves step to 1. Should another level open after that, step equals the path's size, so it
// is recorded and Escape is sent.
void CALLBACK menuTimer(HWND, UINT, UINT_PTR, DWORD) {
  MenuState& state = menuState();
  if (!state.armed || state.escaped || state.step > state.path.size()) return;
  std::vector<HWND> menus;
  EnumThreadWindows(GetCurrentThreadId(), collectMenus, reinterpret_cast<LPARAM>(&menus));
  for (HWND window : menus) {
    auto menu = reinterpret_cast<HMENU>(SendMessageA(window, MN_GETHMENU, 0, 0));
    if (menu == nullptr || std::find(state.clicked.begin(), state.clicked.end(), menu) != state.clicked.end())
      continue;
    // A menu level not clicked yet: the newest one.
    std::vector<std::string> texts;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      char text[300] = {};
      GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      texts.push_back(text);
    }
    state.seen.push_back(texts);
    state.clicked.push_back(menu);
    if (state.step == state.path.size()) {
      state.escaped = true;
      sendKey(VK_ESCAPE);
      return;
    }
    RECT item{};
    // Without a window, the rectangle of a pop-up menu's item comes in screen coordinates, which
    // is what the mouse functions take.
    if (!GetMenuItemRect(nullptr, menu, static_cast<UINT>(state.path[state.step]), &item)) return;
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    mouseMove(at);
    mousePress(at);
    mouseRelease(at);
    ++state.step;
    return;
  }
}

}  // namespace

HostWindow::HostWindow(int32_t w, int32_t h, int32_t x, int32_t y) {
  registerHostClass();
  // A pop-up style has no border or caption, so the client area is exactly w by h. WS_CLIPCHILDREN
  // keeps the grey background from being painted over the editor.
  window_ = CreateWindowExA(0, kHostClass, "Tonmark test host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window_ != nullptr) {
    SetForegroundWindow(window_);
    pump();
  }
}

HostWindow::~HostWindow() { destroy(); }

std::vector<WPARAM>& HostWindow::keysReceived() {
  static std::vector<WPARAM> keys;
  return keys;
}

// Takes child windows down with it. The handle is cleared afterwards, so a second call, such as
// the destructor's, does nothing.
void HostWindow::destroy() {
  if (window_ != nullptr) {
    ShowWindow(window_, SW_HIDE);
    DestroyWindow(window_);
  }
  window_ = nullptr;
}

HWND HostWindow::child(const char* className) const {
  return window_ != nullptr ? FindWindowExA(window_, nullptr, className, nullptr) : nullptr;
}

int32_t HostWindow::childCount() const {
  int32_t n = 0;
  for (HWND c = window_ != nullptr ? GetWindow(window_, GW_CHILD) : nullptr; c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
    ++n;
  return n;
}

// Five rounds, each waiting up to 5 ms for new messages, so that input still on its way and
// messages caused by earlier ones are handled too. Here idle runs once a round, even when no
// message came.
void pump(const std::function<void()>& idle) {
  for (int round = 0; round < 5; ++round) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (idle) idle();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

bool pumpUntil(const std::function<bool()>& done, const std::function<void()>& idle) {
  // Up to 200 rounds of at most 10 ms waiting each. Arriving messages end a wait early, and a
  // handler that runs a modal loop holds up its round until that loop ends.
  for (int round = 0; round < 200; ++round) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (idle) idle();
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return done();
}

void mouseMove(POINT at) { sendMouse(at, 0); }
// The button event carries the position as well, so the press lands at this point even without a
// move before it.
void mousePress(POINT at) { sendMouse(at, MOUSEEVENTF_LEFTDOWN); }
void mouseRelease(POINT at) { sendMouse(at, MOUSEEVENTF_LEFTUP); }

POINT screenPoint(HWND window, int32_t x, int32_t y) {
  POINT p{x, y};
  ClientToScreen(window, &p);
  return p;
}

PixelBuffer grabWindow(HWND window) {
  return capture(window, [](HDC target, HDC source, int32_t w, int32_t h) {
    BitBlt(target, 0, 0, w, h, source, 0, 0, SRCCOPY);
  });
}

PixelBuffer printWindow(HWND window) {
  return capture(window, [window](HDC target, HDC, int32_t, int32_t) { PrintWindow(window, target, PW_CLIENTONLY); });
}

int64_t differingPixels(const PixelBuffer& a, const PixelBuffer& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int64_t n = 0;
  // The top byte is ignored, so only colour counts.
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFFu) != (b.pixels[i] & 0xFFFFFFu);
  return n;
}

BoxAnswerer::BoxAnswerer() {
  BoxState& state = boxState();
  state.boxes.clear();
  state.answered.clear();
  // Hooks this thread alone, so boxes opened by other threads are not answered. The state is
  // shared, so only one answerer may exist at a time.
  state.hook = SetWindowsHookExA(WH_CBT, cbtHook, nullptr, GetCurrentThreadId());
}

BoxAnswerer::~BoxAnswerer() {
  BoxState& state = boxState();
  if (state.hook != nullptr) UnhookWindowsHookEx(state.hook);
  state.hook = nullptr;
}

const std::vector<Box>& BoxAnswerer::boxes() const { return boxState().boxes; }
// Forgets the records but keeps the list of answered windows, so a box that is still closing is
// not recorded anew.
void BoxAnswerer::clear() { boxState().boxes.clear(); }

MenuClicker::MenuClicker(std::vector<int32_t> path) {
  MenuState& state = menuState();
  state = MenuState{};
  state.armed = true;
  state.path = std::move(path);
  // A timer without a window gets its id from the system, and the destructor needs that id to stop
  // it.
  state.timer = SetTimer(nullptr, 0, 20, menuTimer);
}

MenuClicker::~MenuClicker() {
  MenuState& state = menuState();
  if (state.timer != 0) KillTimer(nullptr, state.timer);
  state.armed = false;
}

bool MenuClicker::done() const {
  const MenuState& state = menuState();
  // True as soon as the last click has been sent, which may be before the menu's owner has acted
  // on it; pump once more before checking the effect.
  return state.path.empty() ? state.escaped : state.step == state.path.size();
}

const std::vector<std::vector<std::string>>& MenuClicker::seen() const { return menuState().seen; }

}  // namespace wintest
