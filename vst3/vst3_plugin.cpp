/*
 * Joins plugin::Core to a VST3 host. A Factory creates Component objects, which act as processor,
 * controller and unit description at once, and a Component creates one View at a time for the
 * editor. Host parameter changes reach the core through setParamNormalized or, timed by sample,
 * through process; edits made in the editor travel back through the CoreListener callbacks to
 * handler_. A program change met in process sets an atomic flag, which the view's timer later
 * reports on the GUI thread. The View holds a counted reference to its Component, while the
 * Component keeps a plain pointer back.
 */
#include "vst3/vst3_plugin.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui_timer.h"
#include "platform/module_path.h"
#include "plugin/editor_factory.h"
#include "plugin/plugin_core.h"
#include "vst3/com_object.h"

namespace vst3plugin {

using namespace vst3;

// Hosts save this id in their projects to find the class again, so it must stay the same between
// releases. The class infos and createInstance share it.
const Uid kComponentCid = makeUid(0x8E3A51C2, 0x4F0B4D7A, 0x9C21B6E5, 0x7D14A903);

namespace {

constexpr int32 kNumParams = plugin::Core::kNumParameters;
constexpr int32 kNumPrograms = plugin::Core::kNumPrograms;
// The top step of the program parameter: program p has the normalized value p / kLastProgram.
// Those divisions need at least two programs.
constexpr int32 kLastProgram = kNumPrograms - 1;
constexpr uint32 kEditorIdleMs = 20;
// The largest state a stream may bring: a bank chunk is a few kilobytes.
constexpr int64 kMaxStateBytes = 1 << 20;

// ---- strings ---------------------------------------------------------------

// UTF-8 into a String128 (or any UTF-16 field), cut to fit, always ended.
void toUtf16(const std::string& text, char16* out, size_t capacity) {
  size_t n = 0;
  // n + 1 < capacity keeps one place back for the final zero, so a field of 128 takes at most 127
  // units.
  for (size_t i = 0; i < text.size() && n + 1 < capacity;) {
    const auto c = static_cast<unsigned char>(text[i]);
    uint32 code = c;
    size_t len = 1;
    if (c >= 0xE0 && i + 2 < text.size()) {
      // The lead byte gives the top four bits and the two followers six each: E2 82 AC becomes
      // 0x2000 | 0x80 | 0x2C = 0x20AC.
      code = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
             (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < text.size()) {
      // Five bits and then six: C3 A9 becomes 0xC0 | 0x29 = 0xE9.
      code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      len = 2;
    } else if (c >= 0x80) {
      // A follower byte without its lead, or a lead byte that ends the text, becomes a question
      // mark; len stays 1, so the scan goes on at the next byte.
      code = '?';
    }
    out[n++] = static_cast<char16>(code);
    i += len;
  }
  out[n] = 0;
}

// Reads up to the first zero or capacity units, whichever comes first, so a field without a
// terminator is not overrun. The number of output bytes depends on the unit's size: 0xE9 gives the
// two bytes C3 A9.
std::string fromUtf16(const char16* text, size_t capacity) {
  std::string out;
  for (size_t i = 0; i < capacity && text[i] != 0; ++i) {
    const uint32 c = text[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
// capacity must be at least 1, or capacity - 1 wraps around.
void copyText(char* out, size_t capacity, const char* text) {
  std::strncpy(out, text, capacity - 1);
  out[capacity - 1] = 0;
}

// Both ends of the range count as valid. Callers check this before programOf, because rounding a
// NaN or an infinity to an integer has no defined result.
bool validNormalized(ParamValue v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

// Picks the nearest program. Were kLastProgram 4, 0.6 would give 2.4 and so program 2. The clamp
// keeps the result a usable index.
int32 programOf(ParamValue normalized) {
  return std::clamp(static_cast<int32>(std::lround(normalized * kLastProgram)), 0, kLastProgram);
}

// ---- streams ---------------------------------------------------------------

bool readWholeStream(IBStream* stream, std::vector<uint8_t>& out) {
  out.clear();
  if (stream == nullptr) return false;
  uint8_t buffer[4096];
  for (;;) {
    int32 got = 0;
    const tresult r = stream->read(buffer, static_cast<int32>(sizeof buffer), &got);
    if (r != kResultOk || got < 0 || got > static_cast<int32>(sizeof buffer)) return !out.empty() && r == kResultOk;
    // A count of zero marks the end of the stream. An empty stream therefore succeeds with no
    // bytes, and whether that is a state is left to the core's loadState.
    if (got == 0) return true;
    // Tested before the insert, so out never grows past the limit: 256 full buffers of 4096 bytes
    // reach it exactly and pass, and one more byte fails.
    if (static_cast<int64>(out.size()) + got > kMaxStateBytes) return false;
    out.insert(out.end(), buffer, buffer + got);
  }
}

bool writeWholeStream(IBStream* stream, const std::vector<uint8_t>& bytes) {
  if (stream == nullptr) return false;
  size_t at = 0;
  while (at < bytes.size()) {
    int32 wrote = 0;
    // Pieces of at most 65536 bytes keep the count well inside int32: 150000 bytes are offered as
    // 65536, 65536 and 18928 if the stream takes each piece whole.
    const int32 n = static_cast<int32>(std::min<size_t>(bytes.size() - at, 1 << 16));
    // A stream may take fewer bytes than offered, so the position moves by what it reports. A
    // count of zero is a failure, since the loop would otherwise never end.
    if (stream->write(const_cast<uint8_t*>(bytes.data() + at), n, &wrote) != kResultOk || wrote <= 0) return false;
    at += static_cast<size_t>(wrote);
  }
  return true;
}

class Component;

// ---- the editor's view -----------------------------------------------------

class View final : public ComObject<View, IPlugView, ITimerHandler, IEventHandler> {
 public:
  View(Component* owner, plugin::Core* core);
  ~View();

  // Each cast moves the pointer to the right base within the object, which a bare this would not
  // do. FUnknown goes through IPlugView, so the view shows one identity however it is asked.
  void* interfaceFor(const TUID iid) {
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPlugViewIid)) return static_cast<IPlugView*>(this);
    if (sameUid(iid, kITimerHandlerIid)) return static_cast<ITimerHandler*>(this);
    if (sameUid(iid, kIEventHandlerIid)) return static_cast<IEventHandler*>(this);
    return nullptr;
  }

  tresult TONMARK_VST3_API isPlatformTypeSupported(FIDString type) override {
    return type != nullptr && std::strcmp(type, kNativeType) == 0 ? kResultTrue : kResultFalse;
  }

  // attached_ is set once the core has opened the editor, and before the timer starts, because
  // onTimer ignores ticks while it is false. A second call is refused until removed has run.
  tresult TONMARK_VST3_API attached(void* parent, FIDString type) override {
    if (parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kInvalidArgument;
    if (attached_) return kResultFalse;
    if (!core_->openEditor(parent)) return kResultFalse;
    attached_ = true;
    startIdle();
    return kResultOk;
  }

  // The timer stops before the editor closes, so no tick reaches an editor that is gone. terminate
  // and the destructor call this too; without an open editor it changes nothing.
  tresult TONMARK_VST3_API removed() override {
    if (!attached_) return kResultFalse;
    stopIdle();
    core_->closeEditor();
    attached_ = false;
    return kResultOk;
  }

  tresult TONMARK_VST3_API onWheel(float) override { return kResultFalse; }
  tresult TONMARK_VST3_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
  tresult TONMARK_VST3_API onKeyUp(char16, int16, int16) override { return kResultFalse; }

  tresult TONMARK_VST3_API getSize(ViewRect* size) override {
    if (size == nullptr) return kInvalidArgument;
    int32 w = 0, h = 0;
    if (!core_->editorSize(w, h)) return kResultFalse;
    *size = ViewRect{0, 0, w, h};
    return kResultOk;
  }

  tresult TONMARK_VST3_API onSize(ViewRect* newSize) override {
    if (newSize == nullptr) return kInvalidArgument;
    return kResultOk;  // the editor keeps the skin's size
  }
  tresult TONMARK_VST3_API onFocus(TBool) override { return kResultOk; }

  tresult TONMARK_VST3_API setFrame(IPlugFrame* frame) override {
    // The frame outlives the view's attachment; the host owns it.
    if (attached_ && frame != frame_) stopIdle();
    // The run loop comes from the frame, so when the frame changes the old registrations are
    // dropped first, while runLoop_ still points to the loop that holds them.
    frame_ = frame;
    // Catches up when the editor was attached before it had a frame. With an unchanged frame and a
    // running timer, startIdle returns at once.
    if (attached_) startIdle();
    return kResultOk;
  }

  tresult TONMARK_VST3_API canResize() override { return kResultFalse; }

  // Keeps the corner the host proposes and forces the editor's own size: with left at 10 and an
  // editor 800 wide, right becomes 810.
  tresult TONMARK_VST3_API checkSizeConstraint(ViewRect* rect) override {
    if (rect == nullptr) return kInvalidArgument;
    int32 w = 0, h = 0;
    if (!core_->editorSize(w, h)) return kResultFalse;
    rect->right = rect->left + w;
    rect->bottom = rect->top + h;
    return kResultTrue;
  }

  void TONMARK_VST3_API onTimer() override;
  // The editor's events are waiting on its descriptor.
  void TONMARK_VST3_API onFDIsSet(FileDescriptor) override { onTimer(); }

  // The editor asks for a new size.
  bool resize(int32 width, int32 height) {
    // Without a frame there is nobody to ask, and the core learns through the false result that
    // the size was not granted.
    if (frame_ == nullptr) return false;
    ViewRect r{0, 0, width, height};
    return frame_->resizeView(this, &r) == kResultOk;
  }

  // Clears the pointer without releasing the reference; from then on the timer and the destructor
  // leave the owner alone.
  void detachFromOwner() { owner_ = nullptr; }

 private:
#ifdef _WIN32
  static constexpr const char* kNativeType = kPlatformTypeHWND;
#else
  static constexpr const char* kNativeType = kPlatformTypeX11EmbedWindowID;
#endif

  void startIdle() {
    // Makes a repeated start harmless: a second registration would overwrite runLoop_ and leave
    // its earlier reference unreleased.
    if (timerRunning()) return;
#ifdef _WIN32
    winTimer_.start(kEditorIdleMs, [](void* self) { static_cast<View*>(self)->onTimer(); }, this);
#else
    // No frame means no run loop yet; setFrame calls startIdle again when one arrives.
    if (frame_ == nullptr) return;
    void* loop = nullptr;
    if (frame_->queryInterface(reinterpret_cast<const int8*>(kIRunLoopIid.bytes), &loop) != kResultOk || loop == nullptr) return;
    // queryInterface hands over a counted reference, which stays in runLoop_ until stopIdle gives
    // it back.
    runLoop_ = static_cast<IRunLoop*>(loop);
    if (runLoop_->registerTimer(this, kEditorIdleMs) != kResultOk) {
      // runLoop_ must go back to null here, as timerRunning reads it: a leftover pointer would
      // block later attempts and make stopIdle unregister a timer that was never accepted.
      runLoop_->release();
      runLoop_ = nullptr;
      return;
    }
    // Events are read as they come, not only at the next tick.
    const int fd = core_->editorEventFileDescriptor();
    // Remembers whether the descriptor was accepted, so stopIdle unregisters just what was
    // registered. If there is none, the editor still runs on the timer alone.
    watchingFd_ = fd >= 0 && runLoop_->registerEventHandler(this, fd) == kResultOk;
#endif
  }

  void stopIdle() {
#ifdef _WIN32
    winTimer_.stop();
#else
    if (runLoop_ != nullptr) {
      // Both registrations end before the release, since that release may drop the last reference
      // to the loop.
      if (watchingFd_) runLoop_->unregisterEventHandler(this);
      watchingFd_ = false;
      runLoop_->unregisterTimer(this);
      runLoop_->release();
      runLoop_ = nullptr;
    }
#endif
  }

  bool timerRunning() const {
#ifdef _WIN32
    return winTimer_.running();
#else
    return runLoop_ != nullptr;
#endif
  }

  // A counted reference, taken in the constructor, which keeps the Component and its core alive as
  // long as the view needs them.
  Component* owner_;
  // Borrowed from the owner's core_; the reference in owner_ is what keeps it valid.
  plugin::Core* core_;
  // Not counted, and null until the host calls setFrame or after it passes null.
  IPlugFrame* frame_ = nullptr;
  bool attached_ = false;
#ifdef _WIN32
  platform::GuiTimer winTimer_;
#else
  // Counted. Being non-null also means that the timer is registered.
  IRunLoop* runLoop_ = nullptr;
  bool watchingFd_ = false;
#endif
};

// ---- the component ---------------------------------------------------------

class Component final : public ComObject<Component, IComponent, IAudioProcessor, IEditController, IUnitInfo>,
                        public plugin::CoreListener {
 public:
  explicit Component(const platform::PluginPlaces& places) {
    // Runs after the member initializers, so a callback from the core during its creation finds
    // handler_ and view_ null and does nothing. A null result is caught through valid in
    // createInstance.
    core_ = plugin::Core::create(this, createAmpEditor, places);
  }

  ~Component() {
    if (view_ != nullptr) view_->detachFromOwner();
    if (handler_ != nullptr) handler_->release();
  }

  bool valid() const { return core_ != nullptr; }

  // FUnknown (the rest is ComObject's)
  void* interfaceFor(const TUID iid) {
    // IPluginBase and FUnknown can be reached through several bases. Answering with the IComponent
    // one each time gives the object a single identity, which hosts compare by pointer.
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPluginBaseIid) || sameUid(iid, kIComponentIid)) {
      return static_cast<IComponent*>(this);
    }
    if (sameUid(iid, kIAudioProcessorIid)) return static_cast<IAudioProcessor*>(this);
    if (sameUid(iid, kIEditControllerIid)) return static_cast<IEditController*>(this);
    if (sameUid(iid, kIUnitInfoIid)) return static_cast<IUnitInfo*>(this);
    return nullptr;
  }

  // IPluginBase (the component's and the controller's: one object)
  tresult TONMARK_VST3_API initialize(FUnknown* context) override {
    (void)context;
    // A host may initialize the component and the controller separately, and here both are this
    // object, so calls are counted instead of kept as a flag.
    ++initialized_;
    return kResultOk;
  }
  tresult TONMARK_VST3_API terminate() override {
    if (initialized_ > 0) --initialized_;
    // Closes an editor left open at the last terminate. After two initialize calls the first
    // terminate leaves the count at 1 and the editor open. The view object itself stays with
    // whoever holds a reference to it.
    if (initialized_ == 0 && view_ != nullptr) view_->removed();
    return kResultOk;
  }

  // IComponent
  tresult TONMARK_VST3_API getControllerClassId(TUID) override {
    // The component is its own controller.
    return kNotImplemented;
  }
  tresult TONMARK_VST3_API setIoMode(IoMode) override { return kResultOk; }

  int32 TONMARK_VST3_API getBusCount(MediaType type, BusDirection dir) override {
    // One audio bus each way; other media types, such as events, have none.
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
  }

  tresult TONMARK_VST3_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) override {
    if (type != kAudio || (dir != kInput && dir != kOutput) || index != 0) return kInvalidArgument;
    bus = BusInfo{};
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = 2;
    toUtf16(dir == kInput ? "Input" : "Output", bus.name, 128);
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultOk;
  }

  tresult TONMARK_VST3_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override { return kNotImplemented; }

  tresult TONMARK_VST3_API activateBus(MediaType type, BusDirection dir, int32 index, TBool) override {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0 ? kResultOk : kInvalidArgument;
  }

  tresult TONMARK_VST3_API setActive(TBool state) override {
    if (state) {
      core_->activate();
    } else {
      core_->deactivate();
    }
    return kResultOk;
  }

  tresult TONMARK_VST3_API setState(IBStream* state) override {
    std::vector<uint8_t> bytes;
    // The stream is read to its end before the core sees a byte, so a read error or an oversized
    // state leaves the core as it was.
    if (!readWholeStream(state, bytes)) return kResultFalse;
    if (!core_->loadState(bytes.data(), bytes.size())) return kResultFalse;
    return kResultOk;
  }

  tresult TONMARK_VST3_API getState(IBStream* state) override {
    return writeWholeStream(state, core_->saveState()) ? kResultOk : kResultFalse;
  }

  // IAudioProcessor
  tresult TONMARK_VST3_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                               int32 numOuts) override {
    // Accepts exactly one stereo input and one stereo output. After a refusal getBusArrangement
    // still reports stereo, from which the host can learn what is supported.
    if (numIns == 1 && numOuts == 1 && inputs != nullptr && outputs != nullptr && inputs[0] == kStereo &&
        outputs[0] == kStereo) {
      return kResultTrue;
    }
    return kResultFalse;
  }

  tresult TONMARK_VST3_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override {
    if ((dir != kInput && dir != kOutput) || index != 0) return kInvalidArgument;
    arr = kStereo;
    return kResultOk;
  }

  tresult TONMARK_VST3_API canProcessSampleSize(int32 size) override {
    return size == kSample32 ? kResultTrue : kResultFalse;
  }
  uint32 TONMARK_VST3_API getLatencySamples() override { return 0; }

  tresult TONMARK_VST3_API setupProcessing(ProcessSetup& setup) override {
    // Written as a negated comparison so that a NaN rate fails as well; the isfinite test then
    // catches infinity.
    if (setup.symbolicSampleSize != kSample32 || !(setup.sampleRate > 0.0) || !std::isfinite(setup.sampleRate) ||
        setup.maxSamplesPerBlock <= 0) {
      return kResultFalse;
    }
    core_->setSampleRate(setup.sampleRate);
    core_->setBlockSize(setup.maxSamplesPerBlock);
    // The stand-in for an absent input bus: silence for a whole block.
    silence_.assign(static_cast<size_t>(setup.maxSamplesPerBlock), 0.0f);
    return kResultOk;
  }

  tresult TONMARK_VST3_API setProcessing(TBool) override { return kResultOk; }

  tresult TONMARK_VST3_API process(ProcessData& data) override;

  uint32 TONMARK_VST3_API getTailSamples() override { return 0; }

  // IEditController
  tresult TONMARK_VST3_API setComponentState(IBStream* state) override {
    // The component is the controller: the state the processor took is the
    // one the controller shows. A host may bring it here alone.
    return setState(state);
  }
  // IEditController's setState and getState have the component's signature:
  // the one pair above serves both, so the host stores the same bytes for
  // the controller as for the processor, and restoring either restores all.

  int32 TONMARK_VST3_API getParameterCount() override { return kNumParams + 1; }

  tresult TONMARK_VST3_API getParameterInfo(int32 index, ParameterInfo& info) override {
    // Indices 0 to kNumParams - 1 are the core's parameters, with the index as id. The one after
    // them, kNumParams itself, is the program parameter with an id of its own.
    if (index < 0 || index > kNumParams) return kInvalidArgument;
    info = ParameterInfo{};
    info.unitId = kRootUnitId;
    if (index == kNumParams) {
      info.id = kProgramParamId;
      toUtf16("Program", info.title, 128);
      toUtf16("Program", info.shortTitle, 128);
      // A step count is one less than the number of choices, hence the last program and not the
      // number of programs.
      info.stepCount = kLastProgram;
      info.defaultNormalizedValue = 0.0;
      info.flags = ParameterInfo::kIsProgramChange | ParameterInfo::kIsList | ParameterInfo::kCanAutomate;
      return kResultOk;
    }
    const plugin::ParameterInfo p = core_->parameterInfo(index);
    info.id = static_cast<ParamID>(index);
    toUtf16(p.name, info.title, 128);
    toUtf16(p.name, info.shortTitle, 128);
    toUtf16(p.label, info.units, 128);
    info.stepCount = p.stepCount;
    info.defaultNormalizedValue = p.defaultValue;
    info.flags = ParameterInfo::kCanAutomate;
    if (p.stepCount > 0) info.flags |= ParameterInfo::kIsList;
    return kResultOk;
  }

  tresult TONMARK_VST3_API getParamStringByValue(ParamID id, ParamValue value, String128 string) override {
    if (string == nullptr || !validNormalized(value)) return kInvalidArgument;
    if (id == kProgramParamId) {
      toUtf16(core_->programName(programOf(value)), string, 128);
      return kResultOk;
    }
    // ParamID is unsigned, so this single comparison bounds the index before it is cast for the
    // core.
    if (id >= static_cast<ParamID>(kNumParams)) return kInvalidArgument;
    const std::string text = core_->parameterText(static_cast<int32>(id), static_cast<float>(value));
    if (text.empty()) return kResultFalse;
    toUtf16(text, string, 128);
    return kResultOk;
  }

  tresult TONMARK_VST3_API getParamValueByString(ParamID id, TChar* string, ParamValue& value) override {
    if (string == nullptr) return kInvalidArgument;
    const std::string text = fromUtf16(string, 128);
    if (id == kProgramParamId) {
      for (int32 p = 0; p < kNumPrograms; ++p) {
        // The name must match exactly, and the first match wins if two programs share a name.
        // programOf turns the value returned here back into the same index.
        if (core_->programName(p) == text) {
          value = static_cast<ParamValue>(p) / kLastProgram;
          return kResultOk;
        }
      }
      return kResultFalse;
    }
    if (id >= static_cast<ParamID>(kNumParams)) return kInvalidArgument;
    float v = 0.0f;
    if (!core_->parameterFromText(static_cast<int32>(id), text, v)) return kResultFalse;
    value = v;
    return kResultOk;
  }

  ParamValue TONMARK_VST3_API normalizedParamToPlain(ParamID id, ParamValue value) override {
    if (!validNormalized(value)) return 0.0;
    if (id == kProgramParamId) return programOf(value);
    if (id >= static_cast<ParamID>(kNumParams)) return 0.0;
    const int32 steps = core_->parameterInfo(static_cast<int32>(id)).stepCount;
    // With 4 steps 0.6 becomes 2.4 and then the plain value 2. A parameter without steps has the
    // same plain and normalized value.
    return steps > 0 ? std::round(value * steps) : value;
  }

  ParamValue TONMARK_VST3_API plainParamToNormalized(ParamID id, ParamValue plain) override {
    if (!std::isfinite(plain)) return 0.0;
    if (id == kProgramParamId) return std::clamp(plain, 0.0, static_cast<double>(kLastProgram)) / kLastProgram;
    if (id >= static_cast<ParamID>(kNumParams)) return 0.0;
    const int32 steps = core_->parameterInfo(static_cast<int32>(id)).stepCount;
    // The inverse of normalizedParamToPlain, clamped first: with 4 steps, 3 gives 0.75, and 9 is
    // cut to 4 and gives 1.0.
    return steps > 0 ? std::clamp(plain, 0.0, static_cast<double>(steps)) / steps : std::clamp(plain, 0.0, 1.0);
  }

  ParamValue TONMARK_VST3_API getParamNormalized(ParamID id) override {
    if (id == kProgramParamId) return static_cast<ParamValue>(core_->currentProgram()) / kLastProgram;
    if (id >= static_cast<ParamID>(kNumParams)) return 0.0;
    return core_->parameter(static_cast<int32>(id));
  }

  tresult TONMARK_VST3_API setParamNormalized(ParamID id, ParamValue value) override {
    if (!validNormalized(value)) return kInvalidArgument;
    if (id == kProgramParamId) {
      const int32 program = programOf(value);
      // Setting the current program again does nothing, so a host that writes back the value it
      // reread after the restart call does not set off another round.
      if (program != core_->currentProgram()) {
        core_->setProgram(program);
        if (handler_ != nullptr) handler_->restartComponent(kParamValuesChanged);
      }
      return kResultOk;
    }
    if (id >= static_cast<ParamID>(kNumParams)) return kInvalidArgument;
    core_->setParameter(static_cast<int32>(id), static_cast<float>(value));
    return kResultOk;
  }

  tresult TONMARK_VST3_API setComponentHandler(IComponentHandler* handler) override {
    if (handler == handler_) return kResultOk;
    // The new handler is counted before the old one is released. Null is accepted and just drops
    // the old one.
    if (handler != nullptr) handler->addRef();
    if (handler_ != nullptr) handler_->release();
    handler_ = handler;
    return kResultOk;
  }

  IPlugView* TONMARK_VST3_API createView(FIDString name) override {
    if (name == nullptr || std::strcmp(name, "editor") != 0 || !core_->hasEditor()) return nullptr;
    // One editor per instance: the core has one.
    if (view_ != nullptr) return nullptr;
    // On a failed allocation view_ stays null and the host gets null, so a later call can try
    // again.
    auto* view = new (std::nothrow) View(this, core_.get());
    view_ = view;
    return view;
  }

  // IUnitInfo: one unit (the plug-in) with the factory programs.
  int32 TONMARK_VST3_API getUnitCount() override { return 1; }

  tresult TONMARK_VST3_API getUnitInfo(int32 index, UnitInfo& info) override {
    if (index != 0) return kInvalidArgument;
    info = UnitInfo{};
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    toUtf16("Root", info.name, 128);
    info.programListId = kProgramListId;
    return kResultOk;
  }

  int32 TONMARK_VST3_API getProgramListCount() override { return 1; }

  tresult TONMARK_VST3_API getProgramListInfo(int32 index, ProgramListInfo& info) override {
    if (index != 0) return kInvalidArgument;
    info = ProgramListInfo{};
    info.id = kProgramListId;
    toUtf16("Factory Programs", info.name, 128);
    info.programCount = kNumPrograms;
    return kResultOk;
  }

  tresult TONMARK_VST3_API getProgramName(ProgramListID list, int32 index, String128 name) override {
    if (list != kProgramListId || index < 0 || index >= kNumPrograms || name == nullptr) return kInvalidArgument;
    toUtf16(core_->programName(index), name, 128);
    return kResultOk;
  }

  tresult TONMARK_VST3_API getProgramInfo(ProgramListID, int32, CString, String128) override { return kResultFalse; }
  tresult TONMARK_VST3_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
  tresult TONMARK_VST3_API getProgramPitchName(ProgramListID, int32, int16, String128) override {
    return kResultFalse;
  }
  UnitID TONMARK_VST3_API getSelectedUnit() override { return kRootUnitId; }
  tresult TONMARK_VST3_API selectUnit(UnitID id) override {
    return id == kRootUnitId ? kResultOk : kInvalidArgument;
  }
  tresult TONMARK_VST3_API getUnitByBus(MediaType type, BusDirection dir, int32 bus, int32 channel,
                                         UnitID& unit) override {
    if (type != kAudio || (dir != kInput && dir != kOutput) || bus != 0 || channel < -1 || channel > 1) {
      return kInvalidArgument;
    }
    unit = kRootUnitId;
    return kResultOk;
  }
  tresult TONMARK_VST3_API setUnitProgramData(int32, int32, IBStream*) override { return kNotImplemented; }

  // CoreListener: the editor's edits reach the host.
  void parameterEdited(int32_t index, float value) override {
    // The index check also keeps the shift below within the bits that gestures_ holds for
    // parameters.
    if (handler_ == nullptr || index < 0 || index >= kNumParams) return;
    const auto id = static_cast<ParamID>(index);
    // A change outside a gesture is a gesture of its own.
    const bool inGesture = (gestures_ & (1u << index)) != 0;
    // A lone edit is sent as begin, perform and end. During a gesture the host has already had its
    // begin, so perform goes alone.
    if (!inGesture) handler_->beginEdit(id);
    handler_->performEdit(id, value);
    if (!inGesture) handler_->endEdit(id);
  }
  void gestureBegan(int32_t index) override {
    if (handler_ == nullptr || index < 0 || index >= kNumParams) return;
    // Tells parameterEdited that the host already has an open edit for this parameter.
    gestures_ |= 1u << index;
    handler_->beginEdit(static_cast<ParamID>(index));
  }
  void gestureEnded(int32_t index) override {
    if (handler_ == nullptr || index < 0 || index >= kNumParams) return;
    gestures_ &= ~(1u << index);
    handler_->endEdit(static_cast<ParamID>(index));
  }
  void parametersChanged() override {
    if (handler_ != nullptr) handler_->restartComponent(kParamValuesChanged);
  }
  bool editorResizeRequested(int32_t width, int32_t height) override {
    return view_ != nullptr && view_->resize(width, height);
  }

  // The view is going away.
  void viewGone(View* view) {
    // Called from the view's destructor; once the pointer is null, createView can make another
    // editor.
    if (view_ == view) view_ = nullptr;
  }

  // On the GUI thread, from the editor's idle: a program change that came
  // through process is told to the host.
  void idle() {
    // The exchange reads and clears in one step, so a change flagged by process in between is not
    // lost. Several changes before a tick lead to one call.
    if (programChangedInProcess_.exchange(false) && handler_ != nullptr) {
      handler_->restartComponent(kParamValuesChanged);
    }
  }

 private:
  // One parameter point of the current block, with its offset in samples from the block's start.
  struct Change {
    int32 offset;
    ParamID id;
    ParamValue value;
  };
  // The array has a fixed size inside the object, so collecting changes allocates no memory during
  // process.
  static constexpr int32 kMaxChanges = 1024;

  // The process side of setParamNormalized. A new program is flagged here instead of told to
  // handler_, because that call is kept for the GUI thread and made in idle.
  void apply(ParamID id, ParamValue value) {
    if (!validNormalized(value)) return;
    if (id == kProgramParamId) {
      const int32 program = programOf(value);
      if (program != core_->currentProgram()) {
        core_->setProgram(program);
        programChangedInProcess_ = true;
      }
    } else if (id < static_cast<ParamID>(kNumParams)) {
      core_->setParameter(static_cast<int32>(id), static_cast<float>(value));
    }
  }

  int32 collectChanges(IParameterChanges* changes, int32 numSamples);

  std::unique_ptr<plugin::Core> core_;
  IComponentHandler* handler_ = nullptr;
  // Not counted: the view already holds a reference to this object, and a second one back would
  // keep both alive for good.
  View* view_ = nullptr;
  int initialized_ = 0;
  // One bit per core parameter, so kNumParams must not go above 32.
  uint32 gestures_ = 0;
  std::atomic<bool> programChangedInProcess_{false};
  // Sized in setupProcessing to the largest announced block, so that process need not allocate.
  std::vector<float> silence_;
  Change changes_[kMaxChanges];
  // The last value of each queue whose points did not all fit in changes_:
  // applied after the block, so the final value is never lost.
  bool lateSet_[kNumParams + 1] = {};
  // Indexed by parameter id, with the program in the extra last slot.
  ParamValue late_[kNumParams + 1] = {};
};

// Gathers the points of all queues into changes_ in order of offset and returns how many are
// filled; entries past that count are left from earlier blocks.
int32 Component::collectChanges(IParameterChanges* changes, int32 numSamples) {
  int32 used = 0;
  if (changes == nullptr) return 0;
  const int32 queues = changes->getParameterCount();
  for (int32 q = 0; q < queues; ++q) {
    IParamValueQueue* queue = changes->getParameterData(q);
    if (queue == nullptr) continue;
    const ParamID id = queue->getParameterId();
    const int32 slot = id == kProgramParamId ? kNumParams : static_cast<int32>(id);
    if (id != kProgramParamId && id >= static_cast<ParamID>(kNumParams)) continue;  // not ours
    const int32 points = queue->getPointCount();
    for (int32 p = 0; p < points; ++p) {
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(p, offset, value) != kResultOk || !validNormalized(value)) continue;
      // An offset equal to numSamples is allowed and takes effect after the block's last sample.
      offset = std::clamp(offset, 0, std::max(numSamples, 0));
      if (used < kMaxChanges) {
        // Insertion by offset, stable: points of one queue keep their order.
        int32 at = used++;
        // The strict comparison is what keeps equal offsets in order of arrival. With 0 and 64
        // stored, a point at 32 moves 64 up and lands between them.
        while (at > 0 && changes_[at - 1].offset > offset) {
          changes_[at] = changes_[at - 1];
          --at;
        }
        changes_[at] = Change{offset, id, value};
      } else {
        // Later points of the queue overwrite this slot, so the last one stands.
        lateSet_[slot] = true;
        late_[slot] = value;
      }
    }
  }
  return used;
}

tresult Component::process(ProcessData& data) {
  if (data.symbolicSampleSize != kSample32) return kInvalidArgument;
  const int32 frames = data.numSamples;
  if (frames < 0) return kInvalidArgument;
  // Done before the buffers are looked at, because a host may send changes with zero frames or
  // without buses, and they must still be applied.
  const int32 count = collectChanges(data.inputParameterChanges, frames);

  float* outs[2] = {nullptr, nullptr};
  const float* ins[2] = {nullptr, nullptr};
  bool silentInput = false;  // no input bus: silence, a block of it at a time
  bool audio = frames > 0 && data.numOutputs >= 1 && data.outputs != nullptr &&
               data.outputs[0].numChannels >= 2 && data.outputs[0].channelBuffers32 != nullptr;
  if (audio) {
    outs[0] = data.outputs[0].channelBuffers32[0];
    outs[1] = data.outputs[0].channelBuffers32[1];
    if (data.numInputs >= 1 && data.inputs != nullptr && data.inputs[0].numChannels >= 1 &&
        data.inputs[0].channelBuffers32 != nullptr) {
      ins[0] = data.inputs[0].channelBuffers32[0];
      // A mono input feeds both channels of the core.
      ins[1] = data.inputs[0].numChannels >= 2 ? data.inputs[0].channelBuffers32[1] : ins[0];
    } else if (!silence_.empty()) {
      ins[0] = ins[1] = silence_.data();
      silentInput = true;
    } else {
      // With no input and no silence_ prepared, the core is not run and the output buffers stay
      // untouched.
      audio = false;
    }
    if (outs[0] == nullptr || outs[1] == nullptr || ins[0] == nullptr || ins[1] == nullptr) audio = false;
  }

  int32 next = 0;
  int32 at = 0;
  if (audio) {
    // The block is cut at every change, each applied at its own sample.
    while (at < frames) {
      // Takes in all changes due by now, so the next one lies beyond at and every segment has at
      // least one sample. With 256 frames and changes at 0, 100, 100 and 256, the core runs 0 to
      // 100 and 100 to 256, and the last change waits for the loop after the audio.
      while (next < count && changes_[next].offset <= at) {
        apply(changes_[next].id, changes_[next].value);
        ++next;
      }
      int32 end = next < count ? std::min(frames, changes_[next].offset) : frames;
      // A block longer than silence_ is run in pieces that reread it from the start: with 512
      // zeros, 1200 frames become 512, 512 and 176.
      if (silentInput) end = std::min(end, at + static_cast<int32>(silence_.size()));
      const int32 from = silentInput ? 0 : at;
      const float* segIn[2] = {ins[0] + from, ins[1] + from};
      float* segOut[2] = {outs[0] + at, outs[1] + at};
      core_->process(segIn, segOut, end - at);
      at = end;
    }
    // Cleared because the core has written new output, and a flag left set would tell the host to
    // treat a channel as silent.
    data.outputs[0].silenceFlags = 0;
  }
  // Applies what the audio loop left: points at the block's very end, or all of them when no audio
  // ran.
  for (; next < count; ++next) apply(changes_[next].id, changes_[next].value);
  // These points found no room in changes_, so they come last. Clearing the flag keeps an old
  // value from returning in the next block.
  for (int32 slot = 0; slot <= kNumParams; ++slot) {
    if (!lateSet_[slot]) continue;
    lateSet_[slot] = false;
    apply(slot == kNumParams ? kProgramParamId : static_cast<ParamID>(slot), late_[slot]);
  }
  return kResultOk;
}

View::View(Component* owner, plugin::Core* core) : owner_(owner), core_(core) {
  // Released in the destructor; it lets the view use core_ even after the host has let go of the
  // component.
  owner_->addRef();
}

View::~View() {
  // Closes a still open editor first, while the reference to the owner keeps the core alive.
  removed();
  if (owner_ != nullptr) {
    // Must come before the release, which may destroy the owner.
    owner_->viewGone(this);
    owner_->release();
  }
}

void View::onTimer() {
  // Drops ticks and descriptor events that come in while no editor is open.
  if (!attached_) return;
  core_->idleEditor();
  // The owner's idle runs from here, so a program change flagged in process waits until an editor
  // is attached.
  if (owner_ != nullptr) owner_->idle();
}

// ---- the factory -----------------------------------------------------------

class Factory final : public IPluginFactory3 {
 public:
  explicit Factory(platform::PluginPlaces places) : places_(std::move(places)) {}

  tresult TONMARK_VST3_API queryInterface(const TUID iid, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (sameUid(iid, kFUnknownIid) || sameUid(iid, kIPluginFactoryIid) || sameUid(iid, kIPluginFactory2Iid) ||
        sameUid(iid, kIPluginFactory3Iid)) {
      *obj = static_cast<IPluginFactory3*>(this);
      return kResultOk;
    }
    return kNoInterface;
  }
  // Owned by whoever made it (the module: one static object for its life):
  // counting changes nothing.
  uint32 TONMARK_VST3_API addRef() override { return 1; }
  uint32 TONMARK_VST3_API release() override { return 1; }

  tresult TONMARK_VST3_API getFactoryInfo(PFactoryInfo* info) override {
    if (info == nullptr) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyText(info->vendor, sizeof info->vendor, plugin::kVendorName);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
  }

  int32 TONMARK_VST3_API countClasses() override { return 1; }

  tresult TONMARK_VST3_API getClassInfo(int32 index, PClassInfo* info) override {
    if (index != 0 || info == nullptr) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyUid(info->cid, kComponentCid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    copyText(info->name, sizeof info->name, plugin::kProductName);
    return kResultOk;
  }

  // Repeats the facts of getClassInfo and adds more; the three class info methods must be changed
  // together so that hosts see the same class in each.
  tresult TONMARK_VST3_API getClassInfo2(int32 index, PClassInfo2* info) override {
    if (index != 0 || info == nullptr) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyUid(info->cid, kComponentCid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    copyText(info->name, sizeof info->name, plugin::kProductName);
    info->classFlags = kDistributable;
    copyText(info->subCategories, sizeof info->subCategories, kSubCategories);
    copyText(info->vendor, sizeof info->vendor, plugin::kVendorName);
    copyText(info->version, sizeof info->version, plugin::kVersionText);
    copyText(info->sdkVersion, sizeof info->sdkVersion, kInterfaceVersion);
    return kResultOk;
  }

  tresult TONMARK_VST3_API getClassInfoUnicode(int32 index, PClassInfoW* info) override {
    if (index != 0 || info == nullptr) return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    copyUid(info->cid, kComponentCid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    // The 64 counts UTF-16 units; sizeof would give bytes, twice as many.
    toUtf16(plugin::kProductName, info->name, 64);
    info->classFlags = kDistributable;
    copyText(info->subCategories, sizeof info->subCategories, kSubCategories);
    toUtf16(plugin::kVendorName, info->vendor, 64);
    toUtf16(plugin::kVersionText, info->version, 64);
    toUtf16(kInterfaceVersion, info->sdkVersion, 64);
    return kResultOk;
  }

  tresult TONMARK_VST3_API setHostContext(FUnknown*) override { return kResultOk; }

  tresult TONMARK_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    // Both ids are raw identifier bytes despite their string type, so they are compared as ids and
    // never as text.
    if (cid == nullptr || iid == nullptr || !sameUid(cid, kComponentCid)) return kNoInterface;
    auto* component = new (std::nothrow) Component(places_);
    if (component == nullptr) return kOutOfMemory;
    if (!component->valid()) {
      // The core could not be made. Releasing the one reference held here destroys the component.
      component->release();
      return kOutOfMemory;
    }
    const tresult r = component->queryInterface(reinterpret_cast<const int8*>(iid), obj);
    // queryInterface took a reference for the caller, so the one from creation is dropped. If the
    // interface was refused, this destroys the component and obj stays null.
    component->release();
    return r;
  }

 private:
  static constexpr const char* kSubCategories = "Fx|Distortion";
  static constexpr const char* kInterfaceVersion = "VST 3.7.0";

  const platform::PluginPlaces places_;
};

// The deleter for FactoryPtr, needed because Factory's release frees nothing. It casts back to the
// real type before the delete.
void destroyFactory(IPluginFactory3* made) { delete static_cast<Factory*>(made); }

}  // namespace

IPluginFactory3* factory() {
  // Built at the first call and kept until the module goes, so the bundle's folders are worked out
  // once. The caller does not own the pointer.
  static Factory instance(bundlePlaces());
  return &instance;
}

FactoryPtr makeFactory(platform::PluginPlaces places) {
  // Makes a separate factory with the given places, which lives as long as the FactoryPtr.
  return FactoryPtr(new Factory(std::move(places)), destroyFactory);
}

platform::PluginPlaces bundlePlaces() {
  // <bundle>/Contents/<architecture>/<library>: the data is in
  // <bundle>/Contents/Resources.
  const std::string folder = platform::moduleFolder();
  if (folder.size() < 2) return platform::PluginPlaces(folder);
  // The last character of the folder is taken as its closing separator, so the search for the one
  // before it starts a place earlier.
  const std::string::size_type archEnd = folder.size() - 1;
  const std::string::size_type archStart = folder.find_last_of("/\\", archEnd - 1);
  if (archStart == std::string::npos) return platform::PluginPlaces(folder);
  const std::string contents = folder.substr(0, archStart + 1);
  const std::string::size_type nameStart = contents.find_last_of("/\\", contents.size() - 2);
  const std::string name = contents.substr(nameStart == std::string::npos ? 0 : nameStart + 1);
  // Outside a bundle layout the library's own folder is used for the data.
  if (name.size() < 9 || name.compare(0, 8, "Contents") != 0) return platform::PluginPlaces(folder);
  // The closing separator is copied from the folder, so its style is kept:
  // /p/A.vst3/Contents/x86_64-linux/ gives /p/A.vst3/Contents/Resources/.
  return platform::PluginPlaces(contents + "Resources" + folder.substr(archEnd));
}

}  // namespace vst3plugin
