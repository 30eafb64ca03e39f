#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "skin/xml_reader.h"
#include "tests/support/scratch.h"

namespace {

// A compact picture of a tree: name[attr=value,...]{text}(children) and
// siblings separated by spaces; a missing value prints as ~.
std::string describe(const XmlNode* n) {
  std::string s;
  for (; n != nullptr; n = n->nextSibling) {
    if (!s.empty()) s += ' ';
    s += n->name;
    if (n->firstAttribute != nullptr) {
      s += '[';
      for (const XmlAttribute* a = n->firstAttribute; a != nullptr; a = a->next) {
        s += a->name;
        s += '=';
        s += a->value != nullptr ? a->value : "~";
        if (a->next != nullptr) s += ',';
      }
      s += ']';
    }
    if (n->text != nullptr) {
      s += '{';
      s += n->text;
      s += '}';
    }
    if (n->firstChild != nullptr) {
      s += '(';
      s += describe(n->firstChild);
      s += ')';
    }
  }
  return s;
}

struct ParseCase {
  const char* text;
  const char* tree;  // nullptr: the parse fails
};

class XmlParse : public testing::TestWithParam<ParseCase> {};

TEST_P(XmlParse, GivesTheExpectedTree) {
  const ParseCase& c = GetParam();
  XmlNode* root = parseXmlText(c.text);
  if (c.tree == nullptr) {
    EXPECT_EQ(root, nullptr) << describe(root);
  } else {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(describe(root), c.tree);
  }
  freeXmlTree(root);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, XmlParse,
    testing::Values(
        ParseCase{"<GUI><knob x=\"10\" y=\"20\"/></GUI>", "GUI(knob[x=10,y=20])"},
        ParseCase{"  \r\n\t<GUI>\n <a/>\n <b></b>\n</GUI>", "GUI(a b)"},
        // Refused: declarations, comments, byte-order marks, single quotes.
        ParseCase{"<?xml version=\"1.0\"?><GUI/>", nullptr},
        ParseCase{"<!-- skin --><GUI/>", nullptr},
        ParseCase{"\xEF\xBB\xBF<GUI/>", nullptr},
        ParseCase{"<GUI><!-- a comment --></GUI>", nullptr},
        ParseCase{"<knob x='1'/>", nullptr},
        // Attributes: a name without a value is dropped, empty values are none,
        // values are taken unchanged.
        ParseCase{"<knob disabled x=\"1\"/>", "knob[x=1]"},
        ParseCase{"<knob x=\"\"/>", "knob[x=~]"},
        ParseCase{"<a v = \"<b>\n&amp;\" />", "a[v=<b>\n&amp;]"},
        ParseCase{"<a x=1/>", nullptr},
        ParseCase{"<a _x=\"1\"/>", "a[_x=1]"},
        ParseCase{"<_a/>", nullptr},
        ParseCase{"<1a/>", nullptr},
        ParseCase{"< a/>", nullptr},
        ParseCase{"<a / >", "a"},
        ParseCase{"<a /x>", nullptr},
        // Closing names compare without regard to case.
        ParseCase{"<a><b></B></a>", "a(b)"},
        ParseCase{"<a><b></c></a>", nullptr},
        ParseCase{"<a></ a >", "a"},
        ParseCase{"<a></a", nullptr},
        // Text: the last run before the closing tag or a child, leading blanks
        // dropped, trailing ones kept.
        ParseCase{"<a>one<b/>two</a>", "a{two}(b)"},
        ParseCase{"<a>one<b/></a>", "a{one}(b)"},
        ParseCase{"<a>\n  x = 1\n</a>", "a{x = 1\n}"},
        ParseCase{"<a>   </a>", "a"},
        // A start tag ending in another character closes the element there.
        ParseCase{"<a x=\"1\" ?><b/></a>", "a[x=1]"},
        ParseCase{"<r><a x=\"1\" ?></r>", "r{?>}(a[x=1])"},
        // Names end at "-", "." and ":".
        ParseCase{"<my-tag/>", "my"},
        ParseCase{"<r><my-tag/></r>", "r{-tag/>}(my)"},
        ParseCase{"<r><my-tag></my-tag></r>", nullptr},
        ParseCase{"<r><a.b/></r>", "r{.b/>}(a)"},
        // Unfinished files.
        ParseCase{"<a><b/>", nullptr},
        ParseCase{"<a>text", nullptr},
        ParseCase{"<a x=\"1/>", nullptr},
        // An attribute name that starts with a digit, or one cut at "-",
        // ends the start tag there.
        ParseCase{"<a 1x=\"2\"/>", "a"},
        ParseCase{"<a data-x=\"1\"/>", "a"},
        ParseCase{"<a x=\"1\" y/>", "a[x=1]"},
        ParseCase{"<a x=\"1\"y=\"2\"/>", "a[x=1,y=2]"},
        ParseCase{"<r>x > y</r>", "r{x > y}"},
        ParseCase{"<r></r x>", nullptr},
        ParseCase{"", nullptr},
        ParseCase{"plain text", nullptr},
        // Only the first element is read.
        ParseCase{"<a/><b/>", "a"},
        ParseCase{"<a/>garbage <<<", "a"}));

TEST(XmlParse, ReturnsThePositionBehindTheElement) {
  const char* text = "  <a/> <b>t</b>";
  XmlNode* a = nullptr;
  const long behindA = parseElement(text, 0, &a);
  ASSERT_EQ(behindA, 6);
  XmlNode* b = nullptr;
  EXPECT_EQ(parseElement(text, behindA, &b), 15);
  EXPECT_EQ(describe(a), "a");
  EXPECT_EQ(describe(b), "b{t}");
  freeXmlTree(a);
  freeXmlTree(b);
}

TEST(XmlParse, FailureStoresNothing) {
  XmlNode* node = reinterpret_cast<XmlNode*>(0x1);
  EXPECT_EQ(parseElement("<a><b x=\"1\"><c/></a>", 0, &node), -1);
  EXPECT_EQ(node, reinterpret_cast<XmlNode*>(0x1));
}

std::string nested(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "<a>";
  for (int i = 0; i < depth; ++i) s += "</a>";
  return s;
}

TEST(XmlParse, NestingIsLimited) {
  XmlNode* ok = parseXmlText(nested(kMaxXmlDepth + 1).c_str());
  EXPECT_NE(ok, nullptr);
  freeXmlTree(ok);
  EXPECT_EQ(parseXmlText(nested(kMaxXmlDepth + 2).c_str()), nullptr);
  // Far too deep for the stack if it were not refused.
  EXPECT_EQ(parseXmlText(nested(200000).c_str()), nullptr);
}

TEST(XmlParse, ManySiblingsAreReleasedWithoutDeepRecursion) {
  std::string s = "<a>";
  for (int i = 0; i < 200000; ++i) s += "<b/>";
  s += "</a>";
  XmlNode* root = parseXmlText(s.c_str());
  ASSERT_NE(root, nullptr);
  freeXmlTree(root);
}

class XmlFile : public testing::Test {
 protected:
  std::string path_ = testscratch::file("tonmark_xml_reader", ".xml");
  void write(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  void TearDown() override { std::remove(path_.c_str()); }
};

TEST_F(XmlFile, CrLfReadsAsLineFeed) {
  write("<GUI>\r\n<CONSTANTS>\r\nA\r\nB\r\n</CONSTANTS>\r\n</GUI>\r\n");
  XmlNode* root = loadXmlFile(path_.c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(describe(root), "GUI(CONSTANTS{A\nB\n})");
  freeXmlTree(root);
}

TEST_F(XmlFile, MissingOrOversizedFilesDoNotLoad) {
  EXPECT_EQ(loadXmlFile((path_ + ".missing").c_str()), nullptr);
  std::string big = "<GUI>";
  big.append(kMaxXmlFileBytes, ' ');
  big += "</GUI>";
  write(big);
  EXPECT_EQ(loadXmlFile(path_.c_str()), nullptr);
}

TEST_F(XmlFile, AZeroByteEndsTheText) {
  write(std::string("<a/>\0<b", 7));
  XmlNode* root = loadXmlFile(path_.c_str());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(describe(root), "a");
  freeXmlTree(root);
  write(std::string("<a>\0</a>", 8));
  EXPECT_EQ(loadXmlFile(path_.c_str()), nullptr);
}

}  // namespace
