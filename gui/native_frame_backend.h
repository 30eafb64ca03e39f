#pragma once
// The platform's window backend (gui/x11 or gui/win32, whichever the build
// links as tonmark_gui_native): a FrameBackendFactory for a frame in a host's
// window. Without a system window, or where the window cannot be opened,
// the frame gets the headless backend and draws off screen.

#include <memory>

#include "gui/frame_backend.h"

std::unique_ptr<FrameBackend> createNativeFrameBackend(CFrame& frame, void* systemWindow);
