#pragma once
// Names in skin and wizard files (elements, tags, bitmaps, parameters) are
// compared without regard to case, for the ASCII letters, whatever the
// machine's locale. A null name equals nothing.

inline bool sameSkinName(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}
