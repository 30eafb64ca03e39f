#include "platform/gui_timer.h"

namespace platform {

// Linux hosts lend their run loop (the format layer registers with it); there
// is no GUI thread loop to borrow here.
bool GuiTimer::start(uint32_t intervalMs, Callback callback, void* context) {
  (void)intervalMs;
  (void)callback;
  (void)context;
  return false;
}

void GuiTimer::stop() { id_ = 0; }

}  // namespace platform
