#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "skin/displays.h"
#include "skin/meters.h"

namespace {

TEST(UnitSuffix, OneSuffixIsRemoved) {
  const struct {
    const char* shown;
    const char* drawn;
  } cases[] = {
      {"12.5ms", "12.5"}, {"50%", "50"},  {"440Hz", "440"}, {"3st", "3"},   {"25cts", "25"},
      {"5Ms", "5Ms"},     {"Hz%", "Hz"},  {"10%%", "10%"},  {"1mscts", "1ms"}, {"ms", ""},
      {"s", "s"},         {"ts", "ts"},   {"%", ""},        {"", ""},       {"ON", "ON"},
      {"2.0 in", "2.0 in"}, {"-3st", "-3"}, {"4hz", "4hz"},
  };
  for (const auto& c : cases) {
    char text[256];
    std::strcpy(text, c.shown);
    stripUnitSuffix(text);
    EXPECT_STREQ(text, c.drawn) << c.shown;
  }
}

TEST(MenuMapping, ValueToEntry) {
  const struct {
    float value;
    int32_t entries;
    int32_t entry;
  } cases[] = {
      {1.0f, 3, 2}, {0.4f, 3, 1}, {0.0f, 3, 0}, {0.24f, 3, 0}, {0.25f, 3, 1},
      {0.6f, 5, 2}, {1.0f, 1, 0}, {0.5f, 0, 0},
      // Values a host may send outside 0..1 stay on an entry.
      {1.5f, 3, 2}, {-2.0f, 3, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menuEntryForValue(c.value, c.entries), c.entry) << c.value << " of " << c.entries;
  }
}

TEST(MenuMapping, EntryToValueAndBack) {
  float value = -1.0f;
  EXPECT_TRUE(menuValueForEntry(3, 5, value));
  EXPECT_FLOAT_EQ(value, 0.75f);
  EXPECT_TRUE(menuValueForEntry(0, 2, value));
  EXPECT_EQ(value, 0.0f);
  for (int32_t n = 2; n <= 40; ++n) {
    for (int32_t i = 0; i < n; ++i) {
      ASSERT_TRUE(menuValueForEntry(i, n, value));
      EXPECT_EQ(menuEntryForValue(value, n), i) << i << " of " << n;
    }
  }
}

TEST(MenuMapping, SingleEntryAndEmptyMenusSendNothing) {
  float value = 0.3f;
  EXPECT_FALSE(menuValueForEntry(0, 1, value));
  EXPECT_FALSE(menuValueForEntry(0, 0, value));
  EXPECT_EQ(value, 0.3f);
}

TEST(AboutGeometry, PopupCentredOnTheBackground) {
  const struct {
    int32_t bw, bh, pw, ph;
    CRect display;
  } cases[] = {
      {400, 300, 200, 100, CRect(100, 100, 300, 200)},
      {401, 301, 200, 100, CRect(100, 100, 300, 200)},
      {400, 300, 400, 300, CRect(0, 0, 400, 300)},
      // Larger than the background: negative edges, halves truncated toward zero.
      {400, 300, 500, 301, CRect(-50, 0, 450, 301)},
      {100, 100, 103, 105, CRect(-1, -2, 102, 103)},
      {0, 0, 0, 0, CRect(0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aboutDisplayRect(c.bw, c.bh, c.pw, c.ph), c.display) << c.bw << "x" << c.bh << " " << c.pw << "x" << c.ph;
  }
}

TEST(AboutGeometry, NoticeLinesMeasuredFromTheEditorTopLeft) {
  EXPECT_EQ(aboutNoticeRect(0, 200, 100), CRect(0, 50, 200, 65));
  EXPECT_EQ(aboutNoticeRect(1, 200, 100), CRect(0, 70, 200, 85));
  EXPECT_EQ(aboutNoticeRect(0, 30, 20), CRect(0, -30, 30, -15));
  EXPECT_EQ(std::string(aboutNoticeText(0)).rfind("Velkora Tonmark ", 0), 0u);
  EXPECT_GT(std::strlen(aboutNoticeText(0)), std::strlen("Velkora Tonmark "));
  EXPECT_STREQ(aboutNoticeText(1), "Guitar amplifier simulator");
}

}  // namespace
