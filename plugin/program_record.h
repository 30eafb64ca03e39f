#pragma once
// One program of the effect, laid out exactly as a program chunk carries it:
// a NUL-terminated name and 27 value slots. Slots 0..10 hold the parameter
// values; slots 11..26 belong to no parameter and travel with the chunk
// unchanged.

#include <cstddef>

struct ProgramRecord {
  static constexpr int kNameSize = 32;
  static constexpr int kNumSlots = 27;

  char name[kNameSize];
  float values[kNumSlots];
};

static_assert(sizeof(ProgramRecord) == 140);
static_assert(offsetof(ProgramRecord, values) == 32);
