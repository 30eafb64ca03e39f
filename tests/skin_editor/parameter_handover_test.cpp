/*
 * Posts values into a ParameterHandover and checks what a later drain delivers. The local drain
 * turns the callback form into a list of pairs, so order, merging and emptiness can be compared in
 * one step. Delivered values are consumed, which is why a second drain is expected to be empty.
 * The threaded test keeps the latest value per index instead, because the number of deliveries in
 * between depends on timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "skin/parameter_handover.h"

namespace {

using Applied = std::vector<std::pair<int32_t, float>>;

Applied drain(ParameterHandover& handover) {
  Applied applied;
  handover.drain([&](int32_t index, float value) { applied.emplace_back(index, value); });
  return applied;
}

TEST(ParameterHandover, LatestValuePerParameterInIndexOrder) {
  ParameterHandover handover;
  handover.post(7, 0.25f);
  handover.post(3, 0.5f);
  handover.post(7, 0.75f);
  EXPECT_EQ(drain(handover), (Applied{{3, 0.5f}, {7, 0.75f}}));
  EXPECT_TRUE(drain(handover).empty());
}

TEST(ParameterHandover, RefreshAllAndIndicesWithoutSlotComeLast) {
  ParameterHandover handover;
  handover.post(ParameterHandover::kRefreshAll, 0.9f);
  handover.post(ParameterHandover::kSlots, 0.1f);
  handover.post(-5, 0.1f);
  handover.post(0, 1.0f);
  // Posts to kRefreshAll, kSlots and -5 end in one entry after the slots. Its value is 0.0
  // although 0.9 was posted, so a refresh carries no value.
  EXPECT_EQ(drain(handover), (Applied{{0, 1.0f}, {ParameterHandover::kRefreshAll, 0.0f}}));
}

TEST(ParameterHandover, DirectChangeAndRebuildDiscardWaitingValues) {
  ParameterHandover handover;
  handover.post(2, 0.1f);
  handover.post(4, 0.2f);
  handover.discard(2);
  EXPECT_EQ(drain(handover), (Applied{{4, 0.2f}}));

  handover.post(1, 0.3f);
  handover.post(-1, 0.0f);
  handover.discardAll();
  EXPECT_TRUE(drain(handover).empty());
}

// Writers on other threads while the editor thread drains: whatever the
// interleaving, once the writers are done one more drain leaves every
// parameter at the last value its writer posted.
TEST(ParameterHandover, ConcurrentWritersEndOnTheirLastValues) {
  ParameterHandover handover;
  constexpr int kWriters = 4;
  constexpr int kSteps = 20000;
  std::atomic<int> running{kWriters};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      // Each writer has an index to itself, so its last post is 20000, which a float holds
      // exactly.
      for (int s = 1; s <= kSteps; ++s) handover.post(w, static_cast<float>(s));
      running.fetch_sub(1);
    });
  }
  float seen[kWriters] = {};
  auto apply = [&](int32_t index, float value) {
    if (index < 0 || index >= kWriters) {
      ADD_FAILURE() << "unexpected index " << index;
      return;
    }
    seen[index] = value;
  };
  while (running.load() > 0) handover.drain(apply);
  for (std::thread& t : writers) t.join();
  // The loop's last drain may have run before a writer's final post, so one more is needed after
  // the joins.
  handover.drain(apply);
  for (int w = 0; w < kWriters; ++w) EXPECT_EQ(seen[w], static_cast<float>(kSteps)) << w;
}

}  // namespace
