#pragma once
// A periodic call on the GUI thread, for a format layer whose host brings no
// timer of its own (VST 3 on Windows, where the plug-in's editor must idle by
// itself). Driven by the thread's message loop; start and stop on the GUI
// thread. Where the system has no such loop to borrow (Linux, where hosts
// lend a run loop), start answers false.

#include <cstdint>

namespace platform {

class GuiTimer {
 public:
  using Callback = void (*)(void* context);
  GuiTimer() = default;
  GuiTimer(const GuiTimer&) = delete;
  GuiTimer& operator=(const GuiTimer&) = delete;
  ~GuiTimer() { stop(); }

  // Calls callback(context) every intervalMs from now on; replaces a running
  // timer. False when no timer can be had.
  bool start(uint32_t intervalMs, Callback callback, void* context);
  void stop();
  bool running() const { return id_ != 0; }

 private:
  uintptr_t id_ = 0;
};

}  // namespace platform
