/*
 * Turns a hexadecimal colour text into three 8-bit channels, skipping leading blanks and accepting
 * a sign and a 0x prefix.
 */
#include "skin/text_attributes.h"

#include <cstdint>

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool parseSkinColor(const char* text, CColor& color) {
  if (text == nullptr) return false;
  const char* p = text;
  while (isBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  bool digits = false;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // "0x" without a digit behind it reads as the number 0.
    digits = true;
    p += 2;
  }
  uint32_t value = 0;
  // Reading stops at the first character that is no hex digit, and whatever follows is ignored.
  for (int d; (d = hexDigit(*p)) >= 0; ++p) {
    // Only the last six digits survive: 11223344 leaves 0x223344.
    value = ((value << 4) | static_cast<uint32_t>(d)) & 0xFFFFFFu;
    digits = true;
  }
  if (!digits) return false;
  // Negation wraps within 24 bits: -1 becomes 0xFFFFFF, all channels 255.
  if (negative) value = (0u - value) & 0xFFFFFFu;
  color = {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value), 0};
  return true;
}
