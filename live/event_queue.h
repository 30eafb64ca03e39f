#pragma once
// A fixed ring of small records from one thread to one other, without a
// lock: the audio thread hands MIDI events to the control thread this way.
// push never waits and never allocates; when the ring is full the event is
// dropped and counted.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace live {

template <typename T, size_t Capacity>
class EventQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

 public:
  // Producer.
  bool push(const T& item) {
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) >= Capacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    items_[head & (Capacity - 1)] = item;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Consumer.
  bool pop(T& item) {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    item = items_[tail & (Capacity - 1)];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::array<T, Capacity> items_{};
  std::atomic<uint32_t> head_{0};
  std::atomic<uint32_t> tail_{0};
  std::atomic<uint32_t> dropped_{0};
};

// A short MIDI message as it came in.
struct MidiEvent {
  uint8_t size = 0;
  uint8_t bytes[3] = {0, 0, 0};
};

}  // namespace live
