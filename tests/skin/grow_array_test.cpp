#include <gtest/gtest.h>

#include <vector>

#include "skin/grow_array.h"

namespace {

struct Record {
  int id;
  char name[8];
};

TEST(GrowArray, GrowsBySixteenAndKeepsTheRecords) {
  GrowArray<Record> a;
  EXPECT_EQ(a.allocated, 32);
  EXPECT_EQ(a.growMultiplier, 1);
  EXPECT_EQ(a.growAddend, 16);
  std::vector<int> sizes;
  for (int i = 0; i < 70; ++i) {
    Record r{i, "r"};
    Record* stored = a.append(r);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->id, i);
    if (sizes.empty() || sizes.back() != a.allocated) sizes.push_back(a.allocated);
  }
  EXPECT_EQ(sizes, (std::vector<int>{32, 48, 64, 80}));
  ASSERT_EQ(a.count, 70);
  for (int i = 0; i < 70; ++i) EXPECT_EQ(a[i].id, i);
  a.clear();
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.allocated, 80);  // emptying keeps the storage
  EXPECT_EQ(a.begin(), a.end());
}

TEST(GrowArray, OtherGrowthSettings) {
  GrowArray<int> a;
  a.growMultiplier = 2;
  a.growAddend = 0;
  for (int i = 0; i < 33; ++i) a.append(i);
  EXPECT_EQ(a.allocated, 64);
  // An array that cannot grow refuses further records instead of writing
  // past its end.
  GrowArray<int> stuck;
  stuck.growAddend = 0;
  for (int i = 0; i < 32; ++i) ASSERT_NE(stuck.append(i), nullptr);
  EXPECT_EQ(stuck.append(32), nullptr);
  EXPECT_EQ(stuck.count, 32);
}

}  // namespace
