#pragma once
// Lock-free hand-over of whole records from the threads that change
// parameters to the audio thread.
//
// TripleBuffer<T>: one writer fills back(), then publish() swaps it with the
// middle slot; the one reader's latest() swaps the middle slot with its own
// front slot when something new was published. No slot is ever written while
// the other side can read it, and nobody waits or allocates.
//
// WriterClaim: lets several threads be writers of one TripleBuffer without a
// lock. A writer that finds the claim taken leaves its request pending and
// returns; the thread holding the claim rebuilds from the newest values until
// no request is pending.

#include <atomic>
#include <cstdint>

namespace dsp {

template <typename T>
class TripleBuffer {
 public:
  // Every slot starts as a copy of initial.
  void fill(const T& initial) {
    for (T& slot : slots_) slot = initial;
  }

  // Writer side.
  T& back() { return slots_[back_]; }
  void publish() {
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndexMask;
  }

  // Reader side: the newest published record.
  const T& latest() {
    if (middle_.load(std::memory_order_acquire) & kFresh) {
      front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndexMask;
    }
    return slots_[front_];
  }

 private:
  static constexpr uint32_t kFresh = 4;
  static constexpr uint32_t kIndexMask = 3;
  T slots_[3];
  std::atomic<uint32_t> middle_{1};
  uint32_t back_ = 2;
  uint32_t front_ = 0;
};

class WriterClaim {
 public:
  // Calls build() (which must read the newest values and publish) until no
  // request is pending, unless another thread is already doing so.
  template <typename Build>
  void request(Build&& build) {
    pending_.store(true, std::memory_order_release);
    while (pending_.load(std::memory_order_acquire) &&
           !busy_.test_and_set(std::memory_order_acquire)) {
      while (pending_.exchange(false, std::memory_order_acq_rel)) build();
      busy_.clear(std::memory_order_release);
    }
  }

 private:
  std::atomic<bool> pending_{false};
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

}  // namespace dsp
