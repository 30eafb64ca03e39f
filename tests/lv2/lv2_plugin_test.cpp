// The plug-in in a small lilv host of the tests' own, in-process: any run
// length sounds like the VST 2 module, changes between runs too; latency is
// 0; the state is the VST 2 bank chunk with the current program and
// survives a round trip through lilv's session text; the presets carry the
// factory programs.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/lv2/lv2_fixture.h"
#include "tests/support/vst_host.h"

namespace {

using lv2test::Instance;

// The VST 2 module of the build, for what it holds (programs, chunks).
class Vst2Module {
 public:
  // When the library does not load, effect_ stays null and the object tests false, so each test
  // asserts on it before using the arrow operator.
  Vst2Module() {
    if (library_.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) effect_ = std::make_unique<testhost::Effect>(library_.callMain());
  }
  testhost::Effect* operator->() const { return effect_.get(); }
  explicit operator bool() const { return effect_ != nullptr && static_cast<bool>(*effect_); }

 private:
  // Declared before effect_ so that it is destroyed after it: the effect's code lives in this
  // library and must still be loaded when the effect goes away.
  testhost::PluginLibrary library_;
  std::unique_ptr<testhost::Effect> effect_;
};

// GoogleTest builds this fixture anew for each test, so every test has its own world and URID
// numbers. Instances are locals of the test bodies and are therefore gone before the world and map
// they refer to.
class Lv2Plugin : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use world.plugin()
  // without checking it for null.
  void SetUp() override { ASSERT_NE(world.plugin(), nullptr) << "no " << lv2test::kPluginUri << " on " << lv2test::lv2Path(); }

  // The state the plug-in stores: every property it hands to store.
  struct Stored {
    LV2_URID key;
    std::vector<uint8_t> bytes;
    LV2_URID type;
    uint32_t flags;
  };
  // Calls the plug-in's own state interface directly, without lilv, so that the tests see the
  // exact keys, types, flags and bytes. The result is empty when the plug-in offers no such
  // interface.
  std::vector<Stored> save(Instance& in) {
    std::vector<Stored> stored;
    auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(in.lilv(), LV2_STATE__interface));
    if (iface == nullptr) return stored;
    const LV2_State_Status status = iface->save(
        lilv_instance_get_handle(in.lilv()),
        [](LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t flags) {
          const auto* bytes = static_cast<const uint8_t*>(value);
          // The bytes are copied because the plug-in's pointer need only be good during this call.
          static_cast<std::vector<Stored>*>(h)->push_back({key, {bytes, bytes + size}, type, flags});
          return LV2_STATE_SUCCESS;
        },
        &stored, LV2_STATE_IS_POD, nullptr);
    EXPECT_EQ(status, LV2_STATE_SUCCESS);
    return stored;
  }
  // Restores one property (or none when bytes is null) through the state
  // interface.
  LV2_State_Status restore(Instance& in, const std::vector<uint8_t>* bytes, LV2_URID type) {
    // Stands in for a host's stored state. Bytes and type come from the caller unchecked, which
    // lets a test offer a damaged state or a wrong type under the right key.
    struct Source {
      const std::vector<uint8_t>* bytes;
      LV2_URID key;
      LV2_URID type;
    } source{bytes, map.map("urn:velkora:tonmark#state"), type};
    auto* iface = static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(in.lilv(), LV2_STATE__interface));
    return iface->restore(
        lilv_instance_get_handle(in.lilv()),
        [](LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
          auto* s = static_cast<Source*>(h);
          // Null is how a host says that a property is absent; the plug-in then sees a state
          // without its own entry.
          if (s->bytes == nullptr || key != s->key) return nullptr;
          *size = s->bytes->size();
          *type = s->type;
          *flags = LV2_STATE_IS_POD;
          return s->bytes->data();
        },
        &source, 0, nullptr);
  }

  lv2test::World world;
  // The same map must serve the instances and the helpers above: restore compares the plug-in's
  // key with a number from this map, and numbers from another map need not agree.
  lv2test::UridMap map;
};

TEST_F(Lv2Plugin, AnyRunLengthSoundsLikeTheVst2Module) {
  const reftest::Stereo input = reftest::testSignal(88200, 44100.0);
  reftest::RenderSettings settings;
  // Pairs of parameter index and value. The ports below are set to the same two values, or the two
  // renders would not be comparable.
  settings.set = {{7, 1.0f}, {8, 0.4f}};
  std::string error;
  const reftest::Stereo reference = reftest::renderThroughVst2(input, settings, &error);
  ASSERT_EQ(reference.frames(), input.frames()) << error;
  // Longer runs than the effect's work buffer (65536) included.
  for (size_t length : {size_t{1}, size_t{7}, size_t{64}, size_t{4096}, size_t{88200}}) {
    // A new instance for each length, so that no signal history from the previous render reaches
    // the next. With 4096, for example, the 88200 frames become 21 full runs and one of 2184.
    Instance in(world, map);
    ASSERT_TRUE(in);
    in.setControl(7, 1.0f);
    in.setControl(8, 0.4f);
    in.activate();
    // Runs of no samples change nothing, wherever they come.
    in.run(nullptr, nullptr, nullptr, nullptr, 0);
    const reftest::Stereo out = in.render(input, length);
    const int64_t at = reftest::firstDifference(out, reference);
    EXPECT_EQ(at, -1) << "runs of " << length << ": first difference at frame " << at;
    EXPECT_EQ(in.latency(), 0.0f);
  }
}

TEST_F(Lv2Plugin, ValuesChangedBetweenRunsSoundLikeTheVst2ModulesChanges) {
  const reftest::Stereo input = reftest::testSignal(44100, 44100.0);
  reftest::RenderSettings settings;
  settings.program = 0;
  // Each entry is frame, parameter index, value. They must be in frame order, because the loop
  // below walks the list once with a single position.
  settings.changes = {{1000, 6, 0.2f}, {1000, 9, 0.9f}, {20000, 7, 1.0f}, {30001, 0, 0.1f}, {30001, 7, 0.0f}};
  std::string error;
  const reftest::Stereo reference = reftest::renderThroughVst2(input, settings, &error);
  ASSERT_EQ(reference.frames(), input.frames()) << error;

  Instance in(world, map);
  ASSERT_TRUE(in);
  in.activate();
  reftest::Stereo out;
  out.left.assign(input.frames(), 0.0f);
  out.right.assign(input.frames(), 0.0f);
  size_t at = 0;
  size_t next = 0;
  while (at < input.frames()) {
    // Applies everything due at this frame before the run that starts there. At frame 1000 both
    // entries are taken, and the next one waits for 20000.
    while (next < settings.changes.size() && settings.changes[next].frame <= at) {
      in.setControl(static_cast<uint32_t>(settings.changes[next].index), settings.changes[next].value);
      ++next;
    }
    size_t end = std::min(input.frames(), at + 512);
    // A run ends where the next change is due, since port values can only change between runs. The
    // first runs are 0 to 512, 512 to 1000 and 1000 to 1512. The loop above leaves only changes
    // later than at, so no run is empty.
    if (next < settings.changes.size()) end = std::min(end, settings.changes[next].frame);
    in.run(input.left.data() + at, input.right.data() + at, out.left.data() + at, out.right.data() + at,
           static_cast<uint32_t>(end - at));
    at = end;
  }
  const int64_t diff = reftest::firstDifference(out, reference);
  EXPECT_EQ(diff, -1) << "first difference at frame " << diff;
}

TEST_F(Lv2Plugin, ProcessesInPlace) {
  const reftest::Stereo input = reftest::testSignal(8192, 44100.0);
  Instance a(world, map), b(world, map);
  ASSERT_TRUE(a && b);
  a.activate();
  b.activate();
  const reftest::Stereo expected = a.render(input, 256);
  reftest::Stereo buffer = input;
  // Each run reads and writes the same memory, while the expected signal came from separate
  // buffers. The fixed 256 fits because 8192 frames are exactly 32 such runs.
  for (size_t at = 0; at < buffer.frames(); at += 256) {
    b.run(buffer.left.data() + at, buffer.right.data() + at, buffer.left.data() + at, buffer.right.data() + at, 256);
  }
  EXPECT_EQ(reftest::firstDifference(buffer, expected), -1);
}

TEST_F(Lv2Plugin, TheStateIsTheVst2BankChunkAndTheCurrentProgram) {
  Vst2Module vst2;
  ASSERT_TRUE(vst2);
  Instance in(world, map);
  ASSERT_TRUE(in);
  const std::vector<std::pair<uint32_t, float>> values = {{0, 0.25f}, {7, 1.0f}, {9, 0.125f}};
  for (const auto& [index, value] : values) {
    in.setControl(index, value);
    vst2->setParameter(static_cast<VstInt32>(index), value);
  }
  in.activate();
  const reftest::Stereo input = reftest::testSignal(512, 44100.0);
  // The plug-in takes the port values over into its program during a run, so without this render
  // the saved state would lack them.
  in.render(input, 512);
  const std::vector<Stored> stored = save(in);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_STREQ(map.unmap(stored[0].key), "urn:velkora:tonmark#state");
  EXPECT_STREQ(map.unmap(stored[0].type), LV2_ATOM__Chunk);
  EXPECT_TRUE(stored[0].flags & LV2_STATE_IS_POD);
  const std::vector<char> chunk = vst2->chunk(false);
  ASSERT_EQ(chunk.size(), 2240u);
  // The stored value is the 2240 bytes of the bank followed by an 8-byte trailer, 2248 in all.
  ASSERT_EQ(stored[0].bytes.size(), chunk.size() + 8);
  EXPECT_EQ(std::memcmp(stored[0].bytes.data(), chunk.data(), chunk.size()), 0);
  // A four-byte tag, then four bytes for the current program, here 0.
  const uint8_t trailer[8] = {'T', 'M', 'p', 'g', 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(stored[0].bytes.data() + chunk.size(), trailer, 8), 0);
}

TEST_F(Lv2Plugin, AStateSurvivesTheRoundTripThroughLilvsSessionText) {
  Instance first(world, map);
  ASSERT_TRUE(first);
  first.setControl(2, 0.9f);
  first.setControl(7, 1.0f);
  first.setControl(10, 0.05f);
  first.activate();
  const reftest::Stereo input = reftest::testSignal(22050, 44100.0);
  first.render(input, 1024);
  const std::vector<Stored> saved = save(first);
  ASSERT_EQ(saved.size(), 1u);

  // Saved as a host saves a session, then read back from the text.
  LilvState* state = first.saveState(map);
  ASSERT_NE(state, nullptr);
  // lilv allocates the text, so it goes back through lilv_free. It does not depend on the state,
  // which can be freed at once.
  char* text = lilv_state_to_string(world.world(), map.mapFeature(), map.unmapFeature(), state,
                                    "urn:velkora:tonmark:test-session", nullptr);
  lilv_state_free(state);
  ASSERT_NE(text, nullptr);
  LilvState* read = lilv_state_new_from_string(world.world(), map.mapFeature(), text);
  lilv_free(text);
  ASSERT_NE(read, nullptr);

  // This instance is neither activated nor run, so the bytes saved from it can only come from the
  // restore and not from its ports.
  Instance second(world, map);
  ASSERT_TRUE(second);
  second.restoreState(read);
  lilv_state_free(read);
  const std::vector<Stored> restored = save(second);
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0].bytes, saved[0].bytes);
  // The ports are checked as well, because lilv carries their values separately from the plug-in's
  // own property.
  for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) EXPECT_EQ(second.control(i), first.control(i)) << i;
}

TEST_F(Lv2Plugin, AStateOfTheWrongSizeOrTypeIsRefusedAndChangesNothing) {
  Instance in(world, map);
  ASSERT_TRUE(in);
  in.setControl(5, 0.3f);
  in.activate();
  in.render(reftest::testSignal(64, 44100.0), 64);
  // at(0) throws when nothing was stored, which fails the test instead of reading past an empty
  // vector.
  const std::vector<uint8_t> before = save(in).at(0).bytes;

  // 2247 bytes, which is neither the full state of 2248 nor the bare bank of 2240.
  std::vector<uint8_t> shorter(before.begin(), before.end() - 1);
  EXPECT_NE(restore(in, &shorter, map.map(LV2_ATOM__Chunk)), LV2_STATE_SUCCESS);
  std::vector<uint8_t> badProgram = before;
  // Byte 2244, the first of the trailer's program field. The programs run from 0 to 15, so 16 is
  // the first number out of range.
  badProgram[before.size() - 4] = 16;
  EXPECT_NE(restore(in, &badProgram, map.map(LV2_ATOM__Chunk)), LV2_STATE_SUCCESS);
  // The bytes are good here and only the type is wrong, so the refusal must come from the type
  // check.
  EXPECT_EQ(restore(in, &before, map.map(LV2_ATOM__String)), LV2_STATE_ERR_BAD_TYPE);
  EXPECT_EQ(save(in).at(0).bytes, before);
  // A state without ours (a host's port values only) is no error.
  EXPECT_EQ(restore(in, nullptr, 0), LV2_STATE_SUCCESS);
  EXPECT_EQ(save(in).at(0).bytes, before);
}

TEST_F(Lv2Plugin, TheBareBankChunkRestoresTheBankAndKeepsTheProgram) {
  Vst2Module vst2;
  ASSERT_TRUE(vst2);
  // Makes program 4 current in the VST 2 module and changes a value there, so the bank differs
  // from the factory one and its current program differs from the LV2 instance's.
  vst2->setProgram(4);
  vst2->setParameter(6, 0.125f);
  const std::vector<char> chunk = vst2->chunk(false);
  Instance in(world, map);
  ASSERT_TRUE(in);
  const std::vector<uint8_t> bytes(chunk.begin(), chunk.end());
  EXPECT_EQ(restore(in, &bytes, map.map(LV2_ATOM__Chunk)), LV2_STATE_SUCCESS);
  // Saved without a run in between, since a run would write the port values into the current
  // program and the bytes would no longer match the chunk.
  const std::vector<uint8_t> after = save(in).at(0).bytes;
  ASSERT_EQ(after.size(), bytes.size() + 8);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), after.begin()));
  EXPECT_EQ(after[bytes.size() + 4], 0);  // still program 0
}

// A state restored under ports that hold other values: the ports are what
// the host shows and automates, so they are what plays (a host restores the
// ports with the state).
TEST_F(Lv2Plugin, AfterARestoreThePortValuesPlay) {
  // Provides a state whose boost is 0.9, to be restored into an instance whose port says 0.3.
  Instance donor(world, map);
  ASSERT_TRUE(donor);
  donor.setControl(8, 0.9f);
  donor.activate();
  donor.render(reftest::testSignal(64, 44100.0), 64);
  const std::vector<uint8_t> state = save(donor).at(0).bytes;

  Instance in(world, map);
  ASSERT_TRUE(in);
  in.setControl(8, 0.3f);
  in.activate();
  in.render(reftest::testSignal(64, 44100.0), 64);
  ASSERT_EQ(restore(in, &state, map.map(LV2_ATOM__Chunk)), LV2_STATE_SUCCESS);
  // Program 0's "Boost" slot (record 0, value 8) before and after a run.
  auto boost = [](const std::vector<uint8_t>& bytes) {
    float v;
    // The slot starts at byte 32 + 8 * 4 = 64. The copy avoids reading a float through a byte
    // pointer.
    std::memcpy(&v, bytes.data() + 32 + 8 * sizeof(float), sizeof v);
    return v;
  };
  // Before a run the restored value stands. The run then brings back 0.3 although the port was not
  // set again, so the plug-in must take the ports anew after a restore and not only when a port
  // value changes.
  EXPECT_EQ(boost(save(in).at(0).bytes), 0.9f);
  in.render(reftest::testSignal(64, 44100.0), 64);
  EXPECT_EQ(boost(save(in).at(0).bytes), 0.3f);
}

// Each factory preset, read by lilv, is the program of the VST 2 module's
// bank: its name and its eleven values, bit for bit.
TEST_F(Lv2Plugin, ThePresetsAreTheFactoryPrograms) {
  Vst2Module vst2;
  ASSERT_TRUE(vst2);
  LilvNode* presetClass = world.uri(LV2_PRESETS__Preset);
  LilvNodes* presets = lilv_plugin_get_related(world.plugin(), presetClass);
  lilv_node_free(presetClass);
  EXPECT_EQ(lilv_nodes_size(presets), 16u);
  lilv_nodes_free(presets);
  for (int32_t p = 0; p < 16; ++p) {
    SCOPED_TRACE("preset " + std::to_string(p));
    const std::string uri = "urn:velkora:tonmark:preset:" + std::to_string(p);
    LilvNode* node = world.uri(uri.c_str());
    // Loads the data files the preset refers to; the state below is built from what the world
    // holds by then.
    lilv_world_load_resource(world.world(), node);
    LilvState* state = lilv_state_new_from_world(world.world(), map.mapFeature(), node);
    lilv_node_free(node);
    ASSERT_NE(state, nullptr);
    vst2->setProgram(p);
    EXPECT_EQ(std::string(lilv_state_get_label(state)), vst2->programName());
    // A preset holds port values only. With a property of the plug-in's own it could replace the
    // whole bank as well.
    EXPECT_EQ(lilv_state_get_num_properties(state), 0u);
    Instance in(world, map);
    ASSERT_TRUE(in);
    // -1 lies outside the parameters' range of 0 to 1, so a port the preset leaves out shows up as
    // a mismatch below.
    for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) in.setControl(i, -1.0f);
    in.restoreState(state);
    lilv_state_free(state);
    for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) {
      EXPECT_EQ(in.control(i), vst2->getParameter(static_cast<VstInt32>(i))) << lv2test::kSymbols[i];
    }
  }
}

// The ports' defaults are program 0's values.
TEST_F(Lv2Plugin, TheDefaultsAreTheFirstProgram) {
  Vst2Module vst2;
  ASSERT_TRUE(vst2);
  // lilv writes one entry for every port, audio and latency included, so the vector has to cover
  // them all although only the first eleven are compared.
  std::vector<float> defaults(lilv_plugin_get_num_ports(world.plugin()));
  lilv_plugin_get_port_ranges_float(world.plugin(), nullptr, nullptr, defaults.data());
  for (uint32_t i = 0; i < lv2test::kNumParameters; ++i) {
    // Exact equality is meant: the Instance constructor fills its ports from these defaults, so an
    // instance nobody has touched plays program 0 only if they match.
    EXPECT_EQ(defaults[i], vst2->getParameter(static_cast<VstInt32>(i))) << lv2test::kSymbols[i];
  }
}

}  // namespace
