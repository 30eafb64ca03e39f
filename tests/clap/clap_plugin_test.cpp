// Tonmark.clap as a host sees it: loaded from the built plug-in folder,
// created through its factory and driven only through the CLAP records.
// Its samples are the VST 2 module's, sample for sample, with parameter
// events at any frame; its state is the VST 2 bank chunk; bad input from a
// host changes nothing it should not.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/parameters.h"
#include "tests/support/scratch.h"
#include "tests/clap/clap_host.h"
#include "tests/support/reference_render.h"
#include "tests/support/vst_host.h"

namespace {

using namespace clapabi;
using claphost::ParamEvent;

const std::string kClapFile = std::string(TONMARK_PLUGIN_DIR) + "/Tonmark.clap";
constexpr const char* kId = "com.velkora.tonmark";
// Ids run from 0 to 10, so 11 is the first unknown one, which the tests for bad input use.
constexpr uint32_t kNumParams = 11;

// Loads the library anew for each test. Instances are locals of the test bodies, so they are
// destroyed before the library member unloads the code they run on.
class ClapPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the library is loaded, so it is in place whenever the plug-in looks at it. The
    // last argument replaces a value left by an earlier test.
    setenv("TONMARK_MESSAGE_LOG", (std::string(testing::TempDir()) + "/clap_messages").c_str(), 1);
    ASSERT_TRUE(library.load(kClapFile)) << library.error();
  }
  std::unique_ptr<claphost::Instance> create() {
    auto in = std::make_unique<claphost::Instance>(library, kId);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one to
    // return.
    EXPECT_TRUE(in->ok());
    return in;
  }

  // Renders input through a new instance: program chosen through the state,
  // values set by a flush, then activated and processed in blocks of
  // blockSize (events at their frames inside the blocks).
  reftest::Stereo render(const reftest::Stereo& input, const reftest::RenderSettings& s, uint32_t blockSize) {
    auto in = create();
    // A new instance already has program 0, so the way through the state is needed for the others
    // alone.
    if (s.program != 0) {
      std::vector<uint8_t> state;
      EXPECT_TRUE(in->save(state));
      // 2240 bytes of bank chunk and an 8-byte trailer: the marker at 2240 and the program number
      // from 2244. Program numbers stay below 16, so changing one byte is enough.
      EXPECT_EQ(state.size(), 2248u);
      if (state.size() == 2248u) state.at(2244) = static_cast<uint8_t>(s.program);
      EXPECT_TRUE(in->load(state));
    }
    std::vector<ParamEvent> set;
    for (const auto& [index, value] : s.set) set.push_back({0, kEventParamValue, uint32_t(index), value});
    // Comes after the load, which brings in the values of the chosen program and would overwrite
    // these.
    in->flush(set);
    EXPECT_TRUE(in->activate(s.sampleRate, blockSize));
    EXPECT_TRUE(in->plugin()->startProcessing(in->plugin()));
    reftest::Stereo out;
    out.left.assign(input.frames(), 0.0f);
    out.right.assign(input.frames(), 0.0f);
    size_t next = 0;
    for (size_t at = 0; at < input.frames(); at += blockSize) {
      // The last block takes what is left: 30000 frames in blocks of 480 make 62 full blocks and
      // one of 240.
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(blockSize, input.frames() - at));
      std::vector<ParamEvent> events;
      // next runs on from block to block, so s.changes must be sorted by frame. With blocks of
      // 480, a change at frame 481 is left over by the first block and reaches the second at
      // offset 1.
      while (next < s.changes.size() && s.changes[next].frame < at + n) {
        const auto& c = s.changes[next++];
        events.push_back({uint32_t(c.frame - at), kEventParamValue, uint32_t(c.index), c.value});
      }
      in->process({&input.left[at], &input.right[at]}, {&out.left[at], &out.right[at]}, n, events);
    }
    in->plugin()->stopProcessing(in->plugin());
    in->deactivate();
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(in->threadFaults().empty()) << in->threadFaults().front();
    return out;
  }

  claphost::Library library;
};

TEST_F(ClapPlugin, EntryFactoryAndDescriptor) {
  const PluginEntry* entry = library.entry();
  EXPECT_EQ(entry->clapVersion.major, 1u);
  // An unknown factory id has to give null, not the plug-in factory.
  EXPECT_EQ(entry->getFactory("clap.no-such-factory"), nullptr);
  const PluginFactory* factory = library.factory();
  // ASSERT, because the descriptor read below depends on there being one plug-in. Index 1 is then
  // the first out of range.
  ASSERT_EQ(factory->getPluginCount(factory), 1u);
  EXPECT_EQ(factory->getPluginDescriptor(factory, 1), nullptr);
  const PluginDescriptor* d = factory->getPluginDescriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->id, kId);
  EXPECT_STREQ(d->name, "Velkora Tonmark");
  EXPECT_STREQ(d->vendor, "Velkora");
  EXPECT_STREQ(d->version, "1.0.0");
  std::vector<std::string> features;
  // The feature list has no count; a null pointer ends it.
  for (const char* const* f = d->features; *f != nullptr; ++f) features.push_back(*f);
  EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "distortion", "stereo"}));

  // createPlugin refuses the id, so the Instance holds no plug-in and its destructor has nothing
  // to destroy.
  claphost::Instance other(library, "com.velkora.other");
  EXPECT_EQ(other.plugin(), nullptr);
  // A host older than CLAP 1.0 must be refused by its version. The callbacks in this record are
  // null, so the plug-in cannot call any of them before it decides.
  Host old{};
  old.clapVersion = {0, 9, 0};
  EXPECT_EQ(factory->createPlugin(factory, &old, kId), nullptr);
}

TEST_F(ClapPlugin, AudioPortsLatencyAndUnknownExtensions) {
  auto in = create();
  const auto* ports = in->extension<PluginAudioPorts>(kExtAudioPorts);
  ASSERT_NE(ports, nullptr);
  // The same single stereo port is expected on both sides, and index 1 must be refused on each.
  for (bool input : {true, false}) {
    ASSERT_EQ(ports->count(in->plugin(), input), 1u);
    AudioPortInfo info{};
    ASSERT_TRUE(ports->get(in->plugin(), 0, input, &info));
    EXPECT_EQ(info.channelCount, 2u);
    EXPECT_STREQ(info.portType, "stereo");
    EXPECT_TRUE(info.flags & kAudioPortIsMain);
    EXPECT_FALSE(ports->get(in->plugin(), 1, input, &info));
  }
  const auto* latency = in->extension<PluginLatency>(kExtLatency);
  ASSERT_NE(latency, nullptr);
  EXPECT_EQ(latency->get(in->plugin()), 0u);
  EXPECT_NE(in->state(), nullptr);
  EXPECT_NE(in->extension<PluginTimerSupport>(kExtTimerSupport), nullptr);
  // extension<void> gives the bare pointer, enough to see that an unsupported id and a null id
  // both yield null.
  EXPECT_EQ(in->extension<void>("clap.note-ports"), nullptr);
  EXPECT_EQ(in->extension<void>(nullptr), nullptr);
}

TEST_F(ClapPlugin, ParametersAreTheVst2OnesWithStableIds) {
  auto in = create();
  const PluginParams* params = in->params();
  ASSERT_NE(params, nullptr);
  ASSERT_EQ(params->count(in->plugin()), kNumParams);
  for (uint32_t i = 0; i < kNumParams; ++i) {
    ParamInfo info{};
    ASSERT_TRUE(params->getInfo(in->plugin(), i, &info));
    // The id equals the index, which the other tests rely on when they address parameters by
    // number.
    EXPECT_EQ(info.id, i);
    EXPECT_STREQ(info.name, plugin::parameterName(static_cast<int32_t>(i)));
    EXPECT_EQ(info.minValue, 0.0);
    EXPECT_EQ(info.maxValue, 1.0);
    EXPECT_TRUE(info.flags & kParamIsAutomatable);
    // Both sides are reduced to bool, so this holds that parameter 7 is stepped and that no other
    // is.
    EXPECT_EQ((info.flags & kParamIsStepped) != 0, i == 7) << info.name;  // Distort
    // The default is program 0's value, which a new instance has.
    EXPECT_EQ(in->value(i), info.defaultValue) << info.name;
  }
  ParamInfo info{};
  // The first index past the end and a null record must both be refused without a write.
  EXPECT_FALSE(params->getInfo(in->plugin(), kNumParams, &info));
  EXPECT_FALSE(params->getInfo(in->plugin(), 0, nullptr));
}

TEST_F(ClapPlugin, TextsAreTheVst2DisplayAndReadBack) {
  auto in = create();
  const PluginParams* params = in->params();
  for (uint32_t i = 0; i < kNumParams; ++i) {
    // Both ends of the range and three values between, for each parameter.
    for (double v : {0.0, 0.13, 0.5, 0.77, 1.0}) {
      char vst2[plugin::kDisplayTextSize] = {};
      ASSERT_TRUE(plugin::formatParameterDisplay(static_cast<int32_t>(i), static_cast<float>(v), vst2));
      std::string expected = vst2;
      const std::string label = plugin::parameterLabel(static_cast<int32_t>(i));
      // The VST 2 side keeps number and unit apart; the CLAP text is the two joined by a space, or
      // the number alone when there is no unit.
      if (!label.empty()) expected += " " + label;
      char text[64] = {};
      ASSERT_TRUE(params->valueToText(in->plugin(), i, v, text, sizeof text));
      EXPECT_EQ(std::string(text), expected) << i << " " << v;
      // back is not compared with v, since the text may be rounded. What must hold is that the
      // value read back shows the same text again.
      double back = -1;
      ASSERT_TRUE(params->textToValue(in->plugin(), i, text, &back)) << text;
      char again[64] = {};
      ASSERT_TRUE(params->valueToText(in->plugin(), i, back, again, sizeof again));
      EXPECT_STREQ(again, text);
    }
  }
  // A short buffer gets a cut, terminated text.
  char small[3] = {'x', 'x', 'x'};
  ASSERT_TRUE(params->valueToText(in->plugin(), 0, 0.0, small, sizeof small));
  // The buffer was filled with x, so a zero in its last place was written by the plug-in and not
  // there before.
  EXPECT_EQ(small[2], 0);
  double v = 0;
  // The stepped parameter is read from a word, while a word means nothing to parameter 6 and is
  // refused.
  EXPECT_TRUE(params->textToValue(in->plugin(), 7, "on", &v));
  EXPECT_EQ(v, 1.0);
  EXPECT_FALSE(params->textToValue(in->plugin(), 6, "loud", &v));
}

TEST_F(ClapPlugin, SoundsLikeTheVst2ModuleWithEventsAtOddFrames) {
  const reftest::Stereo input = reftest::testSignal(30000, 44100.0);
  struct Case {
    const char* what;
    reftest::RenderSettings settings;
    uint32_t block;
  };
  std::vector<Case> cases;
  {
    Case c{"program 0, changes inside blocks", {}, 480};
    // In blocks of 480, frames 1 and 333 fall into the first block and both changes at 481 at
    // offset 1 of the second. Frame 29999 is the very last, at offset 239 of the short final
    // block.
    c.settings.changes = {{1, 6, 0.9f}, {333, 0, 0.2f}, {481, 7, 1.0f}, {481, 8, 0.7f}, {5001, 9, 0.1f},
                          {12345, 2, 0.8f}, {20011, 7, 0.0f}, {29999, 10, 0.95f}};
    cases.push_back(c);
  }
  {
    Case c{"Metal Lead, values set first, blocks of 97", {}, 97};
    // The values in set must win over those of program 10, which shows that render loads the state
    // before it flushes.
    c.settings.program = 10;
    c.settings.set = {{5, 0.3f}, {1, 0.6f}};
    // Two changes of the same parameter on neighbouring frames, then 9999 at offset 8 of its block
    // (it starts at 103 * 97 = 9991).
    c.settings.changes = {{7, 4, 0.1f}, {8, 4, 0.9f}, {9999, 3, 0.5f}, {17000, 8, 0.2f}};
    cases.push_back(c);
  }
  {
    Case c{"48 kHz, one block of 4096 at a time", {}, 4096};
    c.settings.sampleRate = 48000.0;
    c.settings.program = 6;
    // Either side of a block boundary: 4095 is the last frame of the first block, 4096 and 4097
    // are offsets 0 and 1 of the second.
    c.settings.changes = {{4095, 9, 0.8f}, {4096, 10, 0.2f}, {4097, 7, 0.0f}};
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    // The shared signal is made for 44100 Hz, so another rate gets a signal of its own.
    const reftest::Stereo in = c.settings.sampleRate == 44100.0 ? input : reftest::testSignal(30000, c.settings.sampleRate);
    std::string error;
    const reftest::Stereo reference = reftest::renderThroughVst2(in, c.settings, &error);
    // Stops here when the VST 2 render gave no full result, since a comparison would then only
    // blame the CLAP side.
    ASSERT_EQ(reference.frames(), in.frames()) << error;
    const reftest::Stereo clap = render(in, c.settings, c.block);
    EXPECT_EQ(reftest::firstDifference(reference, clap), -1) << c.what;
  }
}

TEST_F(ClapPlugin, StateIsTheVst2BankChunkAndRoundTrips) {
  auto a = create();
  // The instance is inactive, so the flush runs as a main-thread call and the values are in place
  // for the save that follows.
  a->flush({{0, kEventParamValue, 3, 0.25}, {0, kEventParamValue, 7, 1.0}, {0, kEventParamValue, 10, 0.6}});
  std::vector<uint8_t> state;
  ASSERT_TRUE(a->save(state));

  // The bytes the VST 2 module gives as its bank chunk after the same changes.
  testhost::PluginLibrary vst;
  ASSERT_TRUE(vst.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << vst.error();
  testhost::Effect effect(vst.callMain());
  ASSERT_TRUE(effect);
  // The same three changes as in the flush above; parameters left alone have their program 0
  // values on both sides.
  effect.setParameter(3, 0.25f);
  effect.setParameter(7, 1.0f);
  effect.setParameter(10, 0.6f);
  const std::vector<char> chunk = effect.chunk(false);
  // The state is the chunk followed by 8 bytes of its own, which begin with the marker checked
  // below.
  ASSERT_EQ(state.size(), chunk.size() + 8);
  EXPECT_EQ(std::memcmp(state.data(), chunk.data(), chunk.size()), 0);
  EXPECT_EQ(std::memcmp(state.data() + chunk.size(), "TMpg", 4), 0);

  // Read back one byte at a time by another instance.
  auto b = create();
  // With a chunk of 1 each read returns a single byte, so the plug-in must gather the state over
  // 2248 reads and not take a short read for the end.
  ASSERT_TRUE(b->load(state, 1));
  for (uint32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(b->value(i), a->value(i)) << i;
  // The load changed values behind the host's back, so the plug-in has to ask for a rescan at
  // least once.
  EXPECT_GE(b->rescans.load(), 1);
  std::vector<uint8_t> again;
  ASSERT_TRUE(b->save(again));
  // Equal bytes cover the whole bank and the program number, not just the eleven current values.
  EXPECT_EQ(again, state);
}

TEST_F(ClapPlugin, BadStatesAreRefusedAndChangeNothing) {
  auto in = create();
  in->flush({{0, kEventParamValue, 6, 0.42}});
  std::vector<uint8_t> good;
  ASSERT_TRUE(in->save(good));
  auto other = create();
  // The good state holds 0.42 and this instance 0.9, so a refused state that was applied even in
  // part would show in parameter 6.
  other->flush({{0, kEventParamValue, 6, 0.9}});
  ASSERT_EQ(good.size(), 2248u);
  std::vector<uint8_t> wrongTrailer = good;
  // Breaks the first byte of the marker and leaves the length right, so the length check alone
  // cannot catch it.
  wrongTrailer.at(2240) = 'X';
  std::vector<uint8_t> wrongProgram = good;
  // The bank has programs 0 to 15, so 16 is the first number out of range.
  wrongProgram.at(2244) = 16;
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int64_t failAfter;
  } cases[] = {
      {"empty", {}, -1},
      {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 1000), -1},
      {"cut in the trailer", std::vector<uint8_t>(good.begin(), good.end() - 3), -1},
      {"one byte longer", longer, -1},
      {"a trailer of another kind", wrongTrailer, -1},
      {"program 16", wrongProgram, -1},
      {"a stream that fails half way", good, 1200},
  };
  for (const auto& c : cases) {
    // Reads of at most 100 bytes make the plug-in collect the state piece by piece, so it meets
    // the end or the error after it has already read a good part.
    EXPECT_FALSE(other->load(c.bytes, 100, c.failAfter)) << c.what;
    // Compared as floats, because 0.9 as a double and 0.9f are not the same number.
    EXPECT_FLOAT_EQ(static_cast<float>(other->value(6)), 0.9f) << c.what;
  }
  // A bare bank chunk is a state as well (the program stays).
  const std::vector<uint8_t> bare(good.begin(), good.end() - 8);
  EXPECT_TRUE(other->load(bare));
  EXPECT_FLOAT_EQ(static_cast<float>(other->value(6)), 0.42f);
}

TEST_F(ClapPlugin, AStateLoadedWhilePlayingTakesEffectAtOnce) {
  auto source = create();
  source->flush({{0, kEventParamValue, 9, 0.05}, {0, kEventParamValue, 7, 1.0}});
  std::vector<uint8_t> state;
  ASSERT_TRUE(source->save(state));

  auto in = create();
  ASSERT_TRUE(in->activate(44100.0, 256));
  std::vector<float> l(256, 0.1f), r(256, 0.1f);
  // One block first, so that the instance has really played when the state arrives. Input and
  // output are the same buffers, so this is in-place processing too.
  in->process({l.data(), r.data()}, {l.data(), r.data()}, 256, {});
  // Counted beforehand, so that the check below sees a rescan caused by this load and not an
  // earlier one.
  const int rescansBefore = in->rescans.load();
  ASSERT_TRUE(in->load(state));
  // Read before any further block: the new values must be visible without waiting for the next
  // process call.
  EXPECT_EQ(in->value(9), source->value(9));
  EXPECT_EQ(in->value(7), 1.0);
  EXPECT_GT(in->rescans.load(), rescansBefore);
  // A block after the load must not bring old values back, which the byte comparison of the saved
  // state would show.
  in->process({l.data(), r.data()}, {l.data(), r.data()}, 256, {});
  std::vector<uint8_t> again;
  ASSERT_TRUE(in->save(again));
  EXPECT_EQ(again, state);
  EXPECT_TRUE(in->threadFaults().empty()) << in->threadFaults().front();
}

TEST_F(ClapPlugin, BadEventsAndValuesDoNoHarm) {
  auto in = create();
  ASSERT_TRUE(in->activate(44100.0, 512));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Taken before the block, as the NaN event for parameter 9 must leave exactly this value.
  const double size = in->value(9);
  // Two unknown ids, a NaN, values above and below the range, an infinity, and a time of 900 in a
  // block of 512. The last two events are out of order as well, with times 2 and 1 after 900.
  std::vector<ParamEvent> events = {
      {0, kEventParamValue, 11, 0.5},       {0, kEventParamValue, 0xFFFFFFFF, 0.5}, {3, kEventParamValue, 9, nan},
      {4, kEventParamValue, 10, 7.0},       {5, kEventParamValue, 2, -3.0},        {6, kEventParamValue, 4, inf},
      {900, kEventParamValue, 6, 0.3},      {2, kEventParamGestureBegin, 1, 0},     {1, kEventParamValue, 1, 0.5},
  };
  std::vector<float> l(512), r(512);
  for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.3f * std::sin(0.05f * static_cast<float>(i));
  in->process({l.data(), r.data()}, {l.data(), r.data()}, 512, events);
  // A NaN or infinity that got into the filters or gains would show in the output, so each sample
  // is tested and the first bad one ends the test.
  for (size_t i = 0; i < l.size(); ++i) ASSERT_TRUE(std::isfinite(l[i]) && std::isfinite(r[i])) << i;
  EXPECT_EQ(in->value(9), size);  // NaN ignored
  EXPECT_EQ(in->value(10), 1.0);  // held to the range
  EXPECT_EQ(in->value(2), 0.0);
  EXPECT_EQ(in->value(4), 1.0);
  EXPECT_FLOAT_EQ(static_cast<float>(in->value(6)), 0.3f);  // late: applied at the block's end
  // -1 is what Instance::value gives when getValue refuses the id.
  EXPECT_EQ(in->value(11), -1.0);  // unknown: no value

  const PluginParams* params = in->params();
  char text[32];
  double v = 0;
  EXPECT_FALSE(params->valueToText(in->plugin(), 11, 0.5, text, sizeof text));
  EXPECT_FALSE(params->valueToText(in->plugin(), 3, nan, text, sizeof text));
  // A null buffer of size 0 has no room even for the terminator.
  EXPECT_FALSE(params->valueToText(in->plugin(), 3, 0.5, nullptr, 0));
  EXPECT_FALSE(params->textToValue(in->plugin(), 11, "1", &v));
  EXPECT_FALSE(params->textToValue(in->plugin(), 3, nullptr, &v));
  EXPECT_FALSE(params->getValue(in->plugin(), 3, nullptr));

  // Blocks without ports, with a mono port, without events, of no frames.
  in->process({}, {}, 512, {{10, kEventParamValue, 5, 0.4}});
  EXPECT_FLOAT_EQ(static_cast<float>(in->value(5)), 0.4f);
  // A mono input feeds both inputs: the output is what the same signal on
  // both channels gives.
  {
    std::vector<float> mono(512), both(512), stereoL(512), stereoR(512);
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = both[i] = 0.2f * std::sin(0.01f * static_cast<float>(i));
    auto a = create();
    auto b = create();
    ASSERT_TRUE(a->activate(44100.0, 512) && b->activate(44100.0, 512));
    // The mono block runs in place and the stereo one into buffers of its own. Both instances are
    // new, so they start from the same values.
    a->process({mono.data()}, {mono.data()}, 512, {});
    b->process({both.data(), both.data()}, {stereoL.data(), stereoR.data()}, 512, {});
    // The mono port has one output channel, which is held against the left one.
    EXPECT_EQ(mono, stereoL);
  }
  // The ports are there but the block has no frames, which a host may send just to deliver events.
  in->process({l.data(), r.data()}, {l.data(), r.data()}, 0, {});
  // Called on the plug-in record directly, since Instance::process always passes a filled record.
  EXPECT_EQ(in->plugin()->process(in->plugin(), nullptr), kProcessError);

  // Activation with nothing to go by is refused.
  in->deactivate();
  // These go past Instance::activate, so active_ stays false. A sample rate of zero, a largest
  // block of zero and a NaN rate must each be refused.
  EXPECT_FALSE(in->plugin()->activate(in->plugin(), 0.0, 1, 512));
  EXPECT_FALSE(in->plugin()->activate(in->plugin(), 44100.0, 1, 0));
  EXPECT_FALSE(in->plugin()->activate(in->plugin(), nan, 1, 512));
}

// reset is the VST 2 module's suspend and resume between two blocks (glides
// and room start again from the current values).
TEST_F(ClapPlugin, ResetIsTheVst2SuspendAndResume) {
  const reftest::Stereo input = reftest::testSignal(8192, 44100.0);
  auto in = create();
  ASSERT_TRUE(in->activate(44100.0, 4096));
  std::vector<float> l(8192), r(8192);
  // The event sits at frame 0, so parameter 9 moves from the first sample on, as with the
  // setParameter call before the first VST 2 block below.
  in->process({input.left.data(), input.right.data()}, {l.data(), r.data()}, 4096, {{0, kEventParamValue, 9, 0.8}});
  // Called between the two blocks, with the plug-in still active, so parameter 9 keeps its 0.8.
  in->plugin()->reset(in->plugin());
  in->process({&input.left[4096], &input.right[4096]}, {&l[4096], &r[4096]}, 4096, {});
  EXPECT_TRUE(in->threadFaults().empty());

  testhost::PluginLibrary vst;
  ASSERT_TRUE(vst.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << vst.error();
  testhost::Effect effect(vst.callMain());
  ASSERT_TRUE(effect);
  effect.start(44100.0f, 4096);
  // processReplacing takes non-const input pointers, so the VST 2 side works on copies of the
  // signal.
  std::vector<float> inL(input.left), inR(input.right), vl(8192), vr(8192);
  effect.setParameter(9, 0.8f);
  for (size_t at : {size_t{0}, size_t{4096}}) {
    // Skipped before the first block, which start has prepared. Before the second, mains off and
    // on again are the suspend and resume that reset has to match.
    if (at > 0) {
      effect.dispatch(effMainsChanged, 0, 0);
      effect.dispatch(effMainsChanged, 0, 1);
    }
    float* ins[2] = {&inL[at], &inR[at]};
    float* outs[2] = {&vl[at], &vr[at]};
    effect.record()->processReplacing(effect.record(), ins, outs, 4096);
  }
  // Exact equality over both blocks: the first shows that the two agreed before the reset, the
  // second that they agree after it.
  EXPECT_EQ(l, vl);
  EXPECT_EQ(r, vr);
}

// The factory programs are CLAP presets: the preset-discovery factory lists
// the bank's programs inside the plug-in, and preset-load chooses one as a
// VST 2 host's program menu does.
struct Indexed {
  // The record is copied as it is, so a text pointer in it still belongs to the provider.
  std::vector<PresetLocation> locations;
  struct Preset {
    // Names and keys are copied into strings, because they are compared after the provider has
    // been destroyed.
    std::string name;
    std::string key;
    std::vector<std::string> plugins;
    uint32_t flags = 0;
  };
  std::vector<Preset> presets;
  int errors = 0;
};

TEST_F(ClapPlugin, TheFactoryProgramsAreListedAsPresets) {
  const auto* factory =
      static_cast<const PresetDiscoveryFactory*>(library.entry()->getFactory(kPresetDiscoveryFactoryId));
  ASSERT_NE(factory, nullptr);
  // The older id for the same extension has to lead to the very same factory record.
  EXPECT_EQ(library.entry()->getFactory(kPresetDiscoveryFactoryIdCompat), factory);
  ASSERT_EQ(factory->count(factory), 1u);
  const PresetProviderDescriptor* d = factory->getDescriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(factory->getDescriptor(factory, 1), nullptr);

  Indexed indexed;
  PresetIndexer indexer{};
  indexer.clapVersion = kVersion;
  indexer.name = "tonmark-test-indexer";
  // The callbacks are plain function pointers and cannot capture, so they get at indexed through
  // this pointer.
  indexer.indexerData = &indexed;
  indexer.declareFiletype = [](const PresetIndexer*, const PresetFiletype*) { return true; };
  indexer.declareLocation = [](const PresetIndexer* x, const PresetLocation* l) {
    auto* self = static_cast<Indexed*>(x->indexerData);
    self->locations.push_back(*l);
    return true;
  };
  indexer.declareSoundpack = [](const PresetIndexer*, const PresetSoundpack*) { return true; };
  indexer.getExtension = [](const PresetIndexer*, const char*) -> const void* { return nullptr; };
  // An unknown provider id gives null, and the real one is taken from the descriptor below.
  EXPECT_EQ(factory->create(factory, &indexer, "com.velkora.other"), nullptr);
  const PresetProvider* provider = factory->create(factory, &indexer, d->id);
  ASSERT_NE(provider, nullptr);
  // The provider declares its locations from within init, so the indexer has to be complete before
  // this call.
  ASSERT_TRUE(provider->init(provider));
  ASSERT_EQ(indexed.locations.size(), 1u);
  EXPECT_EQ(indexed.locations[0].kind, kPresetLocationPlugin);
  // A preset inside the plug-in has no path, so the location is null and its kind alone says where
  // it is.
  EXPECT_EQ(indexed.locations[0].location, nullptr);
  EXPECT_TRUE(indexed.locations[0].flags & kPresetIsFactoryContent);

  PresetMetadataReceiver receiver{};
  receiver.receiverData = &indexed;
  receiver.onError = [](const PresetMetadataReceiver* r, int32_t, const char*) {
    ++static_cast<Indexed*>(r->receiverData)->errors;
  };
  // Opens a new preset; the id and flags that follow go to the last one in the list. The provider
  // must therefore call this before it adds anything.
  receiver.beginPreset = [](const PresetMetadataReceiver* r, const char* name, const char* key) {
    static_cast<Indexed*>(r->receiverData)->presets.push_back({name, key, {}, 0});
    return true;
  };
  receiver.addPluginId = [](const PresetMetadataReceiver* r, const UniversalPluginId* id) {
    // ABI and id are joined into one string, clap:com.velkora.tonmark for this plug-in.
    static_cast<Indexed*>(r->receiverData)->presets.back().plugins.push_back(std::string(id->abi) + ":" + id->id);
  };
  // This and the other empty callbacks ignore what they are given, but must be set because the
  // provider may call any of them.
  receiver.setSoundpackId = [](const PresetMetadataReceiver*, const char*) {};
  receiver.setFlags = [](const PresetMetadataReceiver* r, uint32_t flags) {
    static_cast<Indexed*>(r->receiverData)->presets.back().flags = flags;
  };
  receiver.addCreator = [](const PresetMetadataReceiver*, const char*) {};
  receiver.setDescription = [](const PresetMetadataReceiver*, const char*) {};
  receiver.setTimestamps = [](const PresetMetadataReceiver*, Timestamp, Timestamp) {};
  receiver.addFeature = [](const PresetMetadataReceiver*, const char*) {};
  receiver.addExtraInfo = [](const PresetMetadataReceiver*, const char*, const char*) {};
  ASSERT_TRUE(provider->getMetadata(provider, kPresetLocationPlugin, nullptr, &receiver));
  EXPECT_FALSE(provider->getMetadata(provider, kPresetLocationFile, "/tmp", &receiver));
  // One error for the file location just refused, and so none for the listing before it.
  EXPECT_EQ(indexed.errors, 1);
  // Everything needed later is in indexed by now. The provider has to go before the fixture
  // unloads the library.
  provider->destroy(provider);

  // The names are the VST 2 module's program names.
  testhost::PluginLibrary vst;
  ASSERT_TRUE(vst.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << vst.error();
  testhost::Effect effect(vst.callMain());
  ASSERT_TRUE(effect);
  ASSERT_EQ(indexed.presets.size(), 16u);
  for (int p = 0; p < 16; ++p) {
    // The index serves as the program number, so the order of the listing is checked together with
    // the names.
    const Indexed::Preset& preset = indexed.presets[p];
    EXPECT_EQ(preset.name, effect.text(effGetProgramNameIndexed, p, 0)) << p;
    // The key is the plain decimal program number, 0 to 15, in the form preset-load takes back.
    EXPECT_EQ(preset.key, std::to_string(p));
    EXPECT_EQ(preset.plugins, std::vector<std::string>{std::string("clap:") + kId});
    EXPECT_TRUE(preset.flags & kPresetIsFactoryContent);
  }
}

TEST_F(ClapPlugin, APresetLoadChoosesTheProgram) {
  testhost::PluginLibrary vst;
  ASSERT_TRUE(vst.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << vst.error();
  testhost::Effect effect(vst.callMain());
  ASSERT_TRUE(effect);

  auto in = create();
  const auto* presets = in->extension<PluginPresetLoad>(kExtPresetLoad);
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(in->extension<PluginPresetLoad>(kExtPresetLoadCompat), presets);
  // No path goes with a preset inside the plug-in; the key alone picks program 10.
  ASSERT_TRUE(presets->fromLocation(in->plugin(), kPresetLocationPlugin, nullptr, "10"));
  effect.setProgram(10);
  // Exact comparison, as both sides should hold the same float, widened to double here.
  for (uint32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(in->value(i), effect.getParameter(i)) << i;
  EXPECT_EQ(in->presetsLoaded.load(), 1);
  EXPECT_GE(in->rescans.load(), 1);

  // Only the plain decimal form from 0 to 15 counts. 010 is refused although it would read as 10,
  // and so is 1x although it starts with a digit.
  for (const char* key : {"16", "-1", "", "010", "abc", "1x", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(presets->fromLocation(in->plugin(), kPresetLocationPlugin, nullptr, key)) << (key ? key : "null");
  }
  EXPECT_FALSE(presets->fromLocation(in->plugin(), kPresetLocationFile, "/tmp/x", "3"));
  // Seven bad keys and one file location, each reported to the host once.
  EXPECT_EQ(in->presetErrors.load(), 8);
  // The refused loads must leave program 10 in place, checked on one of its values.
  EXPECT_EQ(in->value(8), effect.getParameter(8));

  // While playing as well.
  ASSERT_TRUE(in->activate(44100.0, 64));
  std::vector<float> l(64), r(64);
  in->process({l.data(), r.data()}, {l.data(), r.data()}, 64, {});
  ASSERT_TRUE(presets->fromLocation(in->plugin(), kPresetLocationPlugin, nullptr, "3"));
  effect.setProgram(3);
  // Read with no further block in between, so the switch has to show at once while active too.
  for (uint32_t i = 0; i < kNumParams; ++i) EXPECT_EQ(in->value(i), effect.getParameter(i)) << i;
  EXPECT_TRUE(in->threadFaults().empty());
}

// Installed, ~/.clap/Tonmark.clap is a link to the library in the plug-in
// folder: loaded through it, the plug-in finds its bank and its skin there.
TEST(ClapInstall, LoadedThroughALinkItFindsItsFolder) {
  namespace fs = std::filesystem;
  const fs::path clapFolder = testscratch::path("clap_home");
  // Clears what an earlier run left behind; creating the link would throw if it were still there.
  fs::remove_all(clapFolder);
  fs::create_directories(clapFolder);
  fs::create_symlink(kClapFile, clapFolder / "Tonmark.clap");
  // The messages go into the scratch folder, so that the check at the end can tell whether this
  // load wrote any.
  setenv("TONMARK_MESSAGE_LOG", (clapFolder / "messages").c_str(), 1);
  {
    // The inner scope destroys the instance and then the library, so messages written on the way
    // out are counted as well, and the folder is removed after the library is unloaded.
    claphost::Library library;
    ASSERT_TRUE(library.load((clapFolder / "Tonmark.clap").string())) << library.error();
    claphost::Instance in(library, kId);
    ASSERT_TRUE(in.ok());
    std::vector<uint8_t> state;
    ASSERT_TRUE(in.save(state));
    // The factory bank's first program name, not an empty record.
    EXPECT_STREQ(reinterpret_cast<const char*>(state.data()), "Clean");
    ASSERT_NE(in.gui(), nullptr);
    uint32_t w = 0, h = 0;
    // The size is asked for without creating the gui, so the test needs no display.
    ASSERT_TRUE(in.gui()->getSize(in.plugin(), &w, &h));
    EXPECT_GT(w, 100u);
    EXPECT_GT(h, 100u);
  }
  // No message file means the plug-in had nothing to report while it was loaded through the link.
  EXPECT_FALSE(fs::exists(clapFolder / "messages"));
  fs::remove_all(clapFolder);
}

}  // namespace
