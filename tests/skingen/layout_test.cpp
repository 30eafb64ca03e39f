/*
 * Writes small XML files to scratch paths and reads them back through the skin generator's layout
 * reader, which must resolve constants and expressions to numbers and refuse a bad file with an
 * error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/skingen/layout.h"
#include "tests/support/scratch.h"

namespace {

// Binary mode keeps the newlines as given on every platform. The caller removes the file.
std::string writeSkin(const std::string& name, const std::string& text) {
  const std::string path = testscratch::file("skingen", "_" + name);
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return path;
}

TEST(SkinLayout, ReadsConstantsAndEvaluatesObjectTags) {
  const std::string path = writeSkin("layout_ok.xml",
                                     "<GUI><CONSTANTS>\nA = 0\nB\nSTEP = 10, X0 = 5 + B*STEP\n</CONSTANTS>\n"
                                     "<background filename=\"p.bmp\"/>\n"
                                     "<KNOB x=\"X0 + 2*STEP\" y=\"(1+2)*3\" id=\"b\"/>\n"
                                     "<knob x=\"1\"/></GUI>");
  skingen::Layout layout;
  std::string error;
  ASSERT_TRUE(layout.read(path, error)) << error;
  // B has no value of its own and follows A = 0, so it is 1; X0 is then 5 + 1*10 = 15, and the
  // first knob's x is 15 + 2*10 = 35. Names match in any case.
  EXPECT_EQ(layout.constant("b"), 1.0);
  EXPECT_EQ(layout.constant("X0"), 15.0);
  const auto knobs = layout.objectsOfType("knob");
  ASSERT_EQ(knobs.size(), 2u);
  EXPECT_EQ(layout.number(*knobs[0], "X"), 35.0);
  EXPECT_EQ(layout.number(*knobs[0], "y"), 9.0);
  EXPECT_EQ(layout.number(*knobs[0], "id"), 1.0);
  EXPECT_EQ(layout.objectsOfType("background").front()->text("filename"), "p.bmp");
  EXPECT_FALSE(knobs[1]->has("y"));
  std::remove(path.c_str());
}

TEST(SkinLayout, RefusesFilesTheEditorWouldRefuse) {
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"not well formed", "<GUI><knob x=\"1\"></GUI>"},
      {"other root", "<skin><knob/></skin>"},
      {"failing constant", "<GUI><CONSTANTS>A = B + 1</CONSTANTS></GUI>"},
  };
  // A new Layout for each case, so nothing read earlier can hide a failure.
  for (const Case& c : cases) {
    const std::string path = writeSkin("layout_bad.xml", c.text);
    skingen::Layout layout;
    std::string error;
    EXPECT_FALSE(layout.read(path, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    std::remove(path.c_str());
  }
}

}  // namespace
