#pragma once
// Counting what a thread does while it runs a piece of work: allocations
// (the global allocator is replaced in the program that links this), and on
// Linux mutex calls and, on x86-64, system calls (trapped with a seccomp
// filter on the counting thread only). For tests of audio paths, which must
// do none of these. A program that links this gets the replaced allocator
// and mutex calls for all of its code.

#include <functional>

namespace audiocount {

struct Counts {
  long allocations, locks, syscalls;
};

// Runs work on a thread of its own, counting there only. trapped tells
// whether system calls were counted (the system may refuse the filter).
// warmUp, when given, runs first on the same thread, uncounted: the
// sanitizer runtimes fill per-thread caches (of dynamic types, among others)
// at a thread's first calls, with system calls of their own.
Counts countOnThread(const std::function<void()>& work, bool* trapped, const std::function<void()>& warmUp = {});

// Which counters this build has.
bool countsLocks();
bool countsSystemCalls();

}  // namespace audiocount
