// What the LV2 plug-in does in run allocates nothing: runs of any length,
// with new port values before them (every parameter, the switch across its
// threshold), and runs after a state restore. This program replaces the
// global operator new (and exports it, so the loaded plug-in's calls reach
// it) and counts the calls made while the plug-in runs.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <vector>

#include "tests/lv2/lv2_fixture.h"
#include "tests/support/counting_new.h"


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

  countingnew::start();
  for (uint32_t round = 0; round < 4; ++round) {
    for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) in.setControl(i, 0.05f * static_cast<float>(i + round));
    in.setControl(7, round % 2 == 0 ? 0.49f : 0.5f);
    for (uint32_t frames : {0u, 1u, 7u, 512u, 100000u}) in.run(left.data(), right.data(), outL.data(), outR.data(), frames);
  }
  EXPECT_EQ(countingnew::stop(), 0);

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
  countingnew::start();
  in.run(left.data(), right.data(), outL.data(), outR.data(), 512);
  EXPECT_EQ(countingnew::stop(), 0);
}

}  // namespace
