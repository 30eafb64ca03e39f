#pragma once
// What the editor did, on its way from the main thread to the host's event
// lists: a fixed ring of gestures and values, one writer (the main thread,
// where the editor runs) and one reader (whoever runs the plug-in's process
// or params flush: the audio thread while the plug-in is active, the main
// thread otherwise; never both at once).
//
// Lock-free and allocation-free: push fails when the ring is full, and the
// writer then tells the host to read every value again instead.

#include <array>
#include <atomic>
#include <cstdint>

namespace tonmarkclap {

struct Edit {
  enum Kind : uint8_t { kBegin, kValue, kEnd };
  Kind kind = kValue;
  uint32_t param = 0;
  float value = 0;
};

class EditQueue {
 public:
  static constexpr uint32_t kCapacity = 1024;  // a power of two

  bool push(const Edit& edit) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    const uint32_t tail = tail_.load(std::memory_order_acquire);
    if (head - tail >= kCapacity) return false;
    ring_[head & (kCapacity - 1)] = edit;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  bool pop(Edit& edit) {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    edit = ring_[tail & (kCapacity - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // The reader's look at the first edit, left in the ring.
  bool peek(Edit& edit) const {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    const uint32_t head = head_.load(std::memory_order_acquire);
    if (tail == head) return false;
    edit = ring_[tail & (kCapacity - 1)];
    return true;
  }

 private:
  std::array<Edit, kCapacity> ring_{};
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
};

}  // namespace tonmarkclap
