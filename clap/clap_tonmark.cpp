/*
 * Runs one plugin::Core as a CLAP plug-in and lists the core's programs for a host's preset
 * browser. The host sees C records of function pointers; their captureless lambdas go back through
 * pluginData to the Instance that owns the core. Host parameter events go straight into the core
 * and cut the block where they fall, while the editor's edits wait in edits_ until process or
 * flush hands them to the host. hostKnows_ keeps the values the host last heard, so the editor's
 * timer can spot a silent change. init creates the core, and activate sizes the scratch buffers
 * that render falls back on.
 */
#include "clap/clap_tonmark.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "clap/edit_queue.h"
#include "plugin/editor_factory.h"
#include "plugin/plugin_core.h"

namespace tonmarkclap {
namespace {

using namespace clapabi;

constexpr uint32_t kNumParams = static_cast<uint32_t>(plugin::Core::kNumParameters);
// The period asked of the host's timer: at 30 ms the editor idles about 33 times a second, and
// rescanIfChangedUnheard runs at the same pace.
constexpr uint32_t kEditorIdleMs = 30;

// The list has no count beside it, so the closing nullptr is what ends it for the host.
const char* const kFeatures[] = {kFeatureAudioEffect, kFeatureDistortion, kFeatureStereo, nullptr};

const PluginDescriptor kDescriptor = {
    kVersion,
    kPluginId,
    plugin::kProductName,
    plugin::kVendorName,
    "",
    "",
    "",
    plugin::kVersionText,
    "Guitar amplifier: compressor, tone stage, pre-amp distortion, power amp, cabinet and room",
    kFeatures,
};

// The largest state the core reads: the bank chunk and its trailer.
constexpr size_t kMaxStateSize = plugin::kBankChunkBytes + plugin::kStateTrailerSize;

// Parameter ids are the core's own indexes, so one unsigned comparison is the whole check. A
// negative int32_t cast to Id becomes a huge number and fails it as well.
bool validParam(Id id) { return id < kNumParams; }

// A value the host sent, held to the parameter's range; false for NaN.
bool hostValue(double value, float& out) {
  // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would hand
  // it through. Infinities need no such test, they end at 0 or 1.
  if (std::isnan(value)) return false;
  out = static_cast<float>(std::clamp(value, 0.0, 1.0));
  return true;
}

// One plug-in instance: the CLAP record the host calls, the core behind it, and the listener the
// core reports to. Audio and main thread meet here through edits_, hostKnows_ and the core; the
// GUI fields and host extension pointers belong to the main thread's calls and requestFlush.
class Instance final : public plugin::CoreListener {
 public:
  // Only fills in the record. CLAP forbids calling the host while the plug-in is being created, so
  // the core and the host's extensions wait for init.
  explicit Instance(const Host* host) : host_(host) {
    plugin_.desc = &kDescriptor;
    plugin_.pluginData = this;
    plugin_.init = [](const Plugin* p) { return self(p)->init(); };
    // The host ends the object's life through this call; after it the record is gone too, since
    // plugin_ is a member of the deleted Instance.
    plugin_.destroy = [](const Plugin* p) { delete self(p); };
    plugin_.activate = [](const Plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) {
      return self(p)->activate(rate, minFrames, maxFrames);
    };
    plugin_.deactivate = [](const Plugin* p) { self(p)->deactivate(); };
    plugin_.startProcessing = [](const Plugin*) { return true; };
    plugin_.stopProcessing = [](const Plugin*) {};
    plugin_.reset = [](const Plugin* p) { self(p)->reset(); };
    plugin_.process = [](const Plugin* p, const Process* process) { return self(p)->process(process); };
    plugin_.getExtension = [](const Plugin* p, const char* id) { return self(p)->extension(id); };
    plugin_.onMainThread = [](const Plugin* p) { self(p)->onMainThread(); };
  }

  // The GUI goes first, as destroyGui closes the editor through the core. The core is then dropped
  // by hand: members die in reverse order of declaration, so left to itself it would outlive
  // edits_ and hostKnows_, which its listener calls use.
  ~Instance() override {
    destroyGui();
    core_.reset();
  }

  const Plugin* clap() const { return &plugin_; }

  static Instance* self(const Plugin* p) { return static_cast<Instance*>(p->pluginData); }

  // ---- The plug-in record ------------------------------------------

  bool init() {
    // A second init keeps the running core and its values.
    if (core_ != nullptr) return true;
    core_ = plugin::Core::create(this, createAmpEditor, platform::PluginPlaces::ofThisModule());
    if (core_ == nullptr) return false;
    // An extension that lacks a function used here is treated as absent as a whole. Later code can
    // then test just the pointer before a call.
    hostParams_ = static_cast<const HostParams*>(hostExtension(kExtParams));
    hostState_ = static_cast<const HostState*>(hostExtension(kExtState));
    hostTimers_ = static_cast<const HostTimerSupport*>(hostExtension(kExtTimerSupport));
    if (hostParams_ != nullptr && (hostParams_->rescan == nullptr || hostParams_->requestFlush == nullptr)) {
      hostParams_ = nullptr;
    }
    if (hostState_ != nullptr && hostState_->markDirty == nullptr) hostState_ = nullptr;
    if (hostTimers_ != nullptr && (hostTimers_->registerTimer == nullptr || hostTimers_->unregisterTimer == nullptr)) {
      hostTimers_ = nullptr;
    }
    // Start the record from the core's first values; otherwise the zeros in hostKnows_ would look
    // like unheard changes at the first timer tick.
    for (uint32_t i = 0; i < kNumParams; ++i) told(i, core_->parameter(static_cast<int32_t>(i)));
    return true;
  }

  // Sets the buffers up before the core is started, and leaves active_ false on any refusal. A
  // failed activation can therefore be tried again, while a second one without deactivate is
  // refused.
  bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    (void)minFrames;
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (core_ == nullptr || active_ || !(sampleRate > 0.0) || maxFrames == 0) return false;
    // Room for a missing channel or port, so process never allocates.
    const size_t frames = std::min<size_t>(maxFrames, 1u << 16);
    // An exception must not run out through the host's C call, so lack of memory becomes a plain
    // false.
    try {
      silence_.assign(frames, 0.0f);
      // Twice the length: the two output channels get a half each, so that a core writing both
      // never has them overlap. Silence is only read, and one run of it serves both inputs.
      spare_.assign(2 * frames, 0.0f);
    } catch (const std::bad_alloc&) {
      return false;
    }
    core_->setSampleRate(sampleRate);
    // The core is told the capped length, which is also the longest slice render passes once the
    // buffers exist. A host maximum of 100000 frames gives 65536 here, and render cuts such a
    // block into 65536 and 34464.
    core_->setBlockSize(static_cast<int32_t>(frames));
    core_->activate();
    active_ = true;
    return true;
  }

  // Without the guard a repeated call, or one after a failed activate, would reach a core that was
  // not started here. The scratch buffers keep their size until the next activate.
  void deactivate() {
    if (!active_) return;
    active_ = false;
    core_->deactivate();
  }

  void reset() {
    // The effect's resume: glides and the room start again from the
    // current values.
    core_->deactivate();
    core_->activate();
  }

  // ---- Processing (audio thread) -----------------------------------

  ProcessStatus process(const Process* p) {
    if (p == nullptr || core_ == nullptr) return kProcessError;
    // Edits leave before any audio is rendered; sendEdits stamps them with time 0, the first frame
    // of this block.
    sendEdits(p->outEvents);

    const uint32_t frames = p->framesCount;
    const InputEvents* in = p->inEvents;
    // A missing list or a list without its functions counts as empty, and the block still plays.
    const uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    uint32_t done = 0;
    // With 64 frames and events at 16, 16 and 40, this renders 0 to 16, applies both events,
    // renders 16 to 40, applies the third, and leaves 40 to 64 for the call after the loop.
    for (uint32_t i = 0; i < count; ++i) {
      const EventHeader* e = in->get(in, i);
      Id id = 0;
      float value = 0;
      if (!paramValue(e, id, value)) continue;
      // Sample-accurate: the block is cut at the event's frame.
      const uint32_t at = std::min(std::max(e->time, done), frames);
      // Two events on one frame, or one whose time lies behind done, leave nothing to render
      // between them; the value is simply applied at done. A time past the end was held to frames,
      // so it takes effect after the last sample.
      if (at > done) {
        render(p, done, at - done);
        done = at;
      }
      // Told right after it is set: the host already knows its own value, and the timer must not
      // answer it with a rescan.
      core_->setParameter(static_cast<int32_t>(id), value);
      told(id, value);
    }
    if (frames > done) render(p, done, frames - done);
    return kProcessContinue;
  }

  // frames frames from offset: the host's buffers where they are, ours for
  // a missing input (silence) or output (discarded).
  void render(const Process* p, uint32_t offset, uint32_t frames) {
    // A port pointer is looked at only when the count says there is one; CLAP may leave it unset
    // otherwise. Ports after the first are not read.
    const AudioBuffer* inPort = p->audioInputsCount > 0 ? p->audioInputs : nullptr;
    const AudioBuffer* outPort = p->audioOutputsCount > 0 ? p->audioOutputs : nullptr;
    const size_t room = silence_.size();
    while (frames > 0) {
      // No slice may be longer than the scratch buffers, or a missing channel would be read or
      // written past their end. With no scratch room the whole length is taken at once, and the
      // check below then decides whether it can play.
      const uint32_t n = room == 0 ? frames : static_cast<uint32_t>(std::min<size_t>(frames, room));
      const float* ins[2];
      float* outs[2];
      for (uint32_t c = 0; c < 2; ++c) {
        // Chosen anew for each slice, since offset moves through the host's buffers while silence_
        // and spare_ are used from their start each time.
        ins[c] = channel(inPort, c, offset, true);
        outs[c] = channel(outPort, c, offset, false);
        if (ins[c] == nullptr) ins[c] = room > 0 ? silence_.data() : nullptr;
        if (outs[c] == nullptr) outs[c] = room > 0 ? spare_.data() + c * room : nullptr;
      }
      // Without any buffer of ours (never activated) nothing can play.
      if (ins[0] == nullptr || ins[1] == nullptr || outs[0] == nullptr || outs[1] == nullptr) return;
      core_->process(ins, outs, static_cast<int32_t>(n));
      offset += n;
      frames -= n;
    }
  }

  // Channel c of a port at offset, or none; a mono input port's one
  // channel feeds both inputs.
  static float* channel(const AudioBuffer* port, uint32_t c, uint32_t offset, bool input) {
    // For a mono port, channel 1 of an input becomes channel 0, but channel 1 of an output gives
    // nullptr and render sends it to spare_. Folding outputs the same way would make the second
    // channel overwrite the first.
    if (port == nullptr || port->data32 == nullptr || port->channelCount == 0) return nullptr;
    if (c >= port->channelCount) {
      if (!input || port->channelCount != 1) return nullptr;
      c = 0;
    }
    float* data = port->data32[c];
    return data != nullptr ? data + offset : nullptr;
  }

  // Parameter traffic without audio, for when no block is running. Event times are ignored because
  // there is nothing to cut; the list order still decides which of two values for one parameter
  // stays.
  void flush(const InputEvents* in, const OutputEvents* out) {
    if (core_ == nullptr) return;
    const uint32_t count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size(in) : 0;
    for (uint32_t i = 0; i < count; ++i) {
      Id id = 0;
      float value = 0;
      if (paramValue(in->get(in, i), id, value)) {
        core_->setParameter(static_cast<int32_t>(id), value);
        told(id, value);
      }
    }
    sendEdits(out);
  }

  // A parameter value event for one of ours, with a value to apply.
  static bool paramValue(const EventHeader* e, Id& id, float& value) {
    if (e == nullptr || e->spaceId != kCoreEventSpace || e->type != kEventParamValue) return false;
    // The size is checked before the cast, so a short record is never read beyond its end.
    if (e->size < sizeof(EventParamValue)) return false;
    const auto* v = reinterpret_cast<const EventParamValue*>(e);
    if (!validParam(v->paramId) || !hostValue(v->value, value)) return false;
    id = v->paramId;
    return true;
  }

  // The editor's gestures and values, in order, as long as the host's list
  // takes them; what it refuses waits for the next block.
  void sendEdits(const OutputEvents* out) {
    // Without a list to push to, the edits stay in the ring for a later block or flush.
    if (out == nullptr || out->tryPush == nullptr) return;
    Edit edit;
    // Peek first and pop only after the host has taken the event. A refusal leaves the edit at the
    // front, so a gesture's begin, values and end keep their order across blocks.
    while (edits_.peek(edit)) {
      bool pushed;
      if (edit.kind == Edit::kValue) {
        EventParamValue e{};
        e.header = {sizeof e, 0, kCoreEventSpace, kEventParamValue, kEventIsLive};
        e.paramId = edit.param;
        // The value -1 is CLAP's wildcard for note, port, channel and key: the edit is for the
        // plug-in as a whole, not for one voice.
        e.noteId = -1;
        e.portIndex = -1;
        e.channel = -1;
        e.key = -1;
        e.value = edit.value;
        pushed = out->tryPush(out, &e.header);
      } else {
        EventParamGesture e{};
        const uint16_t type = edit.kind == Edit::kBegin ? kEventParamGestureBegin : kEventParamGestureEnd;
        e.header = {sizeof e, 0, kCoreEventSpace, type, kEventIsLive};
        e.paramId = edit.param;
        pushed = out->tryPush(out, &e.header);
      }
      if (!pushed) return;
      edits_.pop(edit);
    }
  }

  // ---- The editor's edits (main thread) ----------------------------

  void parameterEdited(int32_t index, float value) override {
    // told indexes hostKnows_ without a check of its own, so the test must come first. It is
    // recorded here, not when the event goes out, or a timer tick in between would take the edit
    // for an unheard change.
    if (validParam(uint32_t(index))) told(uint32_t(index), value);
    queueEdit({Edit::kValue, uint32_t(index), value});
  }
  void gestureBegan(int32_t index) override { queueEdit({Edit::kBegin, uint32_t(index), 0.0f}); }
  // The state is marked as changed once at the end of a gesture; the values in between only queue
  // their events.
  void gestureEnded(int32_t index) override {
    queueEdit({Edit::kEnd, uint32_t(index), 0.0f});
    markDirty();
  }
  void parametersChanged() override {
    rescanValues();
    markDirty();
  }
  bool editorResizeRequested(int32_t width, int32_t height) override {
    (void)width;
    (void)height;
    // The editor keeps its size; setGuiSize takes the present size and no other.
    return false;
  }

  void queueEdit(const Edit& edit) {
    if (!validParam(edit.param)) return;
    if (!edits_.push(edit)) {
      // The ring is full (no block or flush for a long while): the host
      // reads every value again instead.
      rescanValues();
      return;
    }
    // Asks for a flush because a host that is not processing might otherwise leave the edit in the
    // ring.
    if (hostParams_ != nullptr) hostParams_->requestFlush(host_);
  }

  // The values are noted before the host is called, so the record is already up to date if the
  // host reads parameters from inside rescan.
  void rescanValues() {
    for (uint32_t i = 0; i < kNumParams; ++i) told(i, core_->parameter(static_cast<int32_t>(i)));
    if (hostParams_ != nullptr) hostParams_->rescan(host_, kParamRescanValues | kParamRescanText);
  }

  // The value the host last heard of for each parameter (from its own
  // events, the editor's edits or a rescan); any thread.
  void told(Id id, float value) { hostKnows_[id].store(std::bit_cast<uint32_t>(value), std::memory_order_relaxed); }

  // Values that changed without the host hearing of it (a quick setting of
  // the editor sets them as the plain VST 2 setParameter does, telling no
  // host): the host reads them again, which records no automation.
  void rescanIfChangedUnheard() {
    // One difference is enough, since rescanValues covers all parameters. If the audio thread sets
    // a value between the two reads, the cost is an extra rescan.
    for (uint32_t i = 0; i < kNumParams; ++i) {
      const uint32_t now = std::bit_cast<uint32_t>(core_->parameter(static_cast<int32_t>(i)));
      // Compared as bits, so that a NaN would equal itself and not cause a rescan at each tick.
      if (now != hostKnows_[i].load(std::memory_order_relaxed)) {
        rescanValues();
        return;
      }
    }
  }
  void markDirty() {
    if (hostState_ != nullptr) hostState_->markDirty(host_);
  }

  void onMainThread() {}

  // ---- Parameters --------------------------------------------------

  bool paramInfo(uint32_t index, ParamInfo* info) const {
    if (info == nullptr || index >= kNumParams) return false;
    const plugin::ParameterInfo p = core_->parameterInfo(static_cast<int32_t>(index));
    // Fields not set below reach the host as zero, not as whatever its memory held.
    std::memset(info, 0, sizeof *info);
    info->id = index;
    info->flags = kParamIsAutomatable | (p.stepCount > 0 ? kParamIsStepped : 0u);
    copyText(info->name, sizeof info->name, p.name);
    copyText(info->module, sizeof info->module, "");
    info->minValue = 0.0;
    info->maxValue = p.stepCount > 0 ? static_cast<double>(p.stepCount) : 1.0;
    info->defaultValue = p.stepCount > 0 ? std::round(p.defaultValue) : p.defaultValue;
    return true;
  }

  bool paramValueOf(Id id, double* value) const {
    if (value == nullptr || !validParam(id)) return false;
    *value = core_->parameter(static_cast<int32_t>(id));
    return true;
  }

  // The VST 2 display text, with the unit after a space where there is one.
  bool valueToText(Id id, double value, char* buffer, uint32_t capacity) const {
    float v = 0;
    if (buffer == nullptr || capacity == 0 || !validParam(id) || !hostValue(value, v)) return false;
    const int32_t index = static_cast<int32_t>(id);
    std::string text = core_->parameterText(index, v);
    if (text.empty()) return false;
    // The unit is added only when there is one: text "3.5" with label "dB" reads "3.5 dB", and
    // without a label it stays "3.5".
    const char* label = core_->parameterInfo(index).label;
    if (label != nullptr && label[0] != 0) text += std::string(" ") + label;
    copyText(buffer, capacity, text.c_str());
    return true;
  }

  bool textToValue(Id id, const char* text, double* value) const {
    if (text == nullptr || value == nullptr || !validParam(id)) return false;
    float v = 0;
    // The NaN test is needed for the same reason as in hostValue: the clamp after it would let NaN
    // through to the host.
    if (!core_->parameterFromText(static_cast<int32_t>(id), text, v) || std::isnan(v)) return false;
    *value = std::clamp(static_cast<double>(v), 0.0, 1.0);
    return true;
  }

  static void copyText(char* to, size_t capacity, const char* from) {
    if (capacity == 0) return;
    // Cuts the text to fit and ends it with a zero in either case: "Distortion" into 8 bytes gives
    // the 7 characters "Distort" and the zero.
    const size_t n = std::min(std::strlen(from), capacity - 1);
    std::memcpy(to, from, n);
    to[n] = 0;
  }

  // ---- State (main thread) -----------------------------------------

  bool saveState(const OutputStream* stream) const {
    if (stream == nullptr || stream->write == nullptr) return false;
    const std::vector<uint8_t> state = core_->saveState();
    size_t written = 0;
    // A stream may take less than it is offered: of 1000 bytes it may accept 600, and the next
    // turn offers the other 400. Zero counts as failure too, or a stream that takes nothing would
    // loop forever.
    while (written < state.size()) {
      const int64_t n = stream->write(stream, state.data() + written, state.size() - written);
      if (n <= 0) return false;
      written += static_cast<size_t>(n);
    }
    return true;
  }

  // Gathers the whole stream before the core sees any of it, so a read error leaves the present
  // state as it was.
  bool loadState(const InputStream* stream) {
    if (stream == nullptr || stream->read == nullptr) return false;
    // Read to the end, never more than the largest state and one byte.
    std::vector<uint8_t> data(kMaxStateSize + 1);
    // The spare byte shows up an oversized stream: its size comes out above kMaxStateSize, where a
    // buffer of just that length would make it look like a full state.
    size_t size = 0;
    while (size < data.size()) {
      const int64_t n = stream->read(stream, data.data() + size, data.size() - size);
      if (n < 0) return false;
      if (n == 0) break;
      // Held to the room left, in case a stream reports more than it was asked for; size can then
      // never pass the end of data.
      size += static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(n), data.size() - size));
    }
    return takeState(data.data(), size);
  }

  // The effect takes a state on the main thread also while a block runs
  // (its values are single atomic words, the chain takes changes from any
  // thread); the host then reads the values again.
  bool takeState(const uint8_t* data, size_t size) {
    // A state the core refuses causes no rescan. Unlike loadPreset, a load does not mark the state
    // dirty, as the host has just supplied it.
    if (!core_->loadState(data, size)) return false;
    rescanValues();
    return true;
  }

  // ---- Presets (main thread) ---------------------------------------

  // A factory program from the preset browser: the program of the bank is
  // chosen, as a VST 2 host's program menu does (the load key is its
  // number, see the preset provider).
  bool loadPreset(uint32_t kind, const char* location, const char* key) {
    int32_t program = -1;
    const auto* hostPresets = static_cast<const HostPresetLoad*>(hostExtension(kExtPresetLoad));
    // The kind is tested first, so program is set only for a key inside the plug-in; on the error
    // path it is still -1 and is not used.
    if (kind != kPresetLocationPlugin || !programFromKey(key, program)) {
      if (hostPresets != nullptr && hostPresets->onError != nullptr) {
        hostPresets->onError(host_, kind, location, key, 0, "Tonmark has no such preset");
      }
      return false;
    }
    core_->setProgram(program);
    rescanValues();
    markDirty();
    // The host hears of success only after the program is set and its values are rescanned.
    if (hostPresets != nullptr && hostPresets->loaded != nullptr) hostPresets->loaded(host_, kind, location, key);
    return true;
  }

  // "0" .. "15", nothing else.
  static bool programFromKey(const char* key, int32_t& program) {
    // At most two digits keeps n at 99 or less, so the sum below cannot overflow.
    if (key == nullptr || key[0] == 0 || std::strlen(key) > 2) return false;
    int32_t n = 0;
    for (const char* c = key; *c != 0; ++c) {
      if (*c < '0' || *c > '9') return false;
      n = n * 10 + (*c - '0');
    }
    // Each program has just one spelling: "7" is taken and "07" is not, while "0" alone passes.
    // For "15" the loop gives 1, then 1 * 10 + 5.
    if ((key[0] == '0' && key[1] != 0) || n >= plugin::Core::kNumPrograms) return false;
    program = n;
    return true;
  }

  // ---- GUI (main thread) -------------------------------------------

  static bool isX11(const char* api) { return api != nullptr && std::strcmp(api, kWindowApiX11) == 0; }

  // X11 and embedded only; a floating window is refused here, and createGui relies on this same
  // test.
  bool guiApiSupported(const char* api, bool floating) const {
    return core_ != nullptr && core_->hasEditor() && isX11(api) && !floating;
  }

  bool createGui(const char* api, bool floating) {
    if (guiCreated_ || !guiApiSupported(api, floating)) return false;
    // The editor draws and reads its input at every idle: without the
    // host's timers it could not run.
    if (hostTimers_ == nullptr) return false;
    // Nothing is marked as created until the timer is registered, so a failure here leaves nothing
    // to undo. The window itself is opened later, by setParent.
    if (!hostTimers_->registerTimer(host_, kEditorIdleMs, &timerId_)) return false;
    guiCreated_ = true;
    parent_ = 0;
    return true;
  }

  // Can be called twice, since the destructor calls it whether or not the host did. The editor is
  // closed before its timer is given up, and the id is cleared so that a late tick matches
  // nothing.
  void destroyGui() {
    if (!guiCreated_) return;
    if (core_ != nullptr) core_->closeEditor();
    if (hostTimers_ != nullptr && timerId_ != kInvalidId) hostTimers_->unregisterTimer(host_, timerId_);
    timerId_ = kInvalidId;
    guiCreated_ = false;
    parent_ = 0;
  }

  bool guiSize(uint32_t* width, uint32_t* height) const {
    if (width == nullptr || height == nullptr || core_ == nullptr) return false;
    int32_t w = 0, h = 0;
    if (!core_->editorSize(w, h)) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
  }

  // Agrees to a size only if it is the one the editor has already, and changes nothing.
  bool setGuiSize(uint32_t width, uint32_t height) const {
    uint32_t w = 0, h = 0;
    return guiSize(&w, &h) && w == width && h == height;
  }

  // Opens the editor at once, without waiting for show. The parent is remembered so that showGui
  // can build the window again after a hide.
  bool setParent(const clapabi::Window* window) {
    if (!guiCreated_ || window == nullptr || !isX11(window->api) || window->x11 == 0) return false;
    parent_ = window->x11;
    return openEditor();
  }

  bool openEditor() {
    void* native = reinterpret_cast<void*>(static_cast<uintptr_t>(parent_));
    return core_->openEditor(native);
  }

  // Hidden, the editor's window is gone; shown again, it is built anew in
  // the same parent (as the VST 2 editor is at every opening).
  bool showGui() {
    // Refused until setParent has given a window: createGui and destroyGui both set parent_ back
    // to 0.
    if (!guiCreated_ || parent_ == 0) return false;
    return core_->editorOpen() || openEditor();
  }
  // Closes the editor but leaves guiCreated_, the timer and the parent in place, which is what
  // showGui needs to open it again.
  bool hideGui() {
    if (!guiCreated_) return false;
    core_->closeEditor();
    return true;
  }

  void onTimer(Id timerId) {
    // Ticks for another timer, or one that arrives after the GUI is gone, must not reach the
    // editor.
    if (!guiCreated_ || timerId != timerId_) return;
    core_->idleEditor();
    rescanIfChangedUnheard();
  }

  // ---- Extensions --------------------------------------------------

  const void* hostExtension(const char* id) const {
    if (host_ == nullptr || host_->getExtension == nullptr) return nullptr;
    return host_->getExtension(host_, id);
  }

  // Defined after the tables below, because it returns their addresses and their lambdas in turn
  // need the complete Instance.
  const void* extension(const char* id) const;

 private:

  Plugin plugin_{};
  const Host* host_;
  std::unique_ptr<plugin::Core> core_;
  const HostParams* hostParams_ = nullptr;
  const HostState* hostState_ = nullptr;
  const HostTimerSupport* hostTimers_ = nullptr;
  bool active_ = false;

  std::vector<float> silence_;
  std::vector<float> spare_;
  EditQueue edits_;

  // The floats are kept as their bits in atomics because the audio thread and the main thread both
  // write them. Relaxed order is enough: each entry stands alone and guards no other data.
  std::array<std::atomic<uint32_t>, kNumParams> hostKnows_{};

  bool guiCreated_ = false;
  unsigned long parent_ = 0;
  Id timerId_ = kInvalidId;
};

const PluginAudioPorts kAudioPorts = {
    [](const Plugin*, bool) -> uint32_t { return 1; },
    [](const Plugin*, uint32_t index, bool isInput, AudioPortInfo* info) {
      if (info == nullptr || index != 0) return false;
      std::memset(info, 0, sizeof *info);
      info->id = 0;
      std::strcpy(info->name, isInput ? "Input" : "Output");
      info->flags = kAudioPortIsMain;
      info->channelCount = 2;
      info->portType = kPortStereo;
      // Names port 0 as the pair of the port on the other side, so the host may pass the same
      // buffer for input and output. The core's process therefore has to work in place.
      info->inPlacePair = 0;
      return true;
    },
};

// Each entry only passes the call on to the Instance, with ids and indexes being the same numbers
// from 0 to kNumParams - 1.
const PluginParams kParams = {
    [](const Plugin*) { return kNumParams; },
    [](const Plugin* p, uint32_t index, ParamInfo* info) { return Instance::self(p)->paramInfo(index, info); },
    [](const Plugin* p, Id id, double* value) { return Instance::self(p)->paramValueOf(id, value); },
    [](const Plugin* p, Id id, double value, char* buffer, uint32_t capacity) {
      return Instance::self(p)->valueToText(id, value, buffer, capacity);
    },
    [](const Plugin* p, Id id, const char* text, double* value) {
      return Instance::self(p)->textToValue(id, text, value);
    },
    [](const Plugin* p, const InputEvents* in, const OutputEvents* out) { Instance::self(p)->flush(in, out); },
};

const PluginState kState = {
    [](const Plugin* p, const OutputStream* stream) { return Instance::self(p)->saveState(stream); },
    [](const Plugin* p, const InputStream* stream) { return Instance::self(p)->loadState(stream); },
};

const PluginLatency kLatency = {[](const Plugin*) -> uint32_t { return 0; }};

const PluginGui kGui = {
    [](const Plugin* p, const char* api, bool floating) { return Instance::self(p)->guiApiSupported(api, floating); },
    [](const Plugin*, const char** api, bool* floating) {
      if (api == nullptr || floating == nullptr) return false;
      *api = kWindowApiX11;
      *floating = false;
      return true;
    },
    [](const Plugin* p, const char* api, bool floating) { return Instance::self(p)->createGui(api, floating); },
    [](const Plugin* p) { Instance::self(p)->destroyGui(); },
    [](const Plugin*, double) { return false; },  // drawn in physical pixels, at the skin's size
    [](const Plugin* p, uint32_t* width, uint32_t* height) { return Instance::self(p)->guiSize(width, height); },
    [](const Plugin*) { return false; },
    [](const Plugin*, GuiResizeHints*) { return false; },
    [](const Plugin* p, uint32_t* width, uint32_t* height) { return Instance::self(p)->guiSize(width, height); },
    [](const Plugin* p, uint32_t width, uint32_t height) { return Instance::self(p)->setGuiSize(width, height); },
    [](const Plugin* p, const clapabi::Window* window) { return Instance::self(p)->setParent(window); },
    [](const Plugin*, const clapabi::Window*) { return false; },  // embedded only
    [](const Plugin*, const char*) {},
    [](const Plugin* p) { return Instance::self(p)->showGui(); },
    [](const Plugin* p) { return Instance::self(p)->hideGui(); },
};

const PluginTimerSupport kTimers = {[](const Plugin* p, Id id) { Instance::self(p)->onTimer(id); }};

const PluginPresetLoad kPresetLoad = {
    [](const Plugin* p, uint32_t kind, const char* location, const char* key) {
      return Instance::self(p)->loadPreset(kind, location, key);
    },
};

const void* Instance::extension(const char* id) const {
  if (id == nullptr) return nullptr;
  if (std::strcmp(id, kExtAudioPorts) == 0) return &kAudioPorts;
  if (std::strcmp(id, kExtParams) == 0) return &kParams;
  if (std::strcmp(id, kExtState) == 0) return &kState;
  if (std::strcmp(id, kExtLatency) == 0) return &kLatency;
  if (std::strcmp(id, kExtTimerSupport) == 0) return &kTimers;
  if (std::strcmp(id, kExtPresetLoad) == 0 || std::strcmp(id, kExtPresetLoadCompat) == 0) return &kPresetLoad;
  // The GUI is offered only once init has made a core that has an editor, so a host without that
  // answer sees a plug-in with no window.
  if (std::strcmp(id, kExtGui) == 0 && core_ != nullptr && core_->hasEditor()) return &kGui;
  return nullptr;
}

// ---- Preset discovery ------------------------------------------------

const PresetProviderDescriptor kProviderDescriptor = {
    kVersion,
    "com.velkora.tonmark.programs",
    "Velkora Tonmark programs",
    plugin::kVendorName,
};

// The programs of the default bank beside the library, inside the plug-in
// (location kind plugin), each with its number as load key.
class Provider {
 public:
  explicit Provider(const PresetIndexer* indexer) : indexer_(indexer) {
    provider_.desc = &kProviderDescriptor;
    provider_.providerData = this;
    provider_.init = [](const PresetProvider* p) { return self(p)->init(); };
    // As with the plug-in, the record lives inside the object, so the host must not touch it after
    // destroy.
    provider_.destroy = [](const PresetProvider* p) { delete self(p); };
    provider_.getMetadata = [](const PresetProvider* p, uint32_t kind, const char* location,
                               const PresetMetadataReceiver* receiver) {
      return self(p)->metadata(kind, location, receiver);
    };
    provider_.getExtension = [](const PresetProvider*, const char*) -> const void* { return nullptr; };
  }
  const PresetProvider* clap() const { return &provider_; }

 private:
  static Provider* self(const PresetProvider* p) { return static_cast<Provider*>(p->providerData); }

  // Declares one location with a null path, since the programs are inside the plug-in and not in
  // files. metadata expects the same kind and null path back.
  bool init() {
    if (indexer_->declareLocation == nullptr) return false;
    const PresetLocation location = {kPresetIsFactoryContent, "Tonmark programs", kPresetLocationPlugin, nullptr};
    return indexer_->declareLocation(indexer_, &location);
  }

  bool metadata(uint32_t kind, const char* location, const PresetMetadataReceiver* receiver) {
    if (receiver == nullptr || receiver->beginPreset == nullptr) return false;
    if (kind != kPresetLocationPlugin || location != nullptr) {
      if (receiver->onError != nullptr) receiver->onError(receiver, 0, "Tonmark has presets only inside the plug-in");
      return false;
    }
    // A short-lived core, with no listener and no editor, made just to read the program names; it
    // is freed when the call returns.
    const std::unique_ptr<plugin::Core> core = plugin::Core::create(nullptr, nullptr, platform::PluginPlaces::ofThisModule());
    if (core == nullptr) return false;
    const UniversalPluginId id = {"clap", kPluginId};
    for (int32_t p = 0; p < plugin::Core::kNumPrograms; ++p) {
      const std::string name = core->programName(p);
      // The key is the plain decimal number, the form programFromKey reads back: program 7 becomes
      // "7", with no leading zero.
      const std::string key = std::to_string(p);
      // The host can end the list early by returning false; that is its choice and not an error,
      // so the result is still true.
      if (!receiver->beginPreset(receiver, name.c_str(), key.c_str())) break;
      if (receiver->addPluginId != nullptr) receiver->addPluginId(receiver, &id);
      if (receiver->setFlags != nullptr) receiver->setFlags(receiver, kPresetIsFactoryContent);
      if (receiver->addCreator != nullptr) receiver->addCreator(receiver, plugin::kVendorName);
    }
    return true;
  }

  PresetProvider provider_{};
  const PresetIndexer* indexer_;
};

}  // namespace

const PresetProviderDescriptor& presetProviderDescriptor() { return kProviderDescriptor; }

// Gives a provider only for the id in its own descriptor. The host owns it from here and ends it
// through the record's destroy.
const PresetProvider* createPresetProvider(const PresetIndexer* indexer, const char* providerId) {
  if (indexer == nullptr || providerId == nullptr || std::strcmp(providerId, kProviderDescriptor.id) != 0) {
    return nullptr;
  }
  auto* provider = new (std::nothrow) Provider(indexer);
  return provider != nullptr ? provider->clap() : nullptr;
}

const PluginDescriptor& descriptor() { return kDescriptor; }

// Needs a host that speaks CLAP 1 or later. The result is owned by the host and has no core until
// its init is called; nullptr also stands for no memory.
const Plugin* createPlugin(const Host* host) {
  if (host == nullptr || host->clapVersion.major < 1) return nullptr;
  auto* instance = new (std::nothrow) Instance(host);
  return instance != nullptr ? instance->clap() : nullptr;
}

}  // namespace tonmarkclap
