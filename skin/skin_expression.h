#pragma once
// The named constants of one skin load and the evaluator of the numeric
// values in skin files: numbers, constant names, unary minus, parentheses
// and the operators below, with double arithmetic.
//
//   operator  meaning              precedence
//   *  /      multiply, divide     19
//   +  -      add, subtract        18
//   |         bitwise or           17
//   &         bitwise and          16
//   $         shift left           15
//
// "|" binds tighter than "&" and "$" loosest of all; all are
// left-associative. Any character that is not an operator ends an
// expression without error. The evaluator calls nothing of the system and
// shows no messages; its callers do.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "skin/grow_array.h"

struct SkinConstant {
  uint8_t hash;   // nameHash(name)
  char name[63];  // up to 62 characters
  double value;
};

class SkinExpression {
 public:
  // Longest name of a constant in an expression; longer names fail.
  static constexpr int kMaxNameLength = 59;
  // Operands nested deeper than this (parentheses, minus signs) fail.
  static constexpr int kMaxDepth = 200;

  // A one-byte hash that ignores the case of letters.
  static uint8_t nameHash(const char* name);

  // Finds a constant by name without regard to case (logarithmic in the
  // number of constants, as is defining one).
  bool lookupConstant(const char* name, double& value) const;

  // Sets the constant, appending it when the name is new. False when the
  // name is empty or longer than kMaxNameLength, or the table is full.
  bool defineConstant(const char* name, double value);

  // Evaluates one statement, an assignment "NAME = expression" or an
  // expression, starting at text[position]. On success stores the value and
  // the position where evaluation stopped; on failure changes neither.
  bool evaluateStatement(const char* text, int& position, double& value);

  // The expression parser: reads operands and operators whose precedence is
  // greater than minPrecedence. On failure value and position are unchanged.
  bool evaluateExpression(const char* text, int& position, double& value, int minPrecedence);

  int32_t count() const { return constants_.count; }
  const SkinConstant& constant(int32_t i) const { return constants_[i]; }
  void clear() {
    constants_.clear();
    index_.clear();
  }

  // The integer operators on doubles: both operands are truncated toward
  // zero to 32-bit signed integers (NaN gives 0, values outside the range
  // saturate); a shift uses the low five bits of its right operand.
  static int32_t toInt32(double v);
  static double bitOr(double a, double b);
  static double bitAnd(double a, double b);
  static double shiftLeft(double a, double b);

 private:
  bool expression(const char* text, int& position, double& value, int minPrecedence, int depth);
  bool operand(const char* text, int& position, double& value, int depth);

  GrowArray<SkinConstant> constants_;
  // Each constant's place in constants_, by its name in lower case.
  std::map<std::string, int32_t, std::less<>> index_;
};
