/*
 * Pins down the arithmetic language of skin files: how a statement is parsed, which value it
 * yields and where reading stops. A table of cases runs through one parameterised test, each case
 * with a fresh evaluator holding two constants; separate tests cover state and limits such as
 * redefinition, name length, nesting depth and conversion to integers. Evaluation takes a position
 * by reference and advances it on success, so tests that reuse the variable set it back to 0
 * before the next statement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "skin/skin_expression.h"

namespace {

// For a case with ok false, value and end are not looked at; the test then requires both outputs
// to be untouched.
struct EvalCase {
  const char* text;
  bool ok;
  double value;
  int end;  // position where evaluation stops; -1: the end of the text
};

// The parameterised cases register as Cases/Evaluate, so the plain tests named Evaluate below form
// a suite of their own and do not clash with this fixture class.
class Evaluate : public testing::TestWithParam<EvalCase> {};

TEST_P(Evaluate, Statement) {
  const EvalCase& c = GetParam();
  SkinExpression e;
  ASSERT_TRUE(e.defineConstant("BLUE", 10));
  ASSERT_TRUE(e.defineConstant("_half", 0.5));
  int position = 0;
  // A value that no case yields, so a failed evaluation that still wrote its output would be
  // noticed.
  double value = -12345;
  EXPECT_EQ(e.evaluateStatement(c.text, position, value), c.ok) << c.text;
  if (c.ok) {
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(position, c.end < 0 ? static_cast<int>(std::string(c.text).size()) : c.end) << c.text;
  } else {
    EXPECT_EQ(value, -12345) << c.text;
    EXPECT_EQ(position, 0) << c.text;
  }
}

// Worked examples: "4|1&2" is (4|1)&2 = 5&2 = 0, and "1+1$2" is (1+1) shifted left by 2 = 8. Shift
// counts use their low five bits, so "1$33" shifts by 1 and gives 2. Blanks after an operand are
// consumed: "5 abc" stops at 2, not at 1. A missing closing parenthesis is accepted, but a missing
// operand fails the whole statement.
INSTANTIATE_TEST_SUITE_P(
    Cases, Evaluate,
    testing::Values(
        EvalCase{"2+3*4", true, 14, -1}, EvalCase{"(2+3)*4", true, 20, -1},
        EvalCase{"2*(3+4)", true, 14, -1}, EvalCase{"10-4-3", true, 3, -1},
        EvalCase{"8/2/2", true, 2, -1}, EvalCase{"-2*3", true, -6, -1},
        EvalCase{"1+-2*3", true, -5, -1}, EvalCase{"--5", true, 5, -1},
        EvalCase{"-(2+3)", true, -5, -1},
        // Integer operators and their odd precedence.
        EvalCase{"4|1&2", true, 0, -1}, EvalCase{"7&3|8", true, 3, -1},
        EvalCase{"1+1$2", true, 8, -1}, EvalCase{"1$33", true, 2, -1},
        EvalCase{"3.7|0", true, 3, -1}, EvalCase{"-3.7|0", true, -3, -1},
        EvalCase{"1$31", true, -2147483648.0, -1}, EvalCase{"-1$-1", true, -2147483648.0, -1},
        // "$" binds loosest, "&" looser than "|"; all of them left-associative.
        EvalCase{"1$1+1", true, 4, -1}, EvalCase{"6&3$1", true, 4, -1}, EvalCase{"1$1$1", true, 4, -1},
        EvalCase{"2|1$1", true, 6, -1}, EvalCase{"12&6&3", true, 0, -1}, EvalCase{"100/10*2", true, 20, -1},
        EvalCase{"2*-3", true, -6, -1}, EvalCase{"2--1", true, 3, -1}, EvalCase{"-BLUE+1", true, -9, -1},
        EvalCase{"- 5 * 2", true, -10, -1}, EvalCase{"-(1+1)*3", true, -6, -1},
        // Numbers.
        EvalCase{"1.5.2", false, 0, 0}, EvalCase{"5.", true, 5, -1}, EvalCase{"0.25", true, 0.25, -1},
        EvalCase{"007", true, 7, -1},
        // Any non-operator ends the expression.
        EvalCase{"5 abc", true, 5, 2}, EvalCase{"5)", true, 5, 1}, EvalCase{" \t7 ;", true, 7, 4},
        EvalCase{"(1+2", true, 3, -1}, EvalCase{"( 1+2 ) * 2", true, 6, -1},
        // Constants, found regardless of case.
        EvalCase{"blue*2", true, 20, -1}, EvalCase{"BLUEX", false, 0, 0},
        EvalCase{"_HALF+1", true, 1.5, -1},
        // No operand where one is expected.
        EvalCase{"", false, 0, 0}, EvalCase{".5", false, 0, 0}, EvalCase{"*2", false, 0, 0},
        EvalCase{")", false, 0, 0}, EvalCase{"2*", false, 0, 0}, EvalCase{"()", false, 0, 0},
        EvalCase{"1+(2*x)", false, 0, 0},
        // Assignments yield their value.
        EvalCase{"COL = 40", true, 40, -1}, EvalCase{"w=blue+1 rest", true, 11, 9},
        EvalCase{"W == 1", false, 0, 0}, EvalCase{"BLUE", true, 10, -1}));

TEST(Evaluate, AssignmentDefinesOrChangesAConstant) {
  SkinExpression e;
  int p = 0;
  double v = 0;
  ASSERT_TRUE(e.evaluateStatement("W = 8", p, v));
  p = 0;
  // The right side is evaluated with the old value, 8 * 2 = 16, before the constant changes.
  ASSERT_TRUE(e.evaluateStatement("w = W * 2", p, v));
  EXPECT_EQ(v, 16);
  EXPECT_EQ(e.count(), 1);
  double w = 0;
  EXPECT_TRUE(e.lookupConstant("W", w));
  EXPECT_EQ(w, 16);
  // Redefining under another case keeps the single entry and the spelling of its first definition.
  EXPECT_STREQ(e.constant(0).name, "W");
  // A failing assignment defines nothing.
  p = 0;
  EXPECT_FALSE(e.evaluateStatement("X = nothing", p, v));
  EXPECT_FALSE(e.lookupConstant("X", w));
}

TEST(Evaluate, DecimalsAreScaledByTenthsAsTheyAreRead) {
  // Each digit behind the point multiplies a scale by 0.1, and the digits'
  // value is multiplied by that scale at the end. That is not the nearest
  // double of the text: 0.57 * 100 truncates to 57 here, not to 56.
  struct Case {
    const char* text;
    double value;
  };
  // The expected values repeat the reader's own steps, so "1.15" is 115 times (0.1 * 0.1) and not
  // the literal 1.15.
  for (const Case& c : {Case{"0.3", 0.1 * 3.0}, Case{"1.15", (0.1 * 0.1) * 115.0},
                        Case{"0.57*100", ((0.1 * 0.1) * 57.0) * 100.0}, Case{"12.", 12.0}}) {
    SkinExpression e;
    int p = 0;
    double v = 0;
    ASSERT_TRUE(e.evaluateStatement(c.text, p, v)) << c.text;
    // Exact equality on purpose: EXPECT_DOUBLE_EQ tolerates a few units in the last place, which
    // is the very difference tested here.
    EXPECT_EQ(v, c.value) << c.text;
  }
  SkinExpression e;
  int p = 0;
  double v = 0;
  ASSERT_TRUE(e.evaluateStatement("0.57*100", p, v));
  EXPECT_EQ(static_cast<int>(v), 57);
}

TEST(Evaluate, EvaluateExpressionHonoursTheMinimumPrecedence) {
  SkinExpression e;
  int p = 0;
  double v = 0;
  // A minimum of 18 lets "*" through but not "+", so reading stops at the "+" in position 3 with 2
  // * 3 = 6.
  ASSERT_TRUE(e.evaluateExpression("2*3+4", p, v, 18));
  EXPECT_EQ(v, 6);
  EXPECT_EQ(p, 3);
}

TEST(Evaluate, NameHashIgnoresCase) {
  // Spellings that differ only in case must share a hash, or a look-up going by hash would miss
  // constants written in another case.
  EXPECT_EQ(SkinExpression::nameHash("abc"), 35);
  EXPECT_EQ(SkinExpression::nameHash("ABC"), 35);
  EXPECT_EQ(SkinExpression::nameHash(""), 32);
}

TEST(Evaluate, OverlongNamesFail) {
  SkinExpression e;
  // The limit itself is still allowed; one character more fails as an assignment's target, as an
  // operand and in defineConstant.
  const std::string ok(SkinExpression::kMaxNameLength, 'a');
  const std::string tooLong(SkinExpression::kMaxNameLength + 1, 'a');
  int p = 0;
  double v = 0;
  EXPECT_TRUE(e.evaluateStatement((ok + "=1").c_str(), p, v));
  p = 0;
  EXPECT_FALSE(e.evaluateStatement((tooLong + "=1").c_str(), p, v));
  p = 0;
  EXPECT_FALSE(e.evaluateStatement(("1+" + tooLong).c_str(), p, v));
  EXPECT_FALSE(e.defineConstant(tooLong.c_str(), 1));
  EXPECT_FALSE(e.defineConstant("", 1));
}

TEST(Evaluate, DeepNestingFails) {
  SkinExpression e;
  // Both characters nest one level each time they occur. 100000 levels must be refused with an
  // ordinary failure rather than exhaust the stack, while 50 must still work; the parentheses may
  // stay unclosed.
  for (const char unit : {'(', '-'}) {
    std::string deep(100000, unit);
    deep += '1';
    int p = 0;
    double v = 0;
    EXPECT_FALSE(e.evaluateStatement(deep.c_str(), p, v)) << unit;
    std::string shallow(50, unit);
    shallow += '1';
    p = 0;
    EXPECT_TRUE(e.evaluateStatement(shallow.c_str(), p, v)) << unit;
  }
}

TEST(Evaluate, IntegerOperatorsAreDefinedForEveryDouble) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double in;
    int32_t out;
  };
  // Conversion truncates towards zero, clamps to the int32_t range and turns NaN into 0. A plain
  // cast would be undefined for NaN and for values out of range.
  for (const Case& c : {Case{nan, 0}, Case{inf, INT32_MAX}, Case{-inf, INT32_MIN}, Case{1e300, INT32_MAX},
                        Case{-1e300, INT32_MIN}, Case{2147483648.0, INT32_MAX},
                        Case{-2147483649.0, INT32_MIN}, Case{-0.9, 0}, Case{2147483646.9, 2147483646}}) {
    EXPECT_EQ(SkinExpression::toInt32(c.in), c.out) << c.in;
  }
  EXPECT_EQ(SkinExpression::shiftLeft(1, inf), -2147483648.0);  // shift by INT32_MAX & 31 = 31
  EXPECT_EQ(SkinExpression::bitOr(nan, 5), 5);
  // Minus infinity clamps to INT32_MIN, and -1 has all bits set, so the AND returns INT32_MIN
  // unchanged.
  EXPECT_EQ(SkinExpression::bitAnd(-inf, -1), -2147483648.0);

  SkinExpression e;
  int p = 0;
  double v = 0;
  // 1/0 is infinity, which clamps to INT32_MAX before the OR; below, 0/0 is NaN, which becomes 0
  // and stays 0 when shifted.
  ASSERT_TRUE(e.evaluateStatement("(1/0)|0", p, v));
  EXPECT_EQ(v, 2147483647.0);
  p = 0;
  ASSERT_TRUE(e.evaluateStatement("(0/0)$3", p, v));
  EXPECT_EQ(v, 0);
}

TEST(Evaluate, DivisionByZeroFollowsIeee) {
  SkinExpression e;
  int p = 0;
  double v = 0;
  // Dividing by zero counts as success, so a caller that needs a finite number cannot rely on the
  // return value alone.
  ASSERT_TRUE(e.evaluateStatement("1/0", p, v));
  EXPECT_TRUE(std::isinf(v));
  p = 0;
  ASSERT_TRUE(e.evaluateStatement("0/0", p, v));
  EXPECT_TRUE(std::isnan(v));
}

}  // namespace
