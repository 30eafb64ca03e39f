#pragma once
// The switch that turns golden tests into writers of their expected values:
// TONMARK_REGENERATE_GOLDEN=1, or the older TONMARK_GOLDEN=1 (empty or "0"
// leave it off). Golden images (golden_png.h) rewrite their files; tests
// with expected values in the source print the new table instead.

#include <cstdlib>

inline bool regeneratingGoldens() {
  for (const char* name : {"TONMARK_REGENERATE_GOLDEN", "TONMARK_GOLDEN"}) {
    const char* v = std::getenv(name);
    if (v != nullptr && v[0] != 0 && v[0] != '0') return true;
  }
  return false;
}
