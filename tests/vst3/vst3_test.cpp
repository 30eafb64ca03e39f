// The built VST 3 bundle, loaded through its exports as a host loads it:
// the class, buses, parameters and their texts, programs, state, and the
// sound, compared sample for sample with the VST 2 module's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "plugin/plugin_core.h"
#include "tests/support/reference_render.h"
#include "tests/vst3/vst3_host.h"

namespace {

using namespace vst3;

// Every test loads the bundle through the fixture and builds a plugin core from the VST 2 folder,
// whose names, texts, program values and state bytes are the expected answers. instance() makes a
// component with its controller from the loaded factory. Tests change it through the controller, a
// state stream or the points of a processed block, then read it back through the controller, its
// state or the rendered samples. Processing needs start() first, with the sample rate and the
// largest block. The sound test takes its expected samples from a render through the VST 2 module
// and not from the core.
const std::string kBundle = TONMARK_VST3_BUNDLE;
// Written out as a number because hosts store parameter IDs in projects and automation, so a
// changed ID must fail here. IDs 0 to 10 equal their parameter indexes; this one is listed at
// index 11, so for it index and ID differ.
constexpr ParamID kProgramParam = 1000;

// Widens byte by byte, so it is right for ASCII only: a UTF-8 character of several bytes would
// become several wrong units. Callers keep the result in a variable because getParamValueByString
// is handed a writable pointer.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class Vst3Bundle : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so tests use module and reference
    // without checking them again.
    ASSERT_TRUE(module.load(vst3host::bundleLibrary(kBundle))) << module.error();
    // The reference core reads the factory bank of the VST 2 plug-in folder.
    reference = plugin::Core::create(nullptr, nullptr, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    ASSERT_NE(reference, nullptr);
  }
  // ASSERT macros return from a void function and cannot be used here, so a failure is only
  // recorded and the instance is still returned. That is why callers assert ok() themselves before
  // using its interfaces.
  std::unique_ptr<vst3host::Instance> instance() {
    std::string error;
    auto in = std::make_unique<vst3host::Instance>(module.factory(), &error);
    EXPECT_TRUE(in->ok()) << error;
    return in;
  }
  // Instances are locals of the test bodies, so they are destroyed before this member. Keep that
  // order: they use the factory and code of the loaded module.
  vst3host::Module module;
  std::unique_ptr<plugin::Core> reference;  // the core as the effect's own answer
};

TEST_F(Vst3Bundle, OnlyTheEntryPointsHostsLookUpAreExported) {
  EXPECT_NE(module.symbol("GetPluginFactory"), nullptr);
#ifdef _WIN32
  EXPECT_NE(module.symbol("InitDll"), nullptr);
  EXPECT_NE(module.symbol("ExitDll"), nullptr);
#else
  EXPECT_NE(module.symbol("ModuleEntry"), nullptr);
  EXPECT_NE(module.symbol("ModuleExit"), nullptr);
#endif
  // These are the entry names of VST 2 plug-ins. A host scanning for either would take the bundle
  // for a VST 2 module.
  EXPECT_EQ(module.symbol("main"), nullptr);
  EXPECT_EQ(module.symbol("VSTPluginMain"), nullptr);
}

TEST_F(Vst3Bundle, TheFactoryDescribesOneAudioEffectClass) {
  IPluginFactory* factory = module.factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Velkora");
  // Masked, so the factory may set other flags too. This one tells hosts that the wide-character
  // class info is there to be read.
  EXPECT_EQ(info.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
  ASSERT_EQ(factory->countClasses(), 1);
  PClassInfo c{};
  ASSERT_EQ(factory->getClassInfo(0, &c), kResultOk);
  EXPECT_STREQ(c.category, "Audio Module Class");
  EXPECT_STREQ(c.name, "Velkora Tonmark");
  EXPECT_EQ(c.cardinality, kManyInstances);
  // Index 1 is the first one past the single class.
  EXPECT_NE(factory->getClassInfo(1, &c), kResultOk);

  void* f3 = nullptr;
  // A successful query hands out a counted reference, which the release() further down gives back.
  ASSERT_EQ(factory->queryInterface(reinterpret_cast<const int8*>(kIPluginFactory3Iid.bytes), &f3), kResultOk);
  auto* factory3 = static_cast<IPluginFactory3*>(f3);
  PClassInfo2 c2{};
  ASSERT_EQ(factory3->getClassInfo2(0, &c2), kResultOk);
  EXPECT_STREQ(c2.subCategories, "Fx|Distortion");
  EXPECT_STREQ(c2.version, "1.0.0");
  // A host may take the class ID from either info structure and create the component with it, so
  // both must agree. The ID is 16 raw bytes without a terminator, hence memcmp and not a string
  // comparison.
  EXPECT_EQ(std::memcmp(c2.cid, c.cid, 16), 0);
  PClassInfoW cw{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &cw), kResultOk);
  EXPECT_EQ(vst3host::text(cw.name), "Velkora Tonmark");
  EXPECT_EQ(vst3host::text(cw.vendor), "Velkora");
  factory3->release();

  // An unknown class or interface gives nothing.
  TUID other{};
  // Starts as a non-null value so that the check below proves the factory wrote null, and did not
  // merely leave the pointer alone.
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(other),
                                    reinterpret_cast<const char*>(kIComponentIid.bytes), &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(1);
  // Here the class exists but the interface asked for is the editor view's, which the component
  // does not answer. The refusal must again clear the pointer.
  EXPECT_EQ(factory->createInstance(reinterpret_cast<const char*>(c.cid),
                                    reinterpret_cast<const char*>(kIPlugViewIid.bytes), &obj),
            kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(Vst3Bundle, StereoInAndOutAndNothingElse) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  EXPECT_EQ(in->component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(in->component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(in->component->getBusCount(kEvent, kInput), 0);
  for (BusDirection dir : {kInput, kOutput}) {
    BusInfo bus{};
    ASSERT_EQ(in->component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags & kDefaultActive, kDefaultActive);
    // One past the only bus in this direction.
    EXPECT_NE(in->component->getBusInfo(kAudio, dir, 1, bus), kResultOk);
    SpeakerArrangement arr = 0;
    ASSERT_EQ(in->processor->getBusArrangement(dir, 0, arr), kResultOk);
    EXPECT_EQ(arr, kStereo);
  }
  EXPECT_EQ(in->processor->getLatencySamples(), 0u);
  EXPECT_EQ(in->processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_NE(in->processor->canProcessSampleSize(kSample64), kResultTrue);

  struct Case {
    const char* what;
    std::vector<SpeakerArrangement> ins, outs;
    bool accepted;
  };
  // An arrangement is a set of bits with one bit for each speaker: a single bit for mono, and 0x3F
  // with six bits set for the six channels of 5.1.
  const SpeakerArrangement mono = 1 << 19, surround51 = 0x3F;
  const Case cases[] = {
      {"stereo to stereo", {kStereo}, {kStereo}, true},
      {"mono in", {mono}, {kStereo}, false},
      {"mono out", {kStereo}, {mono}, false},
      {"5.1 out", {kStereo}, {surround51}, false},
      {"a side chain", {kStereo, kStereo}, {kStereo}, false},
      {"no input", {}, {kStereo}, false},
      {"no output", {kStereo}, {}, false},
  };
  for (const Case& c : cases) {
    std::vector<SpeakerArrangement> ins = c.ins, outs = c.outs;
    // An empty list goes in as a null pointer with count 0, so the cases without an input or
    // output also check that no pointer is read there.
    const tresult r = in->processor->setBusArrangements(ins.empty() ? nullptr : ins.data(), static_cast<int32>(ins.size()),
                                                        outs.empty() ? nullptr : outs.data(),
                                                        static_cast<int32>(outs.size()));
    // Compared as a yes or no, so any result other than kResultTrue counts as a refusal.
    EXPECT_EQ(r == kResultTrue, c.accepted) << c.what;
    SpeakerArrangement arr = 0;
    // Read back after each case, the accepted one included, because a refused request must not
    // leave half of its arrangement behind.
    in->processor->getBusArrangement(kOutput, 0, arr);
    EXPECT_EQ(arr, kStereo) << c.what << ": the buses stay stereo";
  }
}

TEST_F(Vst3Bundle, TheElevenParametersWithTheirVst2TextsAndAProgramChange) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  // The core's eleven parameters and the program parameter.
  ASSERT_EQ(in->controller->getParameterCount(), 12);
  for (int32 i = 0; i < 11; ++i) {
    ParameterInfo info{};
    ASSERT_EQ(in->controller->getParameterInfo(i, info), kResultOk);
    const plugin::ParameterInfo expected = reference->parameterInfo(i);
    EXPECT_EQ(info.id, static_cast<ParamID>(i));
    EXPECT_EQ(vst3host::text(info.title), expected.name);
    EXPECT_EQ(vst3host::text(info.units), expected.label);
    EXPECT_EQ(info.stepCount, expected.stepCount) << expected.name;
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, expected.defaultValue);
    EXPECT_NE(info.flags & ParameterInfo::kCanAutomate, 0);
    EXPECT_DOUBLE_EQ(in->controller->getParamNormalized(info.id), reference->parameter(i));
    // The values are floats, as the core takes them. Widening to the interface's double is exact,
    // so both sides format the same number; a double 0.123 would differ slightly from 0.123f.
    for (float v : {0.0f, 0.123f, 0.5f, 0.77f, 1.0f}) {
      String128 s{};
      ASSERT_EQ(in->controller->getParamStringByValue(info.id, v, s), kResultOk);
      const std::string shown = vst3host::text(s);
      EXPECT_EQ(shown, reference->parameterText(i, v)) << expected.name << " at " << v;
      // The inverse gives a value showing the same text.
      std::u16string typed = u16(shown);
      // Starts outside the normalized range of 0 to 1, so it cannot pass for an answer before the
      // call writes one.
      ParamValue back = -1.0;
      ASSERT_EQ(in->controller->getParamValueByString(info.id, typed.data(), back), kResultOk) << shown;
      // One text may stand for many values, as with a two-state parameter, so the round trip is
      // judged by the text and not by comparing back with v.
      EXPECT_EQ(reference->parameterText(i, static_cast<float>(back)), shown) << expected.name;
    }
  }
  ParameterInfo distort{};
  ASSERT_EQ(in->controller->getParameterInfo(7, distort), kResultOk);
  EXPECT_EQ(distort.stepCount, 1);
  // A step count of 1 means two states, so the plain value must snap: 0.7 becomes 1.0 and does not
  // pass through as 0.7.
  EXPECT_DOUBLE_EQ(in->controller->normalizedParamToPlain(7, 0.7), 1.0);
  EXPECT_DOUBLE_EQ(in->controller->plainParamToNormalized(7, 0.0), 0.0);

  ParameterInfo program{};
  ASSERT_EQ(in->controller->getParameterInfo(11, program), kResultOk);
  EXPECT_EQ(program.id, kProgramParam);
  // Sixteen programs make 15 steps, so program p has the normalized value p / 15. Program 9, read
  // below, is 9 / 15 = 0.6.
  EXPECT_EQ(program.stepCount, 15);
  EXPECT_NE(program.flags & ParameterInfo::kIsProgramChange, 0);
  String128 s{};
  ASSERT_EQ(in->controller->getParamStringByValue(kProgramParam, 9.0 / 15.0, s), kResultOk);
  EXPECT_EQ(vst3host::text(s), reference->programName(9));
}

TEST_F(Vst3Bundle, UnknownIdsAndBadValuesAreRefusedAndChangeNothing) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  const std::vector<uint8_t> before = in->state();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN needs its own case: it compares false with both bounds, so a test for below 0 or above 1
  // would let it through.
  for (double bad : {nan, -0.01, 1.5, inf, -inf}) {
    EXPECT_NE(in->controller->setParamNormalized(3, bad), kResultOk) << bad;
    EXPECT_NE(in->controller->setParamNormalized(kProgramParam, bad), kResultOk) << bad;
    String128 s{};
    EXPECT_NE(in->controller->getParamStringByValue(3, bad, s), kResultOk) << bad;
  }
  // 11 is the index of the program parameter but not an ID, 999 and 1001 are the neighbours of its
  // real ID, and 0xFFFFFFFF turns into -1 if it is converted to a signed int, which a check for
  // "less than 11" would accept.
  for (ParamID unknown : {11u, 12u, 999u, 1001u, 0xFFFFFFFFu}) {
    EXPECT_NE(in->controller->setParamNormalized(unknown, 0.5), kResultOk) << unknown;
    String128 s{};
    EXPECT_NE(in->controller->getParamStringByValue(unknown, 0.5, s), kResultOk) << unknown;
    std::u16string typed = u16("1.0");
    ParamValue v = 0;
    EXPECT_NE(in->controller->getParamValueByString(unknown, typed.data(), v), kResultOk) << unknown;
    EXPECT_EQ(in->controller->getParamNormalized(unknown), 0.0);
  }
  ParameterInfo info{};
  EXPECT_NE(in->controller->getParameterInfo(12, info), kResultOk);
  EXPECT_NE(in->controller->getParameterInfo(-1, info), kResultOk);
  std::u16string nonsense = u16("loud");
  ParamValue v = 0;
  EXPECT_NE(in->controller->getParamValueByString(3, nonsense.data(), v), kResultOk);

  // Bad points in a block change nothing either; an unknown ID is passed over.
  ASSERT_TRUE(in->start(44100.0, 64));
  const reftest::Stereo silence{std::vector<float>(64, 0.0f), std::vector<float>(64, 0.0f)};
  // Each point is frame, ID, value: parameter 3 gets -1 at frame 3 and NaN at frame 5, and ID 55
  // does not exist.
  in->render(silence, 64, {{3, 3, -1.0f}, {5, 3, std::numeric_limits<float>::quiet_NaN()}, {9, 55, 0.5f}});
  in->stop();
  EXPECT_EQ(in->state(), before);
}

TEST_F(Vst3Bundle, TheFactoryProgramsAsAProgramListAndAProgramChange) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  ASSERT_NE(in->units, nullptr);
  ASSERT_EQ(in->units->getUnitCount(), 1);
  UnitInfo unit{};
  ASSERT_EQ(in->units->getUnitInfo(0, unit), kResultOk);
  EXPECT_EQ(unit.id, kRootUnitId);
  EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
  ASSERT_EQ(in->units->getProgramListCount(), 1);
  ProgramListInfo list{};
  ASSERT_EQ(in->units->getProgramListInfo(0, list), kResultOk);
  EXPECT_EQ(list.programCount, 16);
  // The link a host follows to the names: the unit names its program list, and the list ID is then
  // passed to getProgramName.
  EXPECT_EQ(unit.programListId, list.id);
  for (int32 p = 0; p < 16; ++p) {
    String128 name{};
    ASSERT_EQ(in->units->getProgramName(list.id, p, name), kResultOk);
    EXPECT_EQ(vst3host::text(name), reference->programName(p));
  }
  String128 name{};
  // Programs run from 0 to 15, so 16 is the first bad index. The next line pairs a good index with
  // a list ID that does not exist.
  EXPECT_NE(in->units->getProgramName(list.id, 16, name), kResultOk);
  EXPECT_NE(in->units->getProgramName(list.id + 1, 0, name), kResultOk);

  // Choosing program 10 loads its values and tells the host to read them.
  in->handler.edits.clear();
  ASSERT_EQ(in->controller->setParamNormalized(kProgramParam, 10.0 / 15.0), kResultOk);
  const std::vector<float> values = reference->programValues(10);
  for (int32 i = 0; i < 11; ++i) EXPECT_FLOAT_EQ(in->controller->getParamNormalized(i), values[i]) << i;
  EXPECT_DOUBLE_EQ(in->controller->getParamNormalized(kProgramParam), 10.0 / 15.0);
  // One 'r' record, whose value holds the restart flags, stands for all the changed values. The
  // flag is tested with a mask, so others may be set beside it.
  ASSERT_EQ(in->handler.edits.size(), 1u);
  EXPECT_EQ(in->handler.edits[0].kind, 'r');
  EXPECT_EQ(static_cast<int32>(in->handler.edits[0].value) & kParamValuesChanged, kParamValuesChanged);
}

TEST_F(Vst3Bundle, StateIsTheCoresStateAndComesBackWhole) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  // The program comes first because choosing it loads all eleven values and would overwrite
  // parameters 2 and 7. The reference core below follows the same order.
  in->controller->setParamNormalized(kProgramParam, 6.0 / 15.0);
  in->controller->setParamNormalized(2, 0.31);
  in->controller->setParamNormalized(7, 1.0);
  reference->setProgram(6);
  reference->setParameter(2, 0.31f);
  reference->setParameter(7, 1.0f);
  const std::vector<uint8_t> saved = in->state();
  // Equal to the last byte, so the VST 3 side adds no header of its own, and 0.31 given as a
  // double must be stored as the core's 0.31f.
  EXPECT_EQ(saved, reference->saveState());

  // A second instance, read in small pieces as from a file; the controller
  // shows the same values.
  auto other = instance();
  vst3host::MemoryStream stream(saved);
  stream.setReadPiece(100);
  ASSERT_EQ(other->component->setState(&stream), kResultOk);
  // The first stream has been read to its end, so the controller gets one of its own. As in a
  // host, the component's state is set first and the controller is then given the same bytes.
  vst3host::MemoryStream again(saved);
  EXPECT_EQ(other->controller->setComponentState(&again), kResultOk);
  EXPECT_EQ(other->state(), saved);
  for (int32 i = 0; i < 11; ++i) {
    EXPECT_DOUBLE_EQ(other->controller->getParamNormalized(i), in->controller->getParamNormalized(i)) << i;
  }
  EXPECT_DOUBLE_EQ(other->controller->getParamNormalized(kProgramParam), 6.0 / 15.0);
}

TEST_F(Vst3Bundle, TruncatedForeignAndEmptyStatesAreRefusedAndChangeNothing) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  in->controller->setParamNormalized(4, 0.9);
  const std::vector<uint8_t> good = in->state();
  // Guards the cuts below: taking three bytes off the end or halving needs a state long enough for
  // it.
  ASSERT_GT(good.size(), 16u);
  std::vector<uint8_t> foreign(good.size());
  // As long as a real state but with other contents (11, 48, 85 and so on), so a check of the
  // length alone would not refuse it.
  for (size_t i = 0; i < foreign.size(); ++i) foreign[i] = static_cast<uint8_t>(i * 37 + 11);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
      {"half", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"foreign bytes", foreign},
      {"too long", [&] {
         // A complete state with five zero bytes behind it: reading must notice the surplus and
         // not stop once it has enough.
         auto b = good;
         b.insert(b.end(), 5, 0);
         return b;
       }()},
  };
  auto fresh = instance();
  const std::vector<uint8_t> freshState = fresh->state();
  // One instance goes through all the cases and is compared with its first state after each, so a
  // value let in by one of them shows at once.
  for (const auto& c : cases) {
    EXPECT_NE(fresh->setState(c.bytes), kResultOk) << c.what;
    vst3host::MemoryStream s(c.bytes);
    EXPECT_NE(fresh->controller->setComponentState(&s), kResultOk) << c.what;
    EXPECT_EQ(fresh->state(), freshState) << c.what;
  }
  EXPECT_NE(fresh->component->setState(nullptr), kResultOk);
  EXPECT_NE(fresh->component->getState(nullptr), kResultOk);
}

// The shared test signal with changes at odd offsets inside the host's
// blocks: the samples of the VST 2 module, cut at the same frames.
TEST_F(Vst3Bundle, SoundsLikeTheVst2ModuleWithChangesInsideBlocks) {
  const reftest::Stereo input = reftest::testSignal(40000, 48000.0);
  reftest::RenderSettings settings;
  settings.sampleRate = 48000.0;
  settings.blockSize = 512;
  settings.program = 7;
  settings.set = {{2, 0.35f}, {9, 0.6f}};
  // Each change is frame, parameter, value. With blocks of 512, frame 777 lies at offset 265 of
  // the second block and frame 1031 at offset 7 of the third. Frame 12001 carries two changes at
  // once, and 20000 and 20001 leave a stretch of one frame between two changes.
  settings.changes = {{777, 8, 0.2f}, {1031, 1, 0.9f}, {12001, 7, 0.0f}, {12001, 9, 0.9f},
                      {20000, 6, 0.1f}, {20001, 6, 0.8f}, {33333, 7, 1.0f}};
  std::string error;
  const reftest::Stereo expected = reftest::renderThroughVst2(input, settings, &error);
  // A failed reference render shows here as a different length, with its reason in the message.
  ASSERT_EQ(expected.frames(), input.frames()) << error;

  auto in = instance();
  ASSERT_TRUE(in->ok());
  // Program before single values, as a program change would overwrite them. Both are set before
  // processing starts, so they hold from the first frame.
  ASSERT_EQ(in->controller->setParamNormalized(kProgramParam, settings.program / 15.0), kResultOk);
  for (const auto& [index, value] : settings.set) in->controller->setParamNormalized(index, value);
  ASSERT_TRUE(in->start(settings.sampleRate, settings.blockSize));
  const reftest::Stereo actual = in->render(input, settings.blockSize, settings.changes);
  ASSERT_EQ(actual.frames(), input.frames());
  // -1 means that no sample differs. There is no tolerance: the 40000 frames, 78 full blocks and
  // 64 frames over, must match exactly.
  EXPECT_EQ(reftest::firstDifference(actual, expected), -1);
}

TEST_F(Vst3Bundle, ABlockWithoutSamplesStillCarriesItsChanges) {
  auto in = instance();
  ASSERT_TRUE(in->ok());
  ASSERT_TRUE(in->start(44100.0, 256));
  // Points at one offset apply in the order given: the program, then a
  // value over it.
  in->render(reftest::Stereo{}, 256, {{0, 1000, 3.0f / 15.0f}, {0, 5, 0.25f}});
  EXPECT_FLOAT_EQ(static_cast<float>(in->controller->getParamNormalized(5)), 0.25f);
  // The point carried 3/15 as a float, which is not the double 3.0 / 15.0. Equality here means
  // that the answer comes from the program number and not from the value sent.
  EXPECT_DOUBLE_EQ(in->controller->getParamNormalized(1000), 3.0 / 15.0);
}

// A host may leave the input bus out (or switch it off): the effect then
// plays silence, even for a block longer than the set-up's largest.
TEST_F(Vst3Bundle, NoInputBusPlaysSilence) {
  auto in = instance();
  auto other = instance();
  ASSERT_TRUE(in->ok() && other->ok());
  ASSERT_TRUE(in->start(44100.0, 64));
  ASSERT_TRUE(other->start(44100.0, 256));
  // Filled with ones so that output left unwritten cannot pass for silence.
  std::vector<float> left(200, 1.0f), right(200, 1.0f);
  float* outs[2] = {left.data(), right.data()};
  AudioBusBuffers outBus{};
  outBus.numChannels = 2;
  outBus.channelBuffers32 = outs;
  // Zero-initialised, so there are no input buses, the input pointer is null and no parameter
  // changes are passed.
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.numSamples = 200;
  data.numOutputs = 1;
  data.outputs = &outBus;
  ASSERT_EQ(in->processor->process(data), kResultOk);
  const reftest::Stereo silence{std::vector<float>(200, 0.0f), std::vector<float>(200, 0.0f)};
  // The expectation is a second instance fed with zeros, so whatever the effect makes of silent
  // input is compared, and not an assumed row of zeros. Its set-up of 256 takes the 200 frames in
  // one block, while the first instance was set up for only 64.
  const reftest::Stereo expected = other->render(silence, 200, {});
  EXPECT_EQ(left, expected.left);
  EXPECT_EQ(right, expected.right);
}

}  // namespace
