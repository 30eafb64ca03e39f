/*
 * Checks how one XML element becomes a list of tags, and how skin objects read numbers, strings,
 * defaults and constants from it. Each test parses a short text into a Tags object, then passes
 * its list to findTag, getTag, applyDefault or createConstants. Numbers are evaluated against a
 * SkinExpression, which keeps the constants defined by one call for the next. Tests that look at
 * message boxes create their Messages object before the call that may show one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "skin/tags.h"
#include "tests/support/messages.h"

namespace {

using testsupport::Messages;

// A tag list built from one element of a small document.
class Tags {
 public:
  // The tree is freed only together with the list, because the tests still read the node behind
  // list.element after the list is built.
  explicit Tags(const char* xml) : root_(parseXmlText(xml)) { buildTagList(list, root_); }
  ~Tags() { freeXmlTree(root_); }
  TagList list;

 private:
  XmlNode* root_;
};

TEST(Tags, BuiltFromTheElementInDocumentOrder) {
  Tags t("<knob X=\"10\" empty=\"\" y=\"x+1\">the text</knob>");
  ASSERT_EQ(t.list.entries.count, 3);
  EXPECT_STREQ(t.list.entries[0].name, "X");
  EXPECT_STREQ(t.list.entries[1].value, "");
  EXPECT_STREQ(findTag(t.list, "x"), "10");
  // The parser stores no value for an empty attribute and the list makes an empty string of it, so
  // a null result from findTag means that the tag is absent.
  EXPECT_STREQ(findTag(t.list, "EMPTY"), "");
  EXPECT_EQ(findTag(t.list, "z"), nullptr);
  EXPECT_STREQ(findTag(t.list, nullptr), "the text");
  ASSERT_NE(t.list.element, nullptr);
  EXPECT_STREQ(t.list.element->name, "knob");
}

TEST(Tags, FirstOfTwoEqualNamesWins) {
  Tags t("<a x=\"1\" X=\"2\"/>");
  EXPECT_STREQ(findTag(t.list, "x"), "1");
}

// Names keep 63 characters and values 127, which makes 64 and 128 bytes with the closing zero.
TEST(Tags, OverlongNamesAndValuesAreCut) {
  const std::string name(100, 'n');
  const std::string value(300, 'v');
  const std::string xml = "<a " + name + "=\"" + value + "\"/>";
  Tags t(xml.c_str());
  ASSERT_EQ(t.list.entries.count, 1);
  EXPECT_EQ(std::string(t.list.entries[0].name), name.substr(0, 63));
  EXPECT_EQ(std::string(t.list.entries[0].value), value.substr(0, 127));
}

// The result is 1 for a value read, -1 for an optional tag that is absent and 0 for an error. A
// value of -1 means that the output was left as it was.
struct GetTagCase {
  const char* tag;
  bool optional;
  int result;
  double value;
  const char* message;  // "" when none
};

class GetNumber : public testing::TestWithParam<GetTagCase> {};

TEST_P(GetNumber, ResultValueAndMessage) {
  const GetTagCase& c = GetParam();
  Tags t("<knob x=\"10+2\" bad=\"nothing*2\" def=\"W = 8\"/>");
  SkinExpression constants;
  Messages messages;
  double out = -1;
  EXPECT_EQ(getTag("knob", c.tag, t.list, c.optional, out, constants), c.result);
  EXPECT_EQ(out, c.value);
  if (*c.message == '\0') {
    EXPECT_TRUE(messages.seen.empty());
  } else {
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0], c.message);
  }
}

// The flag for optional tags excuses only absence: bad fails with a message either way, because
// its expression names something undefined. An assignment counts as a value too, so def gives 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetNumber,
    testing::Values(GetTagCase{"x", false, 1, 12, ""}, GetTagCase{"X", true, 1, 12, ""},
                    GetTagCase{"y", true, -1, -1, ""},
                    GetTagCase{"y", false, 0, -1, "Skin Error|Missing tag y for object knob"},
                    GetTagCase{"bad", false, 0, -1,
                               "Skin Error|Error calculating value of tag bad for object knob"},
                    GetTagCase{"bad", true, 0, -1,
                               "Skin Error|Error calculating value of tag bad for object knob"},
                    GetTagCase{"def", false, 1, 8, ""}));

TEST(Tags, AnAssignmentInATagDefinesTheConstantForLaterObjects) {
  SkinExpression constants;
  Tags first("<a w=\"W = 8\"/>");
  Tags second("<b x=\"w*2\"/>");
  double v = 0;
  ASSERT_EQ(getTag("a", "w", first.list, false, v, constants), 1);
  ASSERT_EQ(getTag("b", "x", second.list, false, v, constants), 1);
  EXPECT_EQ(v, 16);
}

TEST(Tags, StringTagsAreCopiedAndCut) {
  Tags t("<bitmap filename=\"parts\\knob.bmp\"/>");
  Messages messages;
  char name[260] = "unchanged";
  EXPECT_EQ(getTag("bitmap", "filename", t.list, false, name), 1);
  EXPECT_STREQ(name, "parts\\knob.bmp");
  // Room for four characters and the closing zero, hence "part".
  char small[5];
  EXPECT_EQ(getTag("bitmap", "filename", t.list, false, small, sizeof small), 1);
  EXPECT_STREQ(small, "part");
  EXPECT_EQ(getTag("bitmap", "other", t.list, true, name), -1);
  EXPECT_EQ(getTag("bitmap", "other", t.list, false, name), 0);
  EXPECT_STREQ(name, "parts\\knob.bmp");
  EXPECT_EQ(messages.seen, std::vector<std::string>{"Skin Error|Missing tag other for object bitmap"});
}

// Offers the two methods applyDefault needs. Without a usable default tag the current value, 0.25,
// becomes the default; the -1 would remain if nothing were set.
struct FakeControl {
  float value = 0.25f;
  float defaultValue = -1;
  float getValue() const { return value; }
  void setDefaultValue(float v) { defaultValue = v; }
};

TEST(Tags, ApplyDefault) {
  struct Case {
    const char* xml;
    float expected;
    size_t messages;
  };
  for (const Case& c : {Case{"<knob default=\"0.5\"/>", 0.5f, 0}, Case{"<knob/>", 0.25f, 0},
                        Case{"<knob default=\"oops\"/>", 0.25f, 1}}) {
    Tags t(c.xml);
    SkinExpression constants;
    Messages messages;
    FakeControl control;
    applyDefault("knob", t.list, &control, constants);
    EXPECT_EQ(control.defaultValue, c.expected) << c.xml;
    EXPECT_EQ(messages.seen.size(), c.messages) << c.xml;
  }
}

struct ConstantsCase {
  const char* text;
  std::vector<std::pair<const char*, double>> defined;
  size_t errors;
};

class Constants : public testing::TestWithParam<ConstantsCase> {};

TEST_P(Constants, DefineTheListedNames) {
  const ConstantsCase& c = GetParam();
  const std::string xml = std::string("<CONSTANTS>") + c.text + "</CONSTANTS>";
  Tags t(xml.c_str());
  ASSERT_NE(t.list.element, nullptr);
  SkinExpression constants;
  Messages messages;
  EXPECT_EQ(createConstants(t.list, constants), 1);
  // Equal counts show that no name beyond the listed ones was defined, so each case must list them
  // all.
  EXPECT_EQ(constants.count(), static_cast<int32_t>(c.defined.size()));
  for (const auto& [name, value] : c.defined) {
    double v = -999;
    EXPECT_TRUE(constants.lookupConstant(name, v)) << name;
    EXPECT_EQ(v, value) << name;
  }
  EXPECT_EQ(messages.seen.size(), c.errors);
  for (const std::string& m : messages.seen) EXPECT_EQ(m, "---|Expression parser error");
}

// A name without a value gets the last good number plus one: after BLUE = 10, CYAN is 11, and ROW
// is 40 + 2*10 = 60. After 2.5 the next number is 3, not 3.5. In the case with two errors, A is 1,
// B fails, C is 2, 1.2.3 fails and D is 3. After an infinite value the next name gets the highest
// 32-bit number instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(
    Cases, Constants,
    testing::Values(
        ConstantsCase{"\nRED\nGREEN\nBLUE = 10\nCYAN\nROW = 40 + 2*BLUE\n",
                      {{"RED", 1}, {"GREEN", 2}, {"BLUE", 10}, {"CYAN", 11}, {"ROW", 60}}, 0},
        ConstantsCase{"RED,GREEN,BLUE = 10,CYAN,ROW = 40 + 2*BLUE",
                      {{"RED", 1}, {"GREEN", 2}, {"BLUE", 10}, {"CYAN", 11}, {"ROW", 60}}, 0},
        ConstantsCase{"A, B, C = 7, D", {{"A", 1}, {"B", 2}, {"C", 7}, {"D", 8}}, 0},
        ConstantsCase{"\r\n\tX = 2.5\r\n\tY\r\n", {{"X", 2.5}, {"Y", 3}}, 0},
        // Failing statements define nothing and the numbering goes on from the
        // last good one.
        ConstantsCase{"A\nB = nothing\nC\n1.2.3\nD", {{"A", 1}, {"C", 2}, {"D", 3}}, 2},
        ConstantsCase{"A = 1/0, B", {{"A", std::numeric_limits<double>::infinity()}, {"B", 2147483647}}, 0},
        // A statement without "=" is numbered even when it is no plain name:
        // "5 = 2" evaluates to 5 and "A B = 6" to the value of A, and the
        // numbering goes on from there.
        ConstantsCase{"A\n5\nB", {{"A", 1}, {"B", 6}}, 0},
        ConstantsCase{"A = 5\nA B\nC", {{"A", 5}, {"C", 6}}, 0},
        ConstantsCase{"", {}, 0}));

// Both objects write to the same SkinExpression, yet C gets 1 and not 3.
TEST(Constants, EachObjectNumbersAnew) {
  SkinExpression constants;
  Tags first("<CONSTANTS>A\nB</CONSTANTS>");
  Tags second("<constants>C</constants>");
  createConstants(first.list, constants);
  createConstants(second.list, constants);
  double c = 0;
  ASSERT_TRUE(constants.lookupConstant("c", c));
  EXPECT_EQ(c, 1);
}

// Both long statements show a box and use up no number, so B, the only constant defined, is 1.
TEST(Constants, OverlongStatementsAreRefused) {
  SkinExpression constants;
  const std::string longName(kMaxConstantsStatement + 1, 'N');
  const std::string xml = "<CONSTANTS>" + longName + "\nA = 1+" + std::string(300, ' ') + "2\nB</CONSTANTS>";
  Tags t(xml.c_str());
  Messages messages;
  EXPECT_EQ(createConstants(t.list, constants), 1);
  EXPECT_EQ(messages.seen.size(), 2u);
  double b = 0;
  ASSERT_TRUE(constants.lookupConstant("B", b));
  EXPECT_EQ(b, 1);
  EXPECT_EQ(constants.count(), 1);
}

// The statement is X padded with blanks to exactly kMaxConstantsStatement characters, the longest
// one still accepted. Its number, 2147483646 + 1, is also the highest that fits 32 bits.
TEST(Constants, ANumberedNameJustBelowTheLimitDoesNotOverflow) {
  // Long enough that "%s = %d" would not fit 128 bytes.
  const std::string statement = "X" + std::string(kMaxConstantsStatement - 1, ' ');
  const std::string xml = "<CONSTANTS>A = 2147483646\n" + statement + "</CONSTANTS>";
  Tags t(xml.c_str());
  SkinExpression constants;
  Messages messages;
  createConstants(t.list, constants);
  double x = 0;
  ASSERT_TRUE(constants.lookupConstant("X", x));
  EXPECT_EQ(x, 2147483647);
  EXPECT_TRUE(messages.seen.empty());
}

}  // namespace
