/*
 * Shows a message unless foldMessage takes it, which is also handed deliver as a callback. deliver
 * tries the sink, then the log, and only when both decline opens a box, which blocks the caller
 * until it is answered.
 */
#include <windows.h>

#include "platform/message_box.h"
#include "platform/message_log.h"

namespace platform {

namespace {

void deliver(const char* title, const char* text, int icon, void* ownerWindow) {
  if (detail::sinkMessage(title, text)) return;
  if (detail::logMessage(title, text)) return;
  UINT flags = MB_OK | (icon == static_cast<int>(MessageIcon::Error) ? MB_ICONERROR : 0);
  MessageBoxA(static_cast<HWND>(ownerWindow), text ? text : "", title ? title : "", flags);
}

}  // namespace

void showMessage(const char* title, const char* text, MessageIcon icon, void* ownerWindow) {
  if (detail::foldMessage(title, text, static_cast<int>(icon), ownerWindow, deliver)) return;
  deliver(title, text, static_cast<int>(icon), ownerWindow);
}

}  // namespace platform
