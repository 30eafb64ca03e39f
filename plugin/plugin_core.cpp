/*
 * Implements Core over one AmpEffect, with traffic in both directions. Calls of a format layer go
 * through AmpCore to the effect, some after a range check; calls the effect makes to its host
 * arrive at coreHostCallback, which finds the core in the record's user field and passes them to
 * hostCall, and from there to the CoreListener. Core::create hands out a core only after init has
 * succeeded, and the other methods rely on that when they use effect_ without a test. Saved state
 * is the effect's bank chunk with the current program appended.
 */
#include "plugin/plugin_core.h"

#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "plugin/amp_effect.h"
#include "plugin/parameters.h"

namespace plugin {

// The header states the chunk size as a plain number without including the effect; this stops the
// build if the two ever differ.
static_assert(kBankChunkBytes == static_cast<size_t>(AmpEffect::kBankChunkSize));

namespace {

// The effect's calls to its host (the editor's automation and gestures, a
// program chosen in the editor, a window size) reach the core through the
// effect record's user field; the core sets it once the effect exists.
class AmpCore;

// Declared ahead because init needs its address, and defined after the class because it calls a
// member of AmpCore.
VstIntPtr VSTCALLBACK coreHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt);

class AmpCore final : public Core {
 public:
  explicit AmpCore(CoreListener* listener) : listener_(listener) {}

  // Separate from the constructor so that a failed allocation can be reported. The user field is
  // set before open, so that calls the effect makes from there on reach this core.
  bool init(EditorFactory editorFactory, platform::PluginPlaces places) {
    effect_ = new (std::nothrow) AmpEffect(coreHostCallback, editorFactory, std::move(places));
    if (effect_ == nullptr) return false;
    effect_->getAeffect()->user = this;
    effect_->open();
    return true;
  }

  ~AmpCore() override {
    // effect_ is null when init could not allocate it. Otherwise the editor is closed first, while
    // the effect it belongs to still exists.
    if (effect_ == nullptr) return;
    closeEditor();
    effect_->close();
    delete effect_;
  }

  // Runs on whichever thread the effect calls from. Automation and gestures are answered with 1
  // even without a listener; opcodes not handled here get 0.
  VstIntPtr hostCall(VstInt32 opcode, VstInt32 index, VstIntPtr value, float opt) {
    switch (opcode) {
      case audioMasterVersion:
        // The number by which a host announces VST 2.4.
        return 2400;
      case audioMasterAutomate:
        if (listener_ != nullptr) listener_->parameterEdited(index, opt);
        return 1;
      case audioMasterBeginEdit:
        if (listener_ != nullptr) listener_->gestureBegan(index);
        return 1;
      case audioMasterEndEdit:
        if (listener_ != nullptr) listener_->gestureEnded(index);
        return 1;
      case audioMasterUpdateDisplay:
        if (listener_ != nullptr) listener_->parametersChanged();
        return 1;
      case audioMasterSizeWindow:
        if (listener_ != nullptr) {
          // For this opcode index carries the width and value the height.
          return listener_->editorResizeRequested(index, static_cast<int32_t>(value)) ? 1 : 0;
        }
        return 0;
      default:
        return 0;
    }
  }

  void setSampleRate(double sampleRate) override {
    // Written as a negation so that NaN is refused as well as zero and negative rates.
    if (!(sampleRate > 0.0)) return;
    effect_->setSampleRate(static_cast<float>(sampleRate));
  }
  void setBlockSize(int32_t maxFrames) override {
    if (maxFrames > 0) effect_->setBlockSize(maxFrames);
  }
  void activate() override {
    // active_ keeps resume and suspend in pairs: a second activate without a deactivate between
    // does not resume the effect again.
    if (active_) return;
    active_ = true;
    effect_->resume();
  }
  void deactivate() override {
    if (!active_) return;
    active_ = false;
    effect_->suspend();
  }
  double sampleRate() const override { return effect_->getSampleRate(); }

  void process(const float* const* inputs, float* const* outputs, int32_t frames) override {
    if (frames <= 0) return;
    // The effect reads its inputs only; the cast is the VST 2 signature's.
    effect_->processReplacing(const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
  }

  float parameter(int32_t index) const override { return effect_->getParameter(index); }
  void setParameter(int32_t index, float value) override { effect_->setParameter(index, value); }

  ParameterInfo parameterInfo(int32_t index) const override {
    ParameterInfo info;
    // An index out of range gets the default record, whose strings are empty rather than null.
    if (index < 0 || index >= kNumParameters) return info;
    info.index = index;
    info.name = parameterName(index);
    info.symbol = parameterSymbol(index);
    info.label = parameterLabel(index);
    info.defaultValue = slotValue(0, index);
    // Distort is shown as ON or OFF only, hence a single step.
    info.stepCount = index == dsp::kDistort ? 1 : 0;
    return info;
  }

  std::string parameterText(int32_t index, float value) const override {
    char text[kDisplayTextSize] = {};
    if (!formatParameterDisplay(index, value, text)) return {};
    return text;
  }

  bool parameterFromText(int32_t index, const std::string& text, float& value) const override {
    return parseParameterDisplay(index, text.c_str(), value);
  }

  int32_t currentProgram() const override { return effect_->getProgram(); }
  void setProgram(int32_t program) override {
    if (program >= 0 && program < kNumPrograms) effect_->setProgram(program);
  }
  std::string programName(int32_t program) const override {
    if (program < 0 || program >= kNumPrograms) return {};
    const ProgramRecord& r = effect_->programRecord(program);
    // A name may fill its field without a terminating zero, so the length is bounded by kNameSize.
    return std::string(r.name, strnlen(r.name, ProgramRecord::kNameSize));
  }
  std::vector<float> programValues(int32_t program) const override {
    if (program < 0 || program >= kNumPrograms) return {};
    std::vector<float> values(kNumParameters);
    for (int32_t i = 0; i < kNumParameters; ++i) values[i] = slotValue(program, i);
    return values;
  }

  // A program's value slot, read as the atomic word the effect writes it as
  // (the audio thread writes the current program's slots).
  float slotValue(int32_t program, int32_t index) const {
    // std::atomic_ref needs a non-const float, hence the cast; the slot is only read. Relaxed
    // order makes each value whole but promises nothing between slots, so programValues may mix
    // values from before and after a change that is under way.
    float& slot = const_cast<float&>(effect_->programRecord(program).values[index]);
    return std::atomic_ref<float>(slot).load(std::memory_order_relaxed);
  }

  std::vector<uint8_t> bankChunk() const override {
    // getChunk copies the programs slot by slot at the call.
    void* data = nullptr;
    const VstInt32 size = effect_->getChunk(&data, false);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Copied into a vector, so the caller's bytes do not depend on the effect's buffer.
    return std::vector<uint8_t>(bytes, bytes + size);
  }

  bool setBankChunk(const void* data, size_t size, int32_t program) override {
    // Size and program are both checked before the effect is touched, so a refused bank leaves
    // everything as it was.
    if (data == nullptr || size != static_cast<size_t>(AmpEffect::kBankChunkSize)) return false;
    if (program < 0 || program >= kNumPrograms) return false;
    // The chunk is copied before the program is chosen, so the program's
    // values come from the new bank.
    effect_->setChunk(const_cast<void*>(data), AmpEffect::kBankChunkSize, false);
    if (program != effect_->getProgram()) effect_->setProgram(program);
    return true;
  }

  std::vector<uint8_t> saveState() const override {
    std::vector<uint8_t> state = bankChunk();
    const uint32_t program = static_cast<uint32_t>(effect_->getProgram());
    // The program is written byte by byte, lowest first, whatever the byte order of the machine:
    // program 5 gives "TMpg" and then 5, 0, 0, 0. The whole state is 2240 + 8 = 2248 bytes.
    const uint8_t trailer[kStateTrailerSize] = {'T',
                                                'M',
                                                'p',
                                                'g',
                                                static_cast<uint8_t>(program),
                                                static_cast<uint8_t>(program >> 8),
                                                static_cast<uint8_t>(program >> 16),
                                                static_cast<uint8_t>(program >> 24)};
    state.insert(state.end(), trailer, trailer + kStateTrailerSize);
    return state;
  }

  bool loadState(const void* data, size_t size) override {
    if (data == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t bank = static_cast<size_t>(AmpEffect::kBankChunkSize);
    // A bare bank names no program, so the current one is kept.
    if (size == bank) return setBankChunk(data, size, effect_->getProgram());
    if (size != bank + kStateTrailerSize) return false;
    const uint8_t* t = bytes + bank;
    if (std::memcmp(t, "TMpg", 4) != 0) return false;
    // Each byte is widened to uint32_t before the shift; as a plain int, a last byte of 128 or
    // more would be shifted into the sign bit.
    const uint32_t program = static_cast<uint32_t>(t[4]) | static_cast<uint32_t>(t[5]) << 8 |
                             static_cast<uint32_t>(t[6]) << 16 | static_cast<uint32_t>(t[7]) << 24;
    // Compared while unsigned, so a number that would turn negative as int32_t is refused too.
    if (program >= static_cast<uint32_t>(kNumPrograms)) return false;
    return setBankChunk(data, bank, static_cast<int32_t>(program));
  }

  bool hasEditor() const override { return effect_->getEditor() != nullptr; }

  bool editorSize(int32_t& width, int32_t& height) override {
    AEffEditor* editor = effect_->getEditor();
    if (editor == nullptr) return false;
    ERect* rect = nullptr;
    if (!editor->getRect(&rect) || rect == nullptr) return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    // An empty rectangle returns false, though width and height have been written by then.
    return width > 0 && height > 0;
  }

  bool openEditor(void* parentWindow) override {
    AEffEditor* editor = effect_->getEditor();
    if (editor == nullptr || parentWindow == nullptr) return false;
    // An editor that is still open is closed first, so that it can open anew in the given parent.
    if (editor->isOpen()) editor->close();
    return editor->open(parentWindow);
  }

  void closeEditor() override {
    AEffEditor* editor = effect_->getEditor();
    if (editor != nullptr && editor->isOpen()) editor->close();
  }

  bool editorOpen() const override {
    AEffEditor* editor = effect_->getEditor();
    return editor != nullptr && editor->isOpen();
  }

  int editorEventFileDescriptor() const override {
    AEffEditor* editor = effect_->getEditor();
    return editor != nullptr && editor->isOpen() ? editor->eventFileDescriptor() : -1;
  }

  void idleEditor() override {
    AEffEditor* editor = effect_->getEditor();
    if (editor != nullptr && editor->isOpen()) editor->idle();
  }

  void* editorWindow() const override {
    AEffEditor* editor = effect_->getEditor();
    return editor != nullptr && editor->isOpen() ? editor->editorWindow() : nullptr;
  }

  AmpEffect& effect() override { return *effect_; }

 private:
  // Not owned. The destructor closes the editor and the effect while the user field still points
  // here, so calls may reach the listener until the core is gone.
  CoreListener* listener_;
  AmpEffect* effect_ = nullptr;
  bool active_ = false;
};

VstIntPtr VSTCALLBACK coreHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt) {
  (void)ptr;
  // During the effect's construction its record carries no core yet.
  if (effect == nullptr || effect->user == nullptr) return opcode == audioMasterVersion ? 2400 : 0;
  return static_cast<AmpCore*>(effect->user)->hostCall(opcode, index, value, opt);
}

}  // namespace

std::unique_ptr<Core> Core::create(CoreListener* listener, EditorFactory editorFactory,
                                   platform::PluginPlaces places) {
  std::unique_ptr<AmpCore> core(new (std::nothrow) AmpCore(listener));
  // When init fails, the unique_ptr destroys the core, whose destructor copes with a null effect_.
  if (core == nullptr || !core->init(editorFactory, std::move(places))) return nullptr;
  return core;
}

}  // namespace plugin
