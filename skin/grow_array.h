#pragma once
// The skin engine's growable array of fixed-size records (editor lists, tag
// lists, the constant table, the bitmap cache, skin names). It starts with
// room for 32 records; appending to a full array reallocates it to
// allocated * growMultiplier + growAddend records, but to at least half as
// many again as it held (so that filling an array of n records copies
// O(n) of them, not O(n^2) as a constant step would), and copies them by
// value. An array whose settings give no growth at all refuses to grow.
// Records are never removed one by one: clear() sets count to 0.

#include <cstdint>
#include <cstring>
#include <type_traits>

template <typename T>
struct GrowArray {
  static_assert(std::is_trivially_copyable_v<T>, "GrowArray holds plain records");

  T* elements = nullptr;
  int32_t count = 0;
  int32_t allocated = 0;
  int32_t growMultiplier = 1;
  int32_t growAddend = 16;

  static constexpr int32_t kInitialRoom = 32;
  // No array grows beyond this many records; append() then fails.
  static constexpr int32_t kMaxRecords = 1 << 24;

  GrowArray() : elements(new T[kInitialRoom]), allocated(kInitialRoom) {}
  ~GrowArray() { delete[] elements; }
  GrowArray(const GrowArray&) = delete;
  GrowArray& operator=(const GrowArray&) = delete;

  // Appends a copy of value; returns the stored record, or nullptr when the
  // array cannot grow any further.
  T* append(const T& value) {
    if (count == allocated) {
      int64_t wanted = static_cast<int64_t>(allocated) * growMultiplier + growAddend;
      if (wanted <= allocated) return nullptr;
      const int64_t geometric = static_cast<int64_t>(allocated) + allocated / 2;
      if (wanted < geometric) wanted = geometric;
      if (wanted > kMaxRecords) wanted = kMaxRecords;
      if (wanted <= allocated) return nullptr;
      T* grown = new T[static_cast<std::size_t>(wanted)];
      std::memcpy(static_cast<void*>(grown), elements, sizeof(T) * static_cast<std::size_t>(count));
      delete[] elements;
      elements = grown;
      allocated = static_cast<int32_t>(wanted);
    }
    elements[count] = value;
    return &elements[count++];
  }

  void clear() { count = 0; }

  T& operator[](int32_t i) { return elements[i]; }
  const T& operator[](int32_t i) const { return elements[i]; }
  T* begin() { return elements; }
  T* end() { return elements + count; }
  const T* begin() const { return elements; }
  const T* end() const { return elements + count; }
};
