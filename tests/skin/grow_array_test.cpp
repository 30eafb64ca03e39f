#include <gtest/gtest.h>

#include <vector>

#include "skin/grow_array.h"

namespace {

struct Record {
  int id;
  char name[8];
};

TEST(GrowArray, GrowsByAtLeastHalfAndKeepsTheRecords) {
  GrowArray<Record> a;
  EXPECT_EQ(a.allocated, 32);
  EXPECT_EQ(a.growMultiplier, 1);
  EXPECT_EQ(a.growAddend, 16);
  std::vector<int> sizes;
  for (int i = 0; i < 110; ++i) {
    Record r{i, "r"};
    Record* stored = a.append(r);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->id, i);
    if (sizes.empty() || sizes.back() != a.allocated) sizes.push_back(a.allocated);
  }
  // The first step is the settings' 16; from then on half again, so that a
  // table of a million records is not copied a million / 16 times.
  EXPECT_EQ(sizes, (std::vector<int>{32, 48, 72, 108, 162}));
  ASSERT_EQ(a.count, 110);
  for (int i = 0; i < 110; ++i) EXPECT_EQ(a[i].id, i);
  a.clear();
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.allocated, 162);  // emptying keeps the storage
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
  // Growth stops at the record limit.
  GrowArray<char> big;
  for (int32_t i = 0; i < GrowArray<char>::kMaxRecords; ++i) ASSERT_NE(big.append('x'), nullptr) << i;
  EXPECT_EQ(big.allocated, GrowArray<char>::kMaxRecords);
  EXPECT_EQ(big.append('x'), nullptr);
}

}  // namespace
