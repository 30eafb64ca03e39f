/*
 * Evaluates skin expressions by recursive descent: expression reads an operand, then applies
 * operators by precedence, calling itself for each right side, while operand calls expression back
 * for minus signs and parentheses. evaluateStatement and evaluateExpression run this on a copy of
 * the position and store position and value after success, so a failure halfway leaves the
 * caller's variables alone. Constants sit in constants_ in order of first definition; index_ maps
 * their lower-case names to places there, and the two must grow and be cleared together.
 */
#include "skin/skin_expression.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Plain ASCII ranges keep the result independent of the locale; a byte outside them ends a name.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameStart(char c) { return isLetter(c) || c == '_'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Line breaks are not skipped, so one ends an expression.
void skipSpaces(const char* text, int& p) {
  while (text[p] == ' ' || text[p] == '\t') ++p;
}

// Reads a name at p into out (kMaxNameLength + 1 bytes). False when it is
// longer than the limit.
bool readName(const char* text, int& p, char* out) {
  int n = 0;
  while (isNameChar(text[p])) {
    if (n == SkinExpression::kMaxNameLength) return false;
    out[n++] = text[p++];
  }
  out[n] = '\0';
  return true;
}

// A higher number binds tighter. The -1 also covers the terminating zero, which is how the
// operator loop stops at the end of the text.
int precedenceOf(char c) {
  switch (c) {
    case '*':
    case '/':
      return 19;
    case '+':
    case '-':
      return 18;
    case '|':
      return 17;
    case '&':
      return 16;
    case '$':
      return 15;
    default:
      return -1;
  }
}

}  // namespace

// Setting bit 5 of each character folds the case of letters: "a" and "A" both turn the start value
// 32 into 64, then 64 xor 97 = 33.
uint8_t SkinExpression::nameHash(const char* name) {
  unsigned h = 32;
  for (const char* c = name; *c != '\0'; ++c) {
    h = ((h * 2) & 0xFF) | ((h >> 6) & 1);
    h ^= static_cast<unsigned char>(*c) | 32u;
  }
  return static_cast<uint8_t>(h & 0xFF);
}

namespace {

// A name in lower case, for the index (names longer than the table keeps
// are never in it).
struct LowerName {
  explicit LowerName(const char* name) {
    // The terminator is tested before the length, so a name of exactly 64 characters still fits.
    // text gets no terminator, which is why view passes the length.
    for (; name[length] != '\0' && length < sizeof text; ++length) text[length] = lower(name[length]);
    fits = name[length] == '\0';
  }
  std::string_view view() const { return std::string_view(text, length); }
  char text[64];
  std::size_t length = 0;
  bool fits = false;
};

}  // namespace

bool SkinExpression::lookupConstant(const char* name, double& value) const {
  const LowerName key(name);
  if (!key.fits) return false;
  const auto found = index_.find(key.view());
  if (found == index_.end()) return false;
  value = constants_[found->second].value;
  return true;
}

bool SkinExpression::defineConstant(const char* name, double value) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > static_cast<std::size_t>(kMaxNameLength)) return false;
  // The length check above keeps the key within LowerName's 64 characters, so fits needs no test
  // here.
  const LowerName key(name);
  // One walk of the index finds the name or the place for it.
  const auto found = index_.lower_bound(key.view());
  if (found != index_.end() && found->first == key.view()) {
    // Redefining changes the value in place: the constant keeps its position, and its spelling
    // stays that of the first definition.
    constants_[found->second].value = value;
    return true;
  }
  SkinConstant c{};
  c.hash = nameHash(name);
  std::memcpy(c.name, name, length + 1);
  c.value = value;
  // Appending comes before indexing, so a full table leaves no index entry pointing at a constant
  // that was not stored.
  if (constants_.append(c) == nullptr) return false;
  index_.emplace_hint(found, std::string(key.view()), constants_.count - 1);
  return true;
}

int32_t SkinExpression::toInt32(double v) {
  // NaN must be caught first: it fails both range comparisons below and would reach the cast,
  // which is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);  // truncates toward zero
}

double SkinExpression::bitOr(double a, double b) { return static_cast<double>(toInt32(a) | toInt32(b)); }

double SkinExpression::bitAnd(double a, double b) { return static_cast<double>(toInt32(a) & toInt32(b)); }

double SkinExpression::shiftLeft(double a, double b) {
  // Shifting the unsigned bits avoids overflow of a signed shift. The count wraps at 32: 1 $ 33
  // shifts by 1 and gives 2, and a count of -1 shifts by 31.
  const uint32_t bits = static_cast<uint32_t>(toInt32(a));
  const unsigned count = static_cast<uint32_t>(toInt32(b)) & 31u;
  return static_cast<double>(static_cast<int32_t>(bits << count));
}

bool SkinExpression::evaluateStatement(const char* text, int& position, double& value) {
  int p = position;
  skipSpaces(text, p);
  // A leading name may be an assignment target or the first operand, and only the "=" after it
  // tells. For "A + 1" the name is read, no "=" follows, and parsing restarts from the original
  // position.
  if (isNameStart(text[p])) {
    char name[kMaxNameLength + 1];
    if (!readName(text, p, name)) return false;
    skipSpaces(text, p);
    if (text[p] == '=') {
      ++p;
      double v = 0;
      if (!expression(text, p, v, 0, 0)) return false;
      // The constant is set after its whole right side has evaluated, so a failing expression
      // leaves an earlier value in place, and "N = N + 1" reads the old N.
      if (!defineConstant(name, v)) return false;
      value = v;
      position = p;
      return true;
    }
  }
  p = position;
  double v = 0;
  if (!expression(text, p, v, 0, 0)) return false;
  value = v;
  position = p;
  return true;
}

bool SkinExpression::evaluateExpression(const char* text, int& position, double& value, int minPrecedence) {
  int p = position;
  double v = 0;
  if (!expression(text, p, v, minPrecedence, 0)) return false;
  value = v;
  position = p;
  return true;
}

// Expects p on a non-space character, which expression ensures. On failure p may already have
// moved; the public entry points discard it with their copy.
bool SkinExpression::operand(const char* text, int& p, double& value, int depth) {
  const char c = text[p];
  if (c == '-') {
    ++p;
    double v = 0;
    // No operator exceeds precedence 19, so the minus takes just the next operand: -2*3 is (-2)*3.
    if (!expression(text, p, v, 19, depth + 1)) return false;
    value = -v;
    return true;
  }
  if (c == '(') {
    ++p;
    double v = 0;
    if (!expression(text, p, v, -1, depth + 1)) return false;
    skipSpaces(text, p);
    if (text[p] == ')') ++p;  // a missing ")" is tolerated
    value = v;
    return true;
  }
  if (isDigit(c)) {
    double v = 0;
    double scale = 1;
    bool point = false;
    for (;;) {
      const char d = text[p];
      if (isDigit(d)) {
        // Digits gather as one whole number while scale counts the decimals: 1.25 gives v = 125
        // and scale = 0.01. A trailing point, as in "5.", is accepted.
        v = v * 10 + (d - '0');
        if (point) scale *= 0.1;
      } else if (d == '.') {
        if (point) return false;  // a second point
        point = true;
      } else {
        break;
      }
      ++p;
    }
    value = scale * v;
    return true;
  }
  if (isNameStart(c)) {
    char name[kMaxNameLength + 1];
    if (!readName(text, p, name)) return false;
    return lookupConstant(name, value);
  }
  // No operand where one is expected (an empty text, ".5", "*2", ")"):
  // callers expect a number, so this is a failure.
  return false;
}

bool SkinExpression::expression(const char* text, int& p, double& value, int minPrecedence, int depth) {
  // Bounds the recursion, and with it the stack, for deeply nested text. Long flat chains such as
  // 1+1+1 don't add up, since each right side returns before the next begins.
  if (depth > kMaxDepth) return false;
  skipSpaces(text, p);
  double v = 0;
  if (!operand(text, p, v, depth)) return false;
  for (;;) {
    skipSpaces(text, p);
    const char op = text[p];
    const int precedence = precedenceOf(op);
    // Stopping at equal precedence makes operators left-associative: in 10-4-3 the right side of
    // the first minus stops at 4, giving 6, then 3. In 2+3*4 the right side, called with 18, still
    // takes the "*" and returns 12.
    if (precedence < 0 || precedence <= minPrecedence) break;
    ++p;
    double right = 0;
    if (!expression(text, p, right, precedence, depth + 1)) return false;
    switch (op) {
      case '*':
        v = v * right;
        break;
      case '/':
        // A zero divisor is not reported as a failure; with IEEE doubles it gives an infinity or
        // NaN, which toInt32 maps to a limit or to 0.
        v = v / right;
        break;
      case '+':
        v = v + right;
        break;
      case '-':
        v = v - right;
        break;
      case '|':
        v = bitOr(v, right);
        break;
      case '&':
        v = bitAnd(v, right);
        break;
      // Just "$" arrives here, since precedenceOf turned away other characters.
      default:
        v = shiftLeft(v, right);
        break;
    }
  }
  value = v;
  return true;
}
