// Until the window backends exist, a frame in a host window draws off
// screen like a headless one.
#include "gui/frame_backend.h"
#include "gui/headless_backend.h"

std::unique_ptr<FrameBackend> createNativeFrameBackend(CFrame& frame, void*) {
  return std::make_unique<HeadlessBackend>(frame);
}
