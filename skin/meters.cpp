#include "skin/meters.h"

#ifndef TONMARK_VERSION_TEXT
#define TONMARK_VERSION_TEXT "1.0.0"
#endif

CRect aboutDisplayRect(int32_t backgroundWidth, int32_t backgroundHeight, int32_t popupWidth,
                       int32_t popupHeight) {
  // In 64 bits, so that no difference of two sizes can overflow.
  const int64_t left = (static_cast<int64_t>(backgroundWidth) - popupWidth) / 2;
  const int64_t top = (static_cast<int64_t>(backgroundHeight) - popupHeight) / 2;
  return CRect(static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + popupWidth),
               static_cast<int32_t>(top + popupHeight));
}

CRect aboutNoticeRect(int line, int32_t popupWidth, int32_t popupHeight) {
  const int32_t bottomOffset = line == 0 ? 35 : 15;
  return CRect(0, popupHeight - bottomOffset - 15, popupWidth, popupHeight - bottomOffset);
}

const char* aboutNoticeText(int line) {
  return line == 0 ? "Velkora Tonmark " TONMARK_VERSION_TEXT : "Guitar amplifier simulator";
}
