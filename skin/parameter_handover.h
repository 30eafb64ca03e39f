#pragma once
// Hands host parameter changes made on other threads (hosts automate from
// their audio thread) over to the editor's thread.
//
// One slot per parameter index holds the latest value and a pending flag.
// A writer stores the value, then raises the flag (release); the editor's
// idle lowers each raised flag (acquire) and then reads the value. A change
// that lands between the two is simply applied again at the next idle, so
// the editor always ends on the latest value. Several changes of one
// parameter between two idle calls fold into the last, which is what
// applying them one after another would leave behind. Refresh-all requests
// (index -1) have a slot of their own.
//
// Writers never block, never allocate and never fail: the slots are fixed.
// An index without a slot (negative other than -1, or kSlots and beyond)
// turns into a refresh-all request, which re-reads every value from the
// effect.

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

class ParameterHandover {
 public:
  static constexpr int32_t kSlots = 256;
  static constexpr int32_t kRefreshAll = -1;

  // Any thread.
  void post(int32_t index, float value) {
    if (index >= 0 && index < kSlots) {
      Slot& slot = slots_[static_cast<size_t>(index)];
      slot.value.store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed);
      slot.pending.store(true, std::memory_order_release);
      anyPending_.store(true, std::memory_order_release);
    } else {
      refreshAll_.store(true, std::memory_order_release);
      anyPending_.store(true, std::memory_order_release);
    }
  }

  // Editor thread: a change applied directly supersedes any value of the
  // same index still waiting.
  void discard(int32_t index) {
    if (index >= 0 && index < kSlots) {
      slots_[static_cast<size_t>(index)].pending.store(false, std::memory_order_relaxed);
    }
  }

  // Editor thread: forgets everything waiting (a new set of controls has
  // just been built from the effect's values).
  void discardAll() {
    anyPending_.store(false, std::memory_order_relaxed);
    refreshAll_.store(false, std::memory_order_relaxed);
    for (Slot& slot : slots_) slot.pending.store(false, std::memory_order_relaxed);
  }

  // Editor thread: calls apply(index, value) for every waiting change, in
  // index order, then apply(kRefreshAll, 0) if a refresh-all was asked.
  template <typename Apply>
  void drain(Apply&& apply) {
    if (!anyPending_.exchange(false, std::memory_order_acquire)) return;
    for (int32_t i = 0; i < kSlots; ++i) {
      Slot& slot = slots_[static_cast<size_t>(i)];
      if (slot.pending.exchange(false, std::memory_order_acquire)) {
        apply(i, std::bit_cast<float>(slot.value.load(std::memory_order_relaxed)));
      }
    }
    if (refreshAll_.exchange(false, std::memory_order_acquire)) apply(kRefreshAll, 0.0f);
  }

 private:
  struct Slot {
    std::atomic<uint32_t> value{0};
    std::atomic<bool> pending{false};
  };
  std::array<Slot, kSlots> slots_{};
  std::atomic<bool> anyPending_{false};
  std::atomic<bool> refreshAll_{false};
};
