/*
 * Tests the base classes AudioEffectX and AEffEditor from the host's side of the interface. Most
 * tests send an opcode through the dispatcher pointer in the AEffect record and look at the log in
 * which RecordingEffect notes the virtuals it reached. Calls in the other direction, from effect
 * to host, land in g_hostCalls by way of recordingHost. That list is global and shared by the
 * tests, so a test that reads it has to clear it first. CountingEditor counts its live instances,
 * which makes the ownership of editors visible.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vst/audio_effect_x.h"

namespace {

// Everything the effect says to the host, in order.
struct HostCall {
  // Holds -1 for an entry that RecordingEffect::setParameter added itself, so it can be told from
  // a real call to the host.
  VstInt32 opcode;
  VstInt32 index;
  float opt;
};
// The callback is a plain function without an object to write to, so the list has to be global.
std::vector<HostCall> g_hostCalls;

VstIntPtr VSTCALLBACK recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  g_hostCalls.push_back({opcode, index, opt});
  // The version query gets a recognisable number, which getMasterVersion() must hand back; any
  // other opcode is answered with 1.
  return opcode == audioMasterVersion ? 2400 : 1;
}

// An effect that writes down which virtual each opcode reached.
class RecordingEffect : public AudioEffectX {
 public:
  RecordingEffect(bool* deleted = nullptr) : AudioEffectX(recordingHost, 4, 3), deleted_(deleted) {}
  ~RecordingEffect() override {
    // Lets a test see that the effect was destroyed from within the dispatcher; the flag must
    // outlive the effect.
    if (deleted_ != nullptr) *deleted_ = true;
  }

  std::string log;

  void setProgram(VstInt32 program) override {
    log += "setProgram " + std::to_string(program) + ";";
    // The base class keeps the current program, so without this call effGetProgram would not
    // answer with the new number. setParameter below forwards nothing and therefore stores no
    // value.
    AudioEffectX::setProgram(program);
  }
  void setParameter(VstInt32 index, float value) override {
    log += "setParameter " + std::to_string(index) + " " + std::to_string(value) + ";";
    g_hostCalls.push_back({-1, index, value});  // marks the order against the host's calls
  }
  void resume() override { log += "resume;"; }
  void suspend() override { log += "suspend;"; }
  void setSampleRate(float rate) override {
    log += "setSampleRate " + std::to_string(static_cast<int>(rate)) + ";";
    AudioEffectX::setSampleRate(rate);
  }
  VstInt32 getChunk(void** data, bool isPreset) override {
    log += std::string("getChunk ") + (isPreset ? "program" : "bank") + ";";
    *data = chunk_;
    // The two results differ only so that a test can tell which branch the dispatcher asked for.
    return isPreset ? 1 : 2;
  }
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override {
    // The pointer is compared but never read through, so tests may pass sizes such as 2240 with
    // the two-byte chunk_.
    log += std::string("setChunk ") + (isPreset ? "program " : "bank ") + std::to_string(byteSize) +
           (data == chunk_ ? " own" : " other") + ";";
    return 1;
  }
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override {
    log += "getProgramNameIndexed " + std::to_string(category) + " " + std::to_string(index) + ";";
    std::strcpy(text, "x");
    return true;
  }
  void getParameterName(VstInt32 index, char* text) override {
    log += "getParameterName " + std::to_string(index) + ";";
    std::strcpy(text, "n");
  }

 private:
  bool* deleted_;
  char chunk_[2] = {};
};

class CountingEditor : public AEffEditor {
 public:
  // The count goes up here and down in the destructor, so it tells how many editors still exist.
  CountingEditor(AudioEffect* effect, int* alive) : AEffEditor(effect), alive_(alive) { ++*alive_; }
  ~CountingEditor() override { --*alive_; }
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }
  bool open(void* ptr) override {
    opened = ptr;
    return true;
  }
  void idle() override { ++idles; }
  void* opened = nullptr;
  int idles = 0;

 private:
  int* alive_;
  ERect rect_{0, 0, 300, 400};
};

// Goes through the function pointer in the record, as a host does, and not through a C++ method.
// The defaults leave ptr null, which TextOpcodesWithoutABufferDoNothing relies on.
VstIntPtr dispatch(AudioEffect& effect, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                   void* ptr = nullptr, float opt = 0.0f) {
  AEffect* e = effect.getAeffect();
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

TEST(AudioEffect, RecordStartsWithTheInterfaceDefaults) {
  RecordingEffect effect;
  AEffect* e = effect.getAeffect();
  EXPECT_EQ(e->magic, 0x56737450);
  // The record points back to its C++ object; a callback that receives only the AEffect can find
  // the effect this way.
  EXPECT_EQ(e->object, &effect);
  EXPECT_EQ(e->numPrograms, 4);
  EXPECT_EQ(e->numParams, 3);
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->flags, 0);
  EXPECT_EQ(e->processDoubleReplacing, nullptr);
  EXPECT_EQ(effect.getSampleRate(), 44100.0f);
  effect.canMono(true);
  effect.canProcessReplacing(true);
  effect.programsAreChunks(true);
  EXPECT_EQ(e->flags, effFlagsCanMono | effFlagsCanReplacing | effFlagsProgramChunks);
  // Switching one flag off must leave the other two bits as they are.
  effect.canMono(false);
  EXPECT_EQ(e->flags, effFlagsCanReplacing | effFlagsProgramChunks);
}

TEST(AudioEffect, OpcodesReachTheirVirtuals) {
  struct Case {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    const char* expected;
  };
  // With 4 programs the valid numbers are 0 to 3, so 4 and -1 must not reach setProgram and the
  // log stays empty. For effGetProgramNameIndexed the category travels in value and the program in
  // index, so index 3 with value 7 is logged as "7 3".
  const Case cases[] = {
      {effSetProgram, 0, 2, 0.0f, "setProgram 2;"},
      {effSetProgram, 0, 4, 0.0f, ""},  // beyond the last program
      {effSetProgram, 0, -1, 0.0f, ""},
      {effMainsChanged, 0, 1, 0.0f, "resume;"},
      {effMainsChanged, 0, 0, 0.0f, "suspend;"},
      {effSetSampleRate, 0, 0, 48000.0f, "setSampleRate 48000;"},
      {effGetParamName, 2, 0, 0.0f, "getParameterName 2;"},
      {effGetProgramNameIndexed, 3, 7, 0.0f, "getProgramNameIndexed 7 3;"},
  };
  for (const Case& c : cases) {
    // A new effect for each case, so the log holds only what this opcode caused.
    RecordingEffect effect;
    char text[64] = {};
    dispatch(effect, c.opcode, c.index, c.value, text, c.opt);
    EXPECT_EQ(effect.log, c.expected) << "opcode " << c.opcode;
  }
}

TEST(AudioEffect, ChunkOpcodesPassWhetherAProgramOrTheBankIsMeant) {
  RecordingEffect effect;
  void* data = nullptr;
  // A nonzero index asks for the single program, zero for the whole bank. When setting, value
  // carries the byte count. The word "own" in the log shows that the pointer arrived unchanged.
  EXPECT_EQ(dispatch(effect, effGetChunk, 1, 0, &data), 1);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(dispatch(effect, effGetChunk, 0, 0, &data), 2);
  dispatch(effect, effSetChunk, 1, 140, data);
  dispatch(effect, effSetChunk, 0, 2240, data);
  EXPECT_EQ(effect.log, "getChunk program;getChunk bank;setChunk program 140 own;setChunk bank 2240 own;");
}

TEST(AudioEffect, ProgramChangeAndQueriesAnswerThroughTheDispatcher) {
  RecordingEffect effect;
  dispatch(effect, effSetProgram, 0, 3);
  EXPECT_EQ(dispatch(effect, effGetProgram), 3);
  EXPECT_EQ(dispatch(effect, effGetVstVersion), 2300);
  char question[] = "receiveVstEvents";
  EXPECT_EQ(dispatch(effect, effCanDo, 0, 0, question), 0);
  EXPECT_EQ(dispatch(effect, effIdentify), 0x4E764566);
}

TEST(AudioEffect, UnsupportedOpcodesAnswerZero) {
  RecordingEffect effect;
  // A real buffer is passed, so a zero answer cannot be put down to a null pointer. The editor
  // opcodes are in the list because this effect has no editor.
  char buffer[256] = {};
  const VstInt32 opcodes[] = {effGetVu,       effEditDraw,         effGetTailSize,   effGetVendorVersion,
                              effSetBypass,   effProcessEvents,    effGetInputProperties,
                              effString2Parameter, effGetSpeakerArrangement, effBeginSetProgram,
                              effShellGetNextPlugin, effGetEffectName, effGetVendorString,
                              effEditGetRect, effEditOpen, 77, 78, 79, 1000};
  for (VstInt32 opcode : opcodes) {
    EXPECT_EQ(dispatch(effect, opcode, 0, 0, buffer), 0) << "opcode " << opcode;
  }
}

TEST(AudioEffect, TextOpcodesWithoutABufferDoNothing) {
  RecordingEffect effect;
  const VstInt32 opcodes[] = {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetProgramName,
                              effSetProgramName, effGetProgramNameIndexed, effGetChunk, effCanDo};
  // The overrides write through their pointer without checking it, so the dispatcher has to stop
  // before calling them when ptr is null.
  for (VstInt32 opcode : opcodes) dispatch(effect, opcode);
  EXPECT_EQ(effect.log, "");
}

TEST(AudioEffect, AutomationSetsTheParameterBeforeTellingTheHost) {
  RecordingEffect effect;
  // Drops what earlier tests and the constructor may have left, so the indices below start at 0.
  g_hostCalls.clear();
  effect.setParameterAutomated(2, 0.25f);
  effect.beginEdit(5);
  effect.endEdit(5);
  ASSERT_EQ(g_hostCalls.size(), 4u);
  EXPECT_EQ(g_hostCalls[0].opcode, -1);  // our own setParameter
  EXPECT_EQ(g_hostCalls[1].opcode, audioMasterAutomate);
  EXPECT_EQ(g_hostCalls[1].index, 2);
  EXPECT_EQ(g_hostCalls[1].opt, 0.25f);
  // beginEdit and endEdit reach the host as opcodes 43 and 44, with the parameter number as index.
  EXPECT_EQ(g_hostCalls[2].opcode, 43);
  EXPECT_EQ(g_hostCalls[2].index, 5);
  EXPECT_EQ(g_hostCalls[3].opcode, 44);
  EXPECT_EQ(effect.getMasterVersion(), 2400);
}

TEST(AudioEffect, EditorIsAttachedServedAndDeletedWithTheEffect) {
  int alive = 0;
  bool deleted = false;
  // Allocated with new because effClose deletes the effect. Once attached, the editor belongs to
  // the effect and goes with it.
  auto* effect = new RecordingEffect(&deleted);
  auto* editor = new CountingEditor(effect, &alive);
  effect->setEditor(editor);
  EXPECT_EQ(effect->getAeffect()->flags & effFlagsHasEditor, effFlagsHasEditor);

  ERect* rect = nullptr;
  EXPECT_EQ(dispatch(*effect, effEditGetRect, 0, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 400);
  int window = 0;
  EXPECT_EQ(dispatch(*effect, effEditOpen, 0, 0, &window), 1);
  EXPECT_EQ(editor->opened, &window);
  dispatch(*effect, effEditIdle);
  EXPECT_EQ(editor->idles, 1);

  AEffect* e = effect->getAeffect();
  // After this call e, effect and editor are all gone. Only the locals deleted and alive may be
  // looked at.
  EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(alive, 0);
}

TEST(AudioEffect, ReplacingOrClearingTheEditorUpdatesTheFlag) {
  int alive = 0;
  RecordingEffect effect;
  effect.setEditor(new CountingEditor(&effect, &alive));
  effect.setEditor(new CountingEditor(&effect, &alive));
  // Attaching the second editor has deleted the first; 2 here would mean a leak.
  EXPECT_EQ(alive, 1);
  effect.setEditor(nullptr);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(effect.getAeffect()->flags & effFlagsHasEditor, 0);
  // Starts as some non-null address, so the check below can see that the dispatcher reset it. It
  // is only compared, never followed.
  ERect* rect = reinterpret_cast<ERect*>(&alive);
  EXPECT_EQ(dispatch(effect, effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(rect, nullptr);
}

TEST(AudioEffect, ParameterTrampolinesReachTheEffect) {
  RecordingEffect effect;
  AEffect* e = effect.getAeffect();
  e->setParameter(e, 1, 0.5f);
  EXPECT_EQ(effect.log, "setParameter 1 0.500000;");
  // Still 0 although 0.5 was just set: the override only logs the value, and getParameter is the
  // base class's own.
  EXPECT_EQ(e->getParameter(e, 1), 0.0f);
}

}  // namespace
