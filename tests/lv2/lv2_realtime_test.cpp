// What the LV2 plug-in does in run allocates nothing: runs of any length,
// with new port values before them (every parameter, the switch across its
// threshold), and runs after a state restore. This program replaces the
// global operator new (and exports it, so the loaded plug-in's calls reach
// it) and counts the calls made while the plug-in runs.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/lv2/lv2_fixture.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

// The replacements pair malloc with free, which the compiler cannot see
// through the operators.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(Lv2Realtime, RunAllocatesNothing) {
  lv2test::World world;
  lv2test::UridMap map;
  ASSERT_NE(world.plugin(), nullptr);
  lv2test::Instance in(world, map);
  ASSERT_TRUE(in);
  in.activate();
  const std::vector<float> left(100000, 0.25f), right(100000, -0.25f);
  std::vector<float> outL(left.size()), outR(right.size());
  // A state to restore between runs, taken before counting.
  auto* iface = static_cast<const LV2_State_Interface*>(
      lilv_instance_get_extension_data(in.lilv(), LV2_STATE__interface));
  ASSERT_NE(iface, nullptr);
  std::vector<uint8_t> state;
  iface->save(
      lilv_instance_get_handle(in.lilv()),
      [](LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
        const auto* bytes = static_cast<const uint8_t*>(value);
        static_cast<std::vector<uint8_t>*>(h)->assign(bytes, bytes + size);
        return LV2_STATE_SUCCESS;
      },
      &state, LV2_STATE_IS_POD, nullptr);
  ASSERT_EQ(state.size(), 2248u);
  state[32] = 0;  // program 0's "Comp.Thresold" is another value now

  allocations = 0;
  counting = true;
  for (uint32_t round = 0; round < 4; ++round) {
    for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) in.setControl(i, 0.05f * static_cast<float>(i + round));
    in.setControl(7, round % 2 == 0 ? 0.49f : 0.5f);
    for (uint32_t frames : {0u, 1u, 7u, 512u, 100000u}) in.run(left.data(), right.data(), outL.data(), outR.data(), frames);
  }
  counting = false;
  EXPECT_EQ(allocations.load(), 0);

  // A restore runs on the host's main thread and may allocate; the runs
  // after it (which take the ports again) may not.
  struct Source {
    const std::vector<uint8_t>* bytes;
    LV2_URID key, type;
  } source{&state, map.map("urn:velkora:tonmark#state"), map.map(LV2_ATOM__Chunk)};
  ASSERT_EQ(iface->restore(
                lilv_instance_get_handle(in.lilv()),
                [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                  auto* s = static_cast<Source*>(h);
                  if (key != s->key) return nullptr;
                  *size = s->bytes->size();
                  *type = s->type;
                  *flags = LV2_STATE_IS_POD;
                  return s->bytes->data();
                },
                &source, 0, nullptr),
            LV2_STATE_SUCCESS);
  allocations = 0;
  counting = true;
  in.run(left.data(), right.data(), outL.data(), outR.data(), 512);
  counting = false;
  EXPECT_EQ(allocations.load(), 0);
}

}  // namespace
