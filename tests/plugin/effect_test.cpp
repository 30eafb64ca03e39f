// The effect as a host sees it: what it announces, its parameters, programs
// and chunks, all through the exported main and the dispatcher.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/plugin/plugin_fixture.h"

namespace plugintest {
namespace {

using testhost::Effect;

// Loads the library itself and not through open(), because the answer has to be 0 before main
// runs. The single recorded call shows that main gives up right after the version query.
TEST_F(PluginTest, MainGivesNoEffectToAHostThatAnswersZeroToTheVersionQuery) {
  ASSERT_TRUE(library_.load(testhost::pluginFileIn(folder_.string()))) << library_.error();
  testhost::hostState().versionAnswer = 0;
  EXPECT_EQ(library_.callMain(), nullptr);
  ASSERT_EQ(testhost::hostState().calls.size(), 1u);
  EXPECT_EQ(testhost::hostState().calls[0].opcode, audioMasterVersion);
}

TEST_F(PluginTest, AnnouncesItselfToTheHost) {
  Effect& effect = open();
  AEffect* e = effect.record();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->uniqueID, 0x61376636);
  EXPECT_EQ(e->numPrograms, 16);
  EXPECT_EQ(e->numParams, 11);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
#ifdef TONMARK_HAS_AMPEDITOR
  // 57 is 56 plus 1, the flag for an editor. 56 is 32 for program chunks, 16 for processReplacing
  // and 8 for the old mono flag.
  EXPECT_EQ(e->flags, 57);
#else
  // Without the editor layer the effect runs without an editor.
  EXPECT_EQ(e->flags, 56);
#endif
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->process, nullptr);

  EXPECT_EQ(effect.text(effGetEffectName), "Velkora Tonmark");
  EXPECT_EQ(effect.text(effGetProductString), "Velkora Tonmark");
  EXPECT_EQ(effect.text(effGetVendorString), "Velkora");
  EXPECT_EQ(effect.dispatch(effGetEffectName, 0, 0, std::string(64, ' ').data()), 1);
  EXPECT_EQ(effect.dispatch(effGetVendorVersion), 1000);
  EXPECT_EQ(effect.dispatch(effGetPlugCategory), 1);
  EXPECT_EQ(effect.dispatch(effGetVstVersion), 2300);
  EXPECT_EQ(effect.dispatch(effGetTailSize), 0);
  for (const char* question : {"receiveVstEvents", "plugAsChannelInsert", "bypass", ""}) {
    // A copy, because dispatch takes a writable pointer. The answer 0 means "don't know" in VST 2,
    // and the empty question gets it as well.
    std::string q = question;
    EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, q.data()), 0) << question;
  }
}

TEST_F(PluginTest, StartsClearedWithoutADefaultBank) {
  Effect& effect = open();
  for (VstInt32 i = 0; i < 11; ++i) EXPECT_EQ(effect.getParameter(i), 0.0f) << i;
  EXPECT_EQ(effect.parameterDisplay(0), "-36.0");
  EXPECT_EQ(effect.program(), 0);
  for (VstInt32 p = 0; p < 16; ++p) EXPECT_EQ(effect.text(effGetProgramNameIndexed, p), "") << p;
  std::vector<char> bank = effect.chunk(false);
  ASSERT_EQ(bank.size(), 2240u);
  // A cleared bank is zero in all of its 2240 bytes: empty names, zero values and zero in the
  // unused slots.
  EXPECT_EQ(bank, std::vector<char>(2240, 0));
  // A missing bank file is a normal start and gives no message, unlike a file that is there but
  // cannot be used.
  EXPECT_TRUE(messages().empty());
}

TEST_F(PluginTest, ParametersShowTheirNamesLabelsAndDisplays) {
  struct Case {
    VstInt32 index;
    float value;
    const char* name;
    const char* label;
    const char* display;
  };
  // The displays follow straight lines: threshold -36 + 36v, ratio 1 + 19v, gain -18 + 36v, attack
  // 250v, release 25 + 2475v, size 2 + 13v, color 100v and the remaining knobs 10v. Release at 0.2
  // gives 25 + 495 = 520.0. Distort turns ON at 0.5 itself, so 0.49 is still OFF.
  const Case cases[] = {
      {0, 0.0f, "Comp.Thresold", "", "-36.0"},
      {0, 1.0f, "Comp.Thresold", "", "0.0"},
      {1, 0.0f, "Comp.Ratio", "", "1.0"},
      {1, 1.0f, "Comp.Ratio", "", "20.0"},
      {2, 0.5f, "Comp.Gain", "", "0.0"},
      {2, 1.0f, "Comp.Gain", "", "18.0"},
      {3, 0.2f, "Comp.Atk", "", "50.0"},
      {4, 0.2f, "Comp.Rel", "", "520.0"},
      {4, 0.0f, "Comp.Rel", "", "25.0"},
      {5, 0.37f, "Presence", "", "3.7"},
      {6, 1.0f, "Tone", "", "10.0"},
      {7, 0.5f, "Distort", "", "ON"},
      {7, 0.49f, "Distort", "", "OFF"},
      {7, 1.0f, "Distort", "", "ON"},
      {8, 0.25f, "Boost", "", "2.5"},
      {9, 0.0f, "Size", "\"", "2.00"},
      {9, 1.0f, "Size", "\"", "15.00"},
      {10, 0.2f, "Color", "%", "20.00"},
      {10, 1.0f, "Color", "%", "100.00"},
      // The scaling is done in double precision: in float these would show
      // 7.7, 0.2, 39.8, 0.2 and 2.07.
      {1, 0.35f, "Comp.Ratio", "", "7.6"},
      {3, 0.001f, "Comp.Atk", "", "0.3"},
      {4, 0.006f, "Comp.Rel", "", "39.9"},
      {5, 0.025f, "Presence", "", "0.3"},
      {9, 0.005f, "Size", "\"", "2.06"},
      // Exact halves round to even as printf does, on every platform; a
      // small negative result keeps its sign.
      {8, 0.125f, "Boost", "", "1.2"},
      {5, 0.625f, "Presence", "", "6.2"},
      {6, 0.875f, "Tone", "", "8.8"},
      {0, 0.999f, "Comp.Thresold", "", "-0.0"},
  };
  Effect& effect = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.value));
    effect.setParameter(c.index, c.value);
    // The value comes back exactly as it was set; the rounding belongs to the display alone.
    EXPECT_EQ(effect.getParameter(c.index), c.value);
    EXPECT_EQ(effect.text(effGetParamName, c.index), c.name);
    EXPECT_EQ(effect.text(effGetParamLabel, c.index), c.label);
    EXPECT_EQ(effect.parameterDisplay(c.index), c.display);
  }
}

TEST_F(PluginTest, EachDisplayFollowsItsOwnParameter) {
  Effect& effect = open();
  effect.setParameter(5, 0.2f);  // Presence
  effect.setParameter(6, 0.8f);  // Tone
  effect.setParameter(9, 0.5f);  // Size
  effect.setParameter(10, 0.3f);  // Color
  // The four values are all set before the first display is read, so a display that used its
  // neighbour's value would show the wrong number. The table test above sets one parameter at a
  // time and would not tell.
  EXPECT_EQ(effect.parameterDisplay(5), "2.0");
  EXPECT_EQ(effect.parameterDisplay(6), "8.0");
  EXPECT_EQ(effect.parameterDisplay(9), "8.50");
  EXPECT_EQ(effect.parameterDisplay(10), "30.00");
}

TEST_F(PluginTest, IndicesOutsideTheElevenChangeAndShowNothing) {
  Effect& effect = open();
  effect.setParameter(3, 0.4f);
  std::vector<char> before = effect.chunk(false);
  // 11 is the first index past the parameters, and 27 the first past the slots of a record: slot
  // 27 would fall at byte 32 + 27 * 4 = 140, on the next program's name.
  for (VstInt32 index : {11, -1, 27, 1000}) {
    SCOPED_TRACE(index);
    effect.setParameter(index, 0.9f);
    EXPECT_EQ(effect.getParameter(index), 0.0f);
    // Name and display leave the host's buffer as it was, while the label is written as an empty
    // string, the same as for a valid parameter without a unit.
    EXPECT_EQ(effect.text(effGetParamName, index), Effect::kUntouched);
    EXPECT_EQ(effect.text(effGetParamDisplay, index), Effect::kUntouched);
    EXPECT_EQ(effect.text(effGetParamLabel, index), "");
  }
  EXPECT_EQ(effect.text(effGetParamLabel, 3), "");
  // Comparing the whole bank catches a stray write into an unused slot or a neighbouring record,
  // which reading the parameters back would miss.
  EXPECT_EQ(effect.chunk(false), before);
  EXPECT_EQ(effect.getParameter(3), 0.4f);
}

TEST_F(PluginTest, ValuesAreUsedUnclampedAndTheirDisplaysStayInTheirBuffer) {
  Effect& effect = open();
  effect.setParameter(4, 1e30f);
  EXPECT_EQ(effect.getParameter(4), 1e30f);
  std::string display = effect.parameterDisplay(4);
  // Written out, this value would need 34 digits before the point, so the display has to be cut to
  // fit. Just the leading digits are checked, since the later ones depend on how float rounds
  // 1e30.
  EXPECT_LT(display.size(), 24u);
  EXPECT_EQ(display.compare(0, 5, "24750"), 0) << display;
  effect.setParameter(0, -1.0f);
  // The line is followed below its range: -36 + 36 * -1 = -72.
  EXPECT_EQ(effect.parameterDisplay(0), "-72.0");
}

TEST_F(PluginTest, AValueLandsInTheCurrentProgram) {
  Effect& effect = open();
  effect.setProgram(3);
  effect.setParameter(6, 0.7f);
  effect.setProgram(0);
  // Program 0 never received the 0.7, so a zero here shows that switching loads the values of the
  // new program. Going back to 3 shows that the old ones were kept.
  EXPECT_EQ(effect.getParameter(6), 0.0f);
  effect.setProgram(3);
  EXPECT_EQ(effect.program(), 3);
  EXPECT_EQ(effect.getParameter(6), 0.7f);
}

TEST_F(PluginTest, ProgramNumbersOutsideTheSixteenAreIgnored) {
  Effect& effect = open();
  effect.setProgram(4);
  for (VstIntPtr program : {16, -1, 1000}) {
    // Sent through the dispatcher to check that a bad number leaves the current program alone and
    // does not fall back to the first.
    effect.dispatch(effSetProgram, 0, program);
    EXPECT_EQ(effect.program(), 4) << program;
  }
}

// Names are stored with up to 31 characters (the chunks carry them whole);
// a host is given at most the 24 bytes it promises, terminator included.
TEST_F(PluginTest, ProgramNamesAreKeptPerProgramAndCutTo31Characters) {
  Effect& effect = open();
  effect.setProgram(2);
  std::string name = "Crunch";
  effect.dispatch(effSetProgramName, 0, 0, name.data());
  std::string tooLong = "A name that is much longer than thirty-one characters";
  effect.setProgram(7);
  effect.dispatch(effSetProgramName, 0, 0, tooLong.data());
  EXPECT_EQ(effect.programName(), tooLong.substr(0, 23));
  const std::vector<char> bank = effect.chunk(false);
  // The chunk shows the stored name: 31 characters and a terminator fill the 32-byte field, so
  // building a string from the pointer stops inside it. The 23 characters above are just what the
  // host is given.
  EXPECT_EQ(std::string(bank.data() + 140 * 7), tooLong.substr(0, 31));

  effect.setProgram(0);
  EXPECT_EQ(effect.programName(), "");
  // The category is ignored; the current program does not matter.
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, 2, 0), "Crunch");
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, 2, 5), "Crunch");
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, 7, -1), tooLong.substr(0, 23));
  // Nothing is written beyond the host's 24 bytes.
  for (VstInt32 opcode : {effGetProgramName, effGetProgramNameIndexed}) {
    // effGetProgramName reads the current program and the indexed opcode reads index 7, so making
    // 7 current lets both be checked against the same long name.
    effect.setProgram(7);
    std::string host(64, 'x');
    effect.dispatch(opcode, 7, 0, host.data());
    EXPECT_EQ(host.substr(0, 24), tooLong.substr(0, 23) + '\0') << opcode;
    // The buffer is 64 bytes long, and the 40 after the host's 24 must keep their filler.
    EXPECT_EQ(host.substr(24), std::string(40, 'x')) << opcode;
  }
  effect.setProgram(0);
  std::string buffer(64, 'x');
  // 15 is the last valid index and succeeds though its name is empty. 16 returns 0 and leaves the
  // buffer alone, so the return value tells an empty name from a missing program.
  EXPECT_EQ(effect.dispatch(effGetProgramNameIndexed, 15, 0, buffer.data()), 1);
  EXPECT_EQ(effect.dispatch(effGetProgramNameIndexed, 16, 0, buffer.data()), 0);
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, 16), Effect::kUntouched);
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, -1), Effect::kUntouched);
}

TEST_F(PluginTest, ChunksAreTheProgramRecords) {
  Effect& effect = open();
  // Program 1 and not 0, so that its record has an offset of its own in the bank: 140 to 279.
  effect.setProgram(1);
  std::string name = "Lead";
  effect.dispatch(effSetProgramName, 0, 0, name.data());
  effect.setParameter(0, 0.5f);
  effect.setParameter(10, 0.25f);

  std::vector<char> program = effect.chunk(true);
  ASSERT_EQ(program.size(), 140u);
  EXPECT_STREQ(program.data(), "Lead");
  float slots[27];
  // The values follow the 32-byte name. They are copied out because a char buffer should not be
  // read through a float pointer.
  std::memcpy(slots, program.data() + 32, sizeof slots);
  EXPECT_EQ(slots[0], 0.5f);
  EXPECT_EQ(slots[10], 0.25f);

  std::vector<char> bank = effect.chunk(false);
  ASSERT_EQ(bank.size(), 2240u);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), bank.begin() + 140));
}

TEST_F(PluginTest, ABankChunkMovesEveryNameAndSlotToAFreshEffect) {
  std::vector<char> pattern = patternBankChunk();
  Effect& first = open();
  EXPECT_EQ(first.setChunk(pattern, false), 1);
  std::vector<char> taken = first.chunk(false);
  EXPECT_EQ(taken, pattern);

  // A second effect from the same loaded library. It must receive the names and slots from the
  // chunk alone, so its bank must not be shared with the first.
  testhost::Effect second(library_.callMain());
  ASSERT_TRUE(second);
  EXPECT_EQ(second.setChunk(taken, false), 1);
  EXPECT_EQ(second.chunk(false), pattern);
  EXPECT_EQ(second.text(effGetProgramNameIndexed, 9), "Program 9");
  // The current program is applied.
  for (VstInt32 i = 0; i < 11; ++i) EXPECT_EQ(second.getParameter(i), patternValue(0, i)) << i;
}

TEST_F(PluginTest, AProgramChunkReplacesTheCurrentProgramOnlyAndIsApplied) {
  Effect& effect = open();
  std::vector<char> pattern = patternBankChunk();
  effect.setChunk(pattern, false);
  effect.setProgram(5);
  // Record 12 of the pattern, bytes 1680 to 1819. It is loaded while program 5 is current, so
  // source and target differ and a mix-up between them shows.
  std::vector<char> program(pattern.begin() + 140 * 12, pattern.begin() + 140 * 13);
  EXPECT_EQ(effect.setChunk(program, true), 1);

  std::vector<char> bank = effect.chunk(false);
  for (int p = 0; p < 16; ++p) {
    // Record 5 must now equal the loaded one, name included, and the other fifteen must keep their
    // bytes.
    const char* expected = (p == 5 ? program.data() : pattern.data() + 140 * p);
    EXPECT_EQ(std::memcmp(bank.data() + 140 * p, expected, 140), 0) << "program " << p;
  }
  EXPECT_EQ(effect.programName(), "Program 12");
  for (VstInt32 i = 0; i < 11; ++i) EXPECT_EQ(effect.getParameter(i), patternValue(12, i)) << i;
}

TEST_F(PluginTest, ChunksOfTheWrongSizeCopyNothing) {
  struct Case {
    size_t size;
    bool isPreset;
  };
  // Sizes one byte off on both sides, none at all, and the right size for the other form: 140
  // bytes as a bank and 2240 as a program.
  const Case cases[] = {{2239, false}, {2241, false}, {140, false}, {139, true}, {141, true},
                        {2240, true},  {0, false},    {0, true}};
  Effect& effect = open();
  effect.setProgram(2);
  effect.setParameter(1, 0.75f);
  std::vector<char> before = effect.chunk(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + (c.isPreset ? " as a program" : " as the bank"));
    // The call returns 1 even though nothing is copied, so a host cannot learn of the refusal from
    // it. The filler 0x55 would show in the bank if a single byte got through.
    EXPECT_EQ(effect.setChunk(std::vector<char>(c.size, 0x55), c.isPreset), 1);
    EXPECT_EQ(effect.chunk(false), before);
    EXPECT_EQ(effect.getParameter(1), 0.75f);
    EXPECT_EQ(effect.program(), 2);
  }
  // A null pointer with a size that fits copies nothing either.
  EXPECT_EQ(effect.dispatch(effSetChunk, 0, 2240, nullptr), 1);
  EXPECT_EQ(effect.dispatch(effSetChunk, 1, 140, nullptr), 1);
  EXPECT_EQ(effect.chunk(false), before);
}

TEST_F(PluginTest, NamesWithoutTerminatorFromAChunkAreReadSafely) {
  Effect& effect = open();
  std::vector<char> bank(2240, 0);
  std::memset(bank.data(), 'N', 32);  // program 0's name fills its whole field
  effect.setChunk(bank, false);
  // With no terminator in the field, a plain string copy would run on into the values. The host
  // still gets 23 characters and a terminator.
  EXPECT_EQ(effect.programName(), std::string(23, 'N'));
  EXPECT_EQ(effect.text(effGetProgramNameIndexed, 0), std::string(23, 'N'));
  EXPECT_EQ(effect.chunk(false), bank);  // the record keeps its bytes
}

TEST_F(PluginTest, BlocksWriteOrAddTheSameSignalToBothOutputs) {
  // Two fresh effects see the same input; one replaces, one adds.
  Effect& replacing = open();
  testhost::Effect adding(library_.callMain());
  ASSERT_TRUE(adding);
  constexpr int kFrames = 256;
  std::vector<float> in0(kFrames), in1(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    in0[i] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    in1[i] = 0.25f * std::sin(0.11f * static_cast<float>(i));
  }
  // The outputs start with known values: 9 must vanish when the block is replaced, while 0.25 and
  // -0.5 must remain underneath when it is added. They differ so that swapped outputs show.
  std::vector<float> r0(kFrames, 9.0f), r1(kFrames, 9.0f), a0(kFrames, 0.25f), a1(kFrames, -0.5f);
  float* inputs[2] = {in0.data(), in1.data()};
  float* replaced[2] = {r0.data(), r1.data()};
  float* added[2] = {a0.data(), a1.data()};
  // Both effects start with the same rate and block size. They have to be separate and fresh,
  // because running one effect twice would carry its state from the first block into the second.
  for (Effect* e : {&replacing, &adding}) e->start(44100.0f, kFrames);
  replacing.record()->processReplacing(replacing.record(), inputs, replaced, kFrames);
  adding.record()->process(adding.record(), inputs, added, kFrames);
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_TRUE(std::isfinite(r0[i])) << i;
    // The two inputs differ in level and frequency, yet the outputs must be equal. That is why r0
    // serves as the expected signal for both added outputs.
    EXPECT_EQ(r0[i], r1[i]) << i;
    EXPECT_EQ(a0[i], 0.25f + r0[i]) << i;
    EXPECT_EQ(a1[i], -0.5f + r0[i]) << i;
  }
}

}  // namespace
}  // namespace plugintest
