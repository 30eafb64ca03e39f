/*
 * Chooses a new frame's backend: an installed factory wins even when there is no window; otherwise
 * a null window gives the headless backend and a real one the platform's.
 */
#include "gui/frame_backend.h"

#include "gui/headless_backend.h"

namespace {
FrameBackendFactory currentFactory = nullptr;
}

std::unique_ptr<FrameBackend> createFrameBackend(CFrame& frame, void* systemWindow) {
  if (currentFactory != nullptr) return currentFactory(frame, systemWindow);
  if (systemWindow == nullptr) return std::make_unique<HeadlessBackend>(frame);
  return createNativeFrameBackend(frame, systemWindow);
}

FrameBackendFactory setFrameBackendFactory(FrameBackendFactory factory) {
  FrameBackendFactory previous = currentFactory;
  currentFactory = factory;
  return previous;
}
