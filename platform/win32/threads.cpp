/*
 * Takes a thread priority of THREAD_PRIORITY_TIME_CRITICAL or above as real-time.
 */
#include "platform/threads.h"

#include <windows.h>

namespace platform {

bool currentThreadIsRealtime() { return GetThreadPriority(GetCurrentThread()) >= THREAD_PRIORITY_TIME_CRITICAL; }

}  // namespace platform
