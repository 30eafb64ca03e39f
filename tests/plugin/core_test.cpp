// The format-neutral core: it drives the same effect as the VST 2 module, so
// its samples and state bytes are the effect's own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "plugin/amp_effect.h"
#include "plugin/plugin_core.h"
#include "tests/support/reference_render.h"

namespace {

// Answers the version query with 2400 and any other opcode with 0. The value must not be zero:
// main gives no effect to a host that answers zero there.
VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

std::vector<float> testSignal(int frames) {
  std::vector<float> x(frames);
  for (int i = 0; i < frames; ++i) x[i] = 0.4f * std::sin(0.031f * i) * std::exp(-0.0002f * (i % 7000));
  return x;
}

class Recorder : public plugin::CoreListener {
 public:
  void parameterEdited(int32_t index, float value) override { edits.push_back({index, value}); }
  void gestureBegan(int32_t index) override { gestures.push_back(index); }
  // An end is stored as -1 - index, so begins and ends share one vector and keep their order.
  // Index 0 stays distinct too: it begins as 0 and ends as -1.
  void gestureEnded(int32_t index) override { gestures.push_back(-1 - index); }
  void parametersChanged() override { ++changes; }
  struct Edit {
    int32_t index;
    float value;
  };
  std::vector<Edit> edits;
  std::vector<int32_t> gestures;
  int changes = 0;
};

// Both sides get the same calls in the same order, and the same two objects serve both rounds, so
// the second round also covers what stopping and restarting leaves behind.
TEST(Core, ProcessesTheSamplesOfTheEffectDrivenAsAVst2HostDoes) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  ASSERT_NE(core, nullptr);
  auto* direct = new AmpEffect(quietHost, nullptr, {});
  for (int program : {0, 10}) {
    core->setSampleRate(48000.0);
    core->setBlockSize(256);
    core->setProgram(program);
    // A value lands in the current program, so this has to follow setProgram. The other way round,
    // 0.3 would go into the program being left.
    core->setParameter(9, 0.3f);
    core->activate();
    direct->setSampleRate(48000.0f);
    direct->setBlockSize(256);
    direct->setProgram(program);
    direct->setParameter(9, 0.3f);
    direct->resume();
    const std::vector<float> in = testSignal(4000);
    std::vector<float> a(in.size()), b(in.size()), c(in.size()), d(in.size());
    // Blocks of 333 frames are longer than the announced 256. The 4000 frames make twelve full
    // blocks and a last one of 4, which the std::min gives.
    for (size_t at = 0; at < in.size(); at += 333) {
      const int n = static_cast<int>(std::min<size_t>(333, in.size() - at));
      const float* ins[2] = {&in[at], &in[at]};
      float* outsCore[2] = {&a[at], &b[at]};
      core->process(ins, outsCore, n);
      float* insDirect[2] = {const_cast<float*>(&in[at]), const_cast<float*>(&in[at])};
      float* outsDirect[2] = {&c[at], &d[at]};
      direct->processReplacing(insDirect, outsDirect, n);
    }
    // Comparing bytes is stricter than comparing floats: a difference in the last bit fails, and
    // so does 0.0 against -0.0.
    EXPECT_EQ(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0) << "program " << program;
    EXPECT_EQ(std::memcmp(b.data(), d.data(), b.size() * sizeof(float)), 0) << "program " << program;
    core->deactivate();
    direct->suspend();
  }
  delete direct;
}

TEST(Core, ZeroFramesAndInPlaceBlocks) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  core->activate();
  std::vector<float> left = testSignal(512), right = left;
  float* io[2] = {left.data(), right.data()};
  core->process(io, io, 0);
  EXPECT_EQ(left, right);
  // The same pointers serve as input and output, so the core has to read a sample before it writes
  // over it.
  core->process(io, io, 512);
  for (float v : left) ASSERT_TRUE(std::isfinite(v));
}

TEST(Core, StateIsTheBankChunkAndTheCurrentProgram) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  core->setProgram(6);
  core->setParameter(2, 0.125f);
  const std::vector<uint8_t> state = core->saveState();
  // The state is the 2240-byte bank followed by the trailer. The bank alone does not say which
  // program is current; the trailer adds that.
  ASSERT_EQ(state.size(), static_cast<size_t>(AmpEffect::kBankChunkSize) + plugin::kStateTrailerSize);
  const std::vector<uint8_t> bank = core->bankChunk();
  EXPECT_TRUE(std::equal(bank.begin(), bank.end(), state.begin()));

  auto other = plugin::Core::create(nullptr, nullptr, {});
  ASSERT_TRUE(other->loadState(state.data(), state.size()));
  EXPECT_EQ(other->currentProgram(), 6);
  // Parameter 2 was set in program 6, so this holds only if the loaded state also made program 6
  // current and applied its values.
  EXPECT_EQ(other->parameter(2), 0.125f);
  EXPECT_EQ(other->saveState(), state);
}

TEST(Core, RefusesStatesOfAnyOtherFormAndChangesNothing) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  core->setProgram(3);
  const std::vector<uint8_t> before = core->saveState();
  // 16 records of 140 bytes give 2240, and the trailer adds 8. The fixed offsets below rely on
  // this size, so the test stops here if it differs.
  ASSERT_EQ(before.size(), 2248u);
  std::vector<uint8_t> bad = before;
  bad.at(2240) = 'X';  // trailer magic
  std::vector<uint8_t> badProgram = before;
  // The program number starts four bytes into the trailer. 16 is the first number past the valid 0
  // to 15, so the size and the magic are right and the number alone is wrong.
  badProgram.at(2244) = 16;
  const std::vector<std::vector<uint8_t>> cases = {
      {}, {1, 2, 3}, std::vector<uint8_t>(before.begin(), before.end() - 1), bad, badProgram,
      std::vector<uint8_t>(before.size() + 1, 0)};
  for (const auto& state : cases) {
    EXPECT_FALSE(core->loadState(state.data(), state.size())) << state.size();
    // Comparing the whole state after each refusal shows that nothing was copied before the check
    // failed, neither a record nor the current program.
    EXPECT_EQ(core->saveState(), before);
  }
  // The size fits here, so a check of the size alone would go on to read through the null pointer.
  EXPECT_FALSE(core->loadState(nullptr, before.size()));
}

TEST(Core, ABareBankChunkKeepsTheProgram) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  core->setProgram(5);
  std::vector<uint8_t> bank = core->bankChunk();
  // Record 5 starts at 5 * 140 = 700, its values follow the 32-byte name, and parameter 4 is 16
  // bytes further, at 748. Four zero bytes are the float 0.
  std::memcpy(bank.data() + 5 * 140 + 32 + 4 * 4, "\0\0\0\0", 4);  // program 5, Comp.Atk = 0
  ASSERT_TRUE(core->loadState(bank.data(), bank.size()));
  EXPECT_EQ(core->currentProgram(), 5);
  EXPECT_EQ(core->parameter(4), 0.0f);
}

TEST(Core, ParameterInfoNamesSymbolsAndSteps) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  const plugin::ParameterInfo threshold = core->parameterInfo(0);
  EXPECT_STREQ(threshold.name, "Comp.Thresold");
  EXPECT_STREQ(threshold.symbol, "comp_threshold");
  // A step count of 1 means two positions, for the on/off parameter; 0 marks a continuous one.
  EXPECT_EQ(core->parameterInfo(7).stepCount, 1);
  EXPECT_EQ(core->parameterInfo(8).stepCount, 0);
  EXPECT_STREQ(core->parameterInfo(9).label, "\"");
  // Index 11 is the first past the eleven parameters. It yields an empty string and not a null
  // pointer, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(core->parameterInfo(11).name, "");
}

struct TextCase {
  int32_t index;
  float value;
  const char* text;
};

TEST(Core, DisplayTextsAndTheirInverse) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  const TextCase cases[] = {{0, 0.7f, "-10.8"}, {7, 1.0f, "ON"},   {7, 0.0f, "OFF"},
                            {9, 0.5f, "8.50"},  {10, 0.25f, "25.00"}, {3, 0.2f, "50.0"}};
  for (const TextCase& c : cases) {
    EXPECT_EQ(core->parameterText(c.index, c.value), c.text);
    // Starts outside the range of 0 to 1, so a conversion that reports success without storing a
    // value shows up in the text comparison.
    float back = -1;
    ASSERT_TRUE(core->parameterFromText(c.index, c.text, back)) << c.text;
    // The texts are compared, not the values, because a text stands for a range of values: 0.5 and
    // 1.0 both show as ON for parameter 7.
    EXPECT_EQ(core->parameterText(c.index, back), c.text);
  }
  float v = 0;
  // A unit after the number is accepted, as is a switch word in lower case. Text without a number
  // is refused, and so is "nan", although the C library's parsers would read it.
  EXPECT_TRUE(core->parameterFromText(9, "12\"", v));
  EXPECT_TRUE(core->parameterFromText(0, "-10.8 dB", v));
  EXPECT_TRUE(core->parameterFromText(7, "on", v));
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(core->parameterFromText(7, "maybe", v));
  EXPECT_FALSE(core->parameterFromText(0, "loud", v));
  EXPECT_FALSE(core->parameterFromText(0, "nan", v));
  EXPECT_FALSE(core->parameterFromText(12, "1", v));
  // -99 is far below the lowest threshold of -36. A number out of range succeeds and gives the
  // nearest end, unlike text that cannot be read.
  EXPECT_TRUE(core->parameterFromText(0, "-99", v));
  EXPECT_EQ(v, 0.0f);  // held to the range
  EXPECT_EQ(core->parameterText(12, 0.5f), "");
}

TEST(Core, TheEditorsCallsToTheHostReachTheListener) {
  Recorder recorder;
  auto core = plugin::Core::create(&recorder, nullptr, {});
  AmpEffect& effect = core->effect();
  effect.beginEdit(3);
  // Sets the parameter and tells the host in one call. The listener must hear it once, and the
  // core must already return the new value.
  effect.setParameterAutomated(3, 0.75f);
  effect.endEdit(3);
  effect.updateDisplay();
  ASSERT_EQ(recorder.edits.size(), 1u);
  EXPECT_EQ(recorder.edits[0].index, 3);
  EXPECT_EQ(recorder.edits[0].value, 0.75f);
  EXPECT_EQ(core->parameter(3), 0.75f);
  // Begin stored 3 and end stored -1 - 3 = -4, so this checks the index and the order of the
  // gesture together.
  EXPECT_EQ(recorder.gestures, (std::vector<int32_t>{3, -4}));
  EXPECT_EQ(recorder.changes, 1);
}

TEST(Core, ProgramsAndTheirNames) {
  auto core = plugin::Core::create(nullptr, nullptr, {});
  core->setProgram(10);
  // 32 characters, one more than a name may have: the 32-byte field keeps its last byte for the
  // terminator, so the final '+' is cut. The array is writable because setProgramName takes a
  // char*.
  char name[] = "A name of exactly thirty-one ch+";
  core->effect().setProgramName(name);
  EXPECT_EQ(core->programName(10), "A name of exactly thirty-one ch");
  EXPECT_EQ(core->programName(16), "");
  EXPECT_EQ(core->currentProgram(), 10);
  EXPECT_EQ(core->programValues(10).size(), 11u);
  EXPECT_EQ(core->parameter(7), core->programValues(10)[7]);
  core->setProgram(-1);
  core->setProgram(16);
  EXPECT_EQ(core->currentProgram(), 10);
}

}  // namespace

namespace {

class SizedEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  // Hands out a pointer to the editor's own member, so the caller must not free it or use it after
  // the editor is gone.
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }
  // ERect is ordered top, left, bottom, right, so this is 120 high and 300 wide.
  ERect rect_{0, 0, 120, 300};
};

AEffEditor* makeSizedEditor(AudioEffectX* effect) { return new SizedEditor(effect); }

TEST(Core, TheEditorComesFromTheFactoryTheModuleHandsIn) {
  auto without = plugin::Core::create(nullptr, nullptr, {});
  EXPECT_FALSE(without->hasEditor());
  int32_t w = 0, h = 0;
  EXPECT_FALSE(without->editorSize(w, h));
  // Any non-null value does as the parent window, since SizedEditor makes no window in it. With
  // null, opening fails even when there is an editor.
  EXPECT_FALSE(without->openEditor(reinterpret_cast<void*>(1)));

  auto with = plugin::Core::create(nullptr, makeSizedEditor, {});
  ASSERT_TRUE(with->hasEditor());
  ASSERT_TRUE(with->editorSize(w, h));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 120);
  EXPECT_FALSE(with->openEditor(nullptr));
  EXPECT_TRUE(with->openEditor(reinterpret_cast<void*>(1)));
  EXPECT_TRUE(with->editorOpen());
  with->idleEditor();
  with->closeEditor();
  EXPECT_FALSE(with->editorOpen());
}

// A factory with a pointer of the caller's: two cores made at once each get
// their own editor settings, with no state of the process between them.
struct EditorSize {
  // 16 bits wide like the fields of ERect, so the braces in the factory below need no narrowing
  // conversion.
  int16_t width;
  int16_t height;
  AudioEffectX* madeFor = nullptr;
};

AEffEditor* makeEditorOfSize(AudioEffectX* effect, void* user) {
  auto* size = static_cast<EditorSize*>(user);
  size->madeFor = effect;
  auto* editor = new SizedEditor(effect);
  // Bottom and right come last in ERect, so the height goes before the width: 200 by 100 becomes
  // {0, 0, 100, 200}.
  editor->rect_ = {0, 0, size->height, size->width};
  return editor;
}

// Both cores exist before either size is read. If the settings were shared, the second create
// would have replaced the first and core a would report 640 by 480.
TEST(Core, AFactoryWithAUserPointerMakesEachCoresOwnEditor) {
  EditorSize small{200, 100};
  EditorSize large{640, 480};
  auto a = plugin::Core::create(nullptr, EditorFactory(makeEditorOfSize, &small), {});
  auto b = plugin::Core::create(nullptr, EditorFactory(makeEditorOfSize, &large), {});
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(small.madeFor, &a->effect());
  EXPECT_EQ(large.madeFor, &b->effect());
  int32_t w = 0, h = 0;
  ASSERT_TRUE(a->editorSize(w, h));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 100);
  ASSERT_TRUE(b->editorSize(w, h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);

  EXPECT_FALSE(EditorFactory());
  EXPECT_FALSE(EditorFactory(nullptr));
  // The cast selects the constructor for a function with a user pointer. With no function to call,
  // make returns null, whatever the user pointer is.
  EXPECT_EQ(EditorFactory(static_cast<EditorFactory::UserFunction>(nullptr), &small).make(&a->effect()), nullptr);
}

}  // namespace

namespace {

TEST(Core, SoundsLikeTheBuiltVst2ModuleWithChangesMidStream) {
  const reftest::Stereo input = reftest::testSignal(30000, 48000.0);
  reftest::RenderSettings settings;
  settings.sampleRate = 48000.0;
  settings.blockSize = 300;
  const float values[11] = {0.6f, 0.3f, 0.55f, 0.1f, 0.2f, 0.5f, 0.6f, 1.0f, 0.7f, 0.45f, 0.3f};
  for (int32_t i = 0; i < 11; ++i) settings.set.push_back({i, values[i]});
  // Sorted by frame, because the loop below walks them with a single index. Two changes share
  // frame 12001, and all four frames fall inside a block of 300.
  settings.changes = {{777, 8, 0.2f}, {12001, 7, 0.0f}, {12001, 9, 0.9f}, {20000, 6, 0.1f}};
  std::string error;
  const reftest::Stereo expected = reftest::renderThroughVst2(input, settings, &error);
  ASSERT_EQ(expected.frames(), input.frames()) << error;

  auto core = plugin::Core::create(nullptr, nullptr, {});
  for (int32_t i = 0; i < 11; ++i) core->setParameter(i, values[i]);
  core->setSampleRate(48000.0);
  core->setBlockSize(300);
  core->activate();
  reftest::Stereo actual;
  actual.left.resize(input.frames());
  actual.right.resize(input.frames());
  size_t next = 0;
  for (size_t at = 0; at < input.frames();) {
    // Takes every change due by now before the block is processed; at frame 12001 that is two of
    // them.
    while (next < settings.changes.size() && settings.changes[next].frame <= at) {
      core->setParameter(settings.changes[next].index, settings.changes[next].value);
      ++next;
    }
    size_t end = std::min(input.frames(), at + 300);
    // Ends the block at the next change, so the change takes effect on its exact frame: the block
    // from 600 stops at 777, and the next runs from 777 to 1077. Changes due by now are already
    // taken, so end is greater than at and the loop advances.
    if (next < settings.changes.size()) end = std::min(end, settings.changes[next].frame);
    const float* ins[2] = {input.left.data() + at, input.right.data() + at};
    float* outs[2] = {actual.left.data() + at, actual.right.data() + at};
    core->process(ins, outs, static_cast<int32_t>(end - at));
    at = end;
  }
  EXPECT_EQ(reftest::firstDifference(actual, expected), -1);
}

}  // namespace
