// The effect in-process, with an editor of the test's own: what the editor
// hears of parameter changes, and which overridable calls the programs and
// the bank loader go through.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/amp_effect.h"
#include "plugin/editor_factory.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/scratch.h"

namespace {

// One parameter change as the editor was told of it. The defaulted comparison lets whole lists be
// compared, with floats matched exactly.
struct Heard {
  VstInt32 index;
  float value;
  bool operator==(const Heard&) const = default;
};

// Keeps the changes in order of arrival and does not pass them on to the base class.
class ListeningEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  void setParameter(VstInt32 index, float value) override { heard.push_back({index, value}); }
  std::vector<Heard> heard;
};

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The editor factory of these tests: every effect gets a listening editor.
AEffEditor* listeningEditor(AudioEffectX* effect) { return new ListeningEditor(effect); }

// The cast holds only for effects made with the listeningEditor factory; one made with a null
// factory has no such editor.
ListeningEditor& editorOf(AmpEffect& effect) { return *static_cast<ListeningEditor*>(effect.getEditor()); }

// Records the calls that subclasses can intercept.
class TracingEffect : public AmpEffect {
 public:
  TracingEffect() : AmpEffect(quietHost, listeningEditor, {}) {}
  void setProgram(VstInt32 program) override {
    // Each override writes its entry before calling the base class, so calls made from within it
    // follow their cause in the trace: "P4 " comes before the parameter indexes that program 4
    // sets.
    trace += 'P';
    trace += std::to_string(program);
    trace += ' ';
    AmpEffect::setProgram(program);
  }
  void setParameter(VstInt32 index, float value) override {
    // Off by default, so that a test interested in programs and chunks does not get eleven indexes
    // after every "P".
    if (tracingParameters) {
      trace += std::to_string(index);
      trace += ' ';
    }
    AmpEffect::setParameter(index, value);
  }
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    trace += 'C';
    trace += std::to_string(byteSize);
    trace += isPreset ? "p " : "b ";
    return AmpEffect::setChunk(data, byteSize, isPreset);
  }
  std::string trace;
  bool tracingParameters = false;
};

const unsigned char* bytesOf(const std::vector<char>& v) { return reinterpret_cast<const unsigned char*>(v.data()); }

TEST(AmpEffectEditor, IsAttachedLastAndHearsNothingOfTheConstruction) {
  AmpEffect* effect = new AmpEffect(quietHost, listeningEditor, {});
  ASSERT_NE(effect->getEditor(), nullptr);
  EXPECT_EQ(effect->getAeffect()->flags, 57);
  EXPECT_TRUE(editorOf(*effect).heard.empty());
  AEffect* e = effect->getAeffect();
  // In the VST 2 SDK, effClose makes the effect delete itself, so there is no delete here and
  // neither pointer may be used afterwards.
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
}

TEST(AmpEffectEditor, HearsEveryChangeInRangeAndNothingElse) {
  auto* effect = new AmpEffect(quietHost, listeningEditor, {});
  // Valid indexes run from 0 to 10, so 11 and -1 lie just outside at either end. The automated
  // change must be heard once, like a plain one.
  effect->setParameter(7, 1.0f);
  effect->setParameter(11, 0.5f);
  effect->setParameter(-1, 0.5f);
  effect->setParameterAutomated(2, 0.25f);
  EXPECT_EQ(editorOf(*effect).heard, (std::vector<Heard>{{7, 1.0f}, {2, 0.25f}}));
  delete effect;
}

TEST(AmpEffectEditor, AProgramChangeIsHeardAsElevenChangesInIndexOrder) {
  auto* effect = new AmpEffect(quietHost, listeningEditor, {});
  std::vector<char> pattern = plugintest::patternBankChunk();
  effect->setChunk(pattern.data(), AmpEffect::kBankChunkSize, false);
  // Drops whatever loading the chunk made the editor hear, so that only the program change is
  // compared.
  editorOf(*effect).heard.clear();
  effect->setProgram(4);
  std::vector<Heard> expected;
  for (VstInt32 i = 0; i < 11; ++i) expected.push_back({i, plugintest::patternValue(4, i)});
  EXPECT_EQ(editorOf(*effect).heard, expected);
  delete effect;
}

TEST(AmpEffectLoader, AppliesAProgramListThroughTheOverridableCalls) {
  // Each entry gives the number of values, the first value and the step. The second record thus
  // has 12 values from 0.5 in steps of 0.01, and its value 10 is 0.5 + 10 * 0.01 = 0.6, as checked
  // below.
  const std::vector<char> bank = plugintest::programListBank({{2, 0.1f, 0.1f}, {12, 0.5f, 0.01f}});
  auto* effect = new TracingEffect;
  // A program the bank has no record for, so the trace can show that the loader returns to it.
  effect->setProgram(3);
  effect->trace.clear();
  effect->tracingParameters = true;
  effect->loadBank(bytesOf(bank), bank.size());
  // Each setProgram applies the record's eleven values first; values past
  // the eleventh are not passed on.
  const std::string eleven = "0 1 2 3 4 5 6 7 8 9 10 ";
  // Program 0 is set with its eleven stored values, then gets the two of its record; program 1
  // gets eleven of its twelve. "P3" at the end brings back the program chosen before the load.
  EXPECT_EQ(effect->trace, "P0 " + eleven + "0 1 P1 " + eleven + eleven + "P3 " + eleven);
  EXPECT_EQ(effect->getProgram(), 3);
  EXPECT_FLOAT_EQ(effect->programRecord(1).values[10], 0.6f);
  delete effect;
}

TEST(AmpEffectLoader, HandsAChunkBankToSetChunkAsTheBank) {
  const std::vector<char> bank = plugintest::chunkBank(plugintest::patternBankChunk());
  auto* effect = new TracingEffect;
  effect->trace.clear();
  effect->loadBank(bytesOf(bank), bank.size());
  // One setChunk call with 2240 bytes, marked "b" for a bank, comes before program 0 is set. No
  // parameter indexes appear because their tracing was left off.
  EXPECT_EQ(effect->trace, "C2240b P0 ");
  EXPECT_STREQ(effect->programRecord(15).name, "Program 15");
  delete effect;
}

// Two effects in one process, each made with a plug-in folder of its own,
// read each its own default bank; an effect without a folder reads none.
TEST(AmpEffectLoader, EachEffectReadsTheDefaultBankOfItsOwnFolder) {
  const std::filesystem::path root = testscratch::path("places");
  std::filesystem::remove_all(root);
  const std::filesystem::path chunkFolder = root / "chunk", listFolder = root / "list";
  std::filesystem::create_directories(chunkFolder);
  std::filesystem::create_directories(listFolder);
  const std::vector<char> chunk = plugintest::chunkBank(plugintest::patternBankChunk());
  const std::vector<char> list = plugintest::programListBank({{11, 0.5f, 0.0f}});
  // The temporary stream closes at the end of the statement, so the file is complete before an
  // effect is made that reads it.
  std::ofstream(chunkFolder / "default.fxb", std::ios::binary).write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  std::ofstream(listFolder / "default.fxb", std::ios::binary).write(list.data(), static_cast<std::streamsize>(list.size()));

  auto* fromChunk = new AmpEffect(quietHost, nullptr, platform::PluginPlaces(chunkFolder.string()));
  auto* fromList = new AmpEffect(quietHost, nullptr, platform::PluginPlaces(listFolder.string()));
  auto* none = new AmpEffect(quietHost, nullptr, platform::PluginPlaces());
  EXPECT_STREQ(fromChunk->programRecord(15).name, "Program 15");
  EXPECT_EQ(fromChunk->getParameter(0), plugintest::patternValue(0, 0));
  // The list bank has a single record, so program 15 has no name here, while the chunk names it.
  // All eleven values of that record are 0.5, which tells it apart from the 0.0 of the effect
  // without a folder.
  EXPECT_STREQ(fromList->programRecord(15).name, "");
  EXPECT_EQ(fromList->getParameter(10), 0.5f);
  EXPECT_EQ(none->getParameter(10), 0.0f);
  delete fromChunk;
  delete fromList;
  delete none;
  std::filesystem::remove_all(root);
}

}  // namespace

// Another thread choosing another program while one is being applied (here
// right after the first program's fourth value): the later choice wins and
// neither program's record takes the other's values.
class InterruptedEffect : public AmpEffect {
 public:
  InterruptedEffect() : AmpEffect(quietHost, listeningEditor, {}) {}
  void setParameter(VstInt32 index, float value) override {
    AmpEffect::setParameter(index, value);
    if (interruptAt == index) {
      // Has to be reset before setProgram, because applying program 5 comes through index 3 again
      // and would start another change without end.
      interruptAt = -1;
      setProgram(5);
    }
  }
  VstInt32 interruptAt = -1;
};

TEST(AmpEffectPrograms, AProgramChosenWhileAnotherIsAppliedWinsAndBothRecordsStayWhole) {
  auto* effect = new InterruptedEffect;
  std::vector<char> pattern = plugintest::patternBankChunk();
  effect->setChunk(pattern.data(), AmpEffect::kBankChunkSize, false);
  // Set only after the chunk is loaded, so that parameter calls made during loading cannot trigger
  // the interruption.
  effect->interruptAt = 3;
  // Values 0 to 3 of program 2 are applied, then program 5 as a whole from within the fourth call.
  // When control returns to the change to program 2, its values 4 to 10 must no longer reach the
  // parameters or the record of program 5.
  effect->setProgram(2);
  EXPECT_EQ(effect->getProgram(), 5);
  for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) {
    EXPECT_EQ(effect->getParameter(i), plugintest::patternValue(5, i)) << i;
    EXPECT_EQ(effect->programRecord(5).values[i], plugintest::patternValue(5, i)) << i;
    EXPECT_EQ(effect->programRecord(2).values[i], plugintest::patternValue(2, i)) << i;
  }
  delete effect;
}
