#pragma once
// What a thread may ask of the system about itself.

namespace platform {

// Whether the calling thread runs under a real-time scheduling policy
// (SCHED_FIFO or SCHED_RR; on Windows a time-critical priority).
bool currentThreadIsRealtime();

}  // namespace platform
