#pragma once
// Counts the calls of the global operator new made while counting is on,
// from any thread. A program that links this gets the replaced operators
// (they pair malloc with free); built with ENABLE_EXPORTS, a plug-in it loads
// reaches them as well. For tests that a plug-in's audio path allocates
// nothing.

namespace countingnew {

// Starts counting from 0.
void start();
// Stops counting and gives the number of allocations since start.
int stop();

// The allocations made while fn runs.
template <typename Fn>
int allocationsIn(Fn&& fn) {
  start();
  fn();
  return stop();
}

}  // namespace countingnew
