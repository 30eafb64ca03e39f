#include <windows.h>

#include "platform/gui_timer.h"

namespace platform {
namespace {

// Thread timers carry no context: each running one is found by its id. A
// few at most run at once (one per open editor).
struct Slot {
  UINT_PTR id;
  GuiTimer::Callback callback;
  void* context;
};
constexpr int kSlots = 32;
Slot g_slots[kSlots];

void CALLBACK onTimer(HWND, UINT, UINT_PTR id, DWORD) {
  for (const Slot& slot : g_slots) {
    if (slot.id == id && slot.callback != nullptr) {
      slot.callback(slot.context);
      return;
    }
  }
}

}  // namespace

bool GuiTimer::start(uint32_t intervalMs, Callback callback, void* context) {
  stop();
  if (callback == nullptr) return false;
  Slot* free = nullptr;
  for (Slot& slot : g_slots) {
    if (slot.id == 0) {
      free = &slot;
      break;
    }
  }
  if (free == nullptr) return false;
  const UINT_PTR id = SetTimer(nullptr, 0, intervalMs, onTimer);
  if (id == 0) return false;
  *free = Slot{id, callback, context};
  id_ = id;
  return true;
}

void GuiTimer::stop() {
  if (id_ == 0) return;
  KillTimer(nullptr, static_cast<UINT_PTR>(id_));
  for (Slot& slot : g_slots) {
    if (slot.id == id_) slot = Slot{0, nullptr, nullptr};
  }
  id_ = 0;
}

}  // namespace platform
