#pragma once
// The newest samples of a stream, handed from the audio thread to a reader
// on another thread without a lock.
//
// The writer (one thread) appends blocks; it never waits, never allocates
// and never fails: when the reader falls behind, the oldest samples are
// overwritten. The reader copies the latest n samples out and learns
// whether the writer overtook it meanwhile (then it simply tries again
// later). Every slot is an atomic float, so a sample read while it is being
// rewritten is never torn, and the copy is checked against the write count
// before and after.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace dsp {

template <size_t Capacity>
class SampleRing {
  static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

 public:
  static constexpr size_t kCapacity = Capacity;

  // Writer: appends frames samples (the mean of the two channels when
  // second is not null).
  void write(const float* first, const float* second, size_t frames) {
    uint64_t at = written_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < frames; ++i, ++at) {
      const float v = second != nullptr ? 0.5f * (first[i] + second[i]) : first[i];
      slots_[at & kMask].store(v, std::memory_order_relaxed);
    }
    written_.store(at, std::memory_order_release);
  }

  // Reader: the number of samples written so far.
  uint64_t written() const { return written_.load(std::memory_order_acquire); }

  // Reader: copies the newest n samples (n at most half the capacity, so
  // the writer can go on meanwhile) into out, oldest first. False when
  // fewer than n were written or the writer overtook the copy.
  bool readLatest(float* out, size_t n, uint64_t* end = nullptr) const {
    if (n > Capacity / 2) return false;
    const uint64_t stop = written_.load(std::memory_order_acquire);
    if (stop < n) return false;
    const uint64_t start = stop - n;
    for (size_t i = 0; i < n; ++i) out[i] = slots_[(start + i) & kMask].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    // Overtaken when the writer has come round to the first slot copied.
    if (written_.load(std::memory_order_relaxed) - start > Capacity) return false;
    if (end != nullptr) *end = stop;
    return true;
  }

 private:
  static constexpr uint64_t kMask = Capacity - 1;
  std::array<std::atomic<float>, Capacity> slots_{};
  std::atomic<uint64_t> written_{0};
};

}  // namespace dsp
