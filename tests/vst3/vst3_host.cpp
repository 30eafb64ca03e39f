/*
 * Plays the host's part for a VST 3 plug-in, so that tests can drive it without a real one. A
 * module is loaded and gives its factory, an instance is made from the factory, and start, render
 * and stop take it through the processing states. The module must outlive the instance, whose
 * destructor still calls into the library. The streams, parameter queues, handler and frame handed
 * to the plug-in stay owned by the host side, and their reference counts never delete them. What
 * the plug-in calls back is recorded in plain vectors for tests to read.
 */
#include "tests/vst3/vst3_host.h"

#include <algorithm>
#include <cstring>

#include "platform/dynamic_library.h"

#ifndef _WIN32
#include <poll.h>
#endif

namespace vst3host {

using namespace vst3;

namespace {

bool is(const TUID iid, const Uid& id) { return sameUid(iid, id); }

// One parameter's points in a block.
class Queue final : public IParamValueQueue {
 public:
  tresult TONMARK_VST3_API queryInterface(const TUID iid, void** obj) override {
    *obj = nullptr;
    // No reference is taken for the caller, since the queue belongs to its ParameterChanges and
    // goes with it.
    if (is(iid, kFUnknownIid) || is(iid, kIParamValueQueueIid)) {
      *obj = this;
      return kResultOk;
    }
    return kNoInterface;
  }
  uint32 TONMARK_VST3_API addRef() override { return 1; }
  uint32 TONMARK_VST3_API release() override { return 1; }
  ParamID TONMARK_VST3_API getParameterId() override { return id; }
  int32 TONMARK_VST3_API getPointCount() override { return static_cast<int32>(points.size()); }
  tresult TONMARK_VST3_API getPoint(int32 index, int32& offset, ParamValue& value) override {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    offset = points[static_cast<size_t>(index)].first;
    value = points[static_cast<size_t>(index)].second;
    return kResultOk;
  }
  // Points are kept in the order they are added, not sorted, so callers add them by rising offset.
  // The index handed back is the size before the append: 2 for the third point.
  tresult TONMARK_VST3_API addPoint(int32 offset, ParamValue value, int32& index) override {
    index = getPointCount();
    points.push_back({offset, value});
    return kResultOk;
  }
  ParamID id = 0;
  std::vector<std::pair<int32, ParamValue>> points;
};

}  // namespace

// The queues are held by pointer, so one already handed out stays where it is when the list grows.
struct ParameterChanges::Queues {
  std::vector<std::unique_ptr<Queue>> list;
};

ParameterChanges::ParameterChanges() : queues_(std::make_unique<Queues>()) {}
// Defined here because destroying queues_ needs the complete Queues type, which the header only
// declares.
ParameterChanges::~ParameterChanges() = default;

tresult ParameterChanges::queryInterface(const TUID iid, void** obj) {
  *obj = nullptr;
  if (is(iid, kFUnknownIid) || is(iid, kIParameterChangesIid)) {
    *obj = this;
    return kResultOk;
  }
  return kNoInterface;
}

int32 ParameterChanges::getParameterCount() { return static_cast<int32>(queues_->list.size()); }

IParamValueQueue* ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return queues_->list[static_cast<size_t>(index)].get();
}

// Gives the queue that already exists for id, or appends an empty one. Two changes of parameter 6
// thus end up as two points in one queue, keeping one queue per parameter.
IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  auto& list = queues_->list;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i]->id == id) {
      index = static_cast<int32>(i);
      return list[i].get();
    }
  }
  list.push_back(std::make_unique<Queue>());
  list.back()->id = id;
  index = static_cast<int32>(list.size() - 1);
  return list.back().get();
}

void ParameterChanges::add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  // index first receives the queue's place and is then overwritten with the point's; neither is
  // used further.
  addParameterData(id, index)->addPoint(offset, value, index);
}

std::string text(const char16* s) {
  std::string out;
  // Converted unit by unit: anything from 0x80 up becomes '?', so a surrogate pair gives two of
  // them.
  for (size_t i = 0; s[i] != 0 && i < 128; ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return out;
}

std::string bundleLibrary(const std::string& bundle) {
#ifdef _WIN32
  return bundle + "\\Contents\\x86_64-win\\Tonmark.vst3";
#else
  return bundle + "/Contents/x86_64-linux/Tonmark.so";
#endif
}

Module::~Module() {
  if (library_ == nullptr) return;
#ifdef _WIN32
  using Exit = bool(TONMARK_VST3_API*)();
  // The exit export has to run while the library is still mapped, so it comes before freeLibrary;
  // a module without one is just unloaded.
  if (auto exitDll = reinterpret_cast<Exit>(symbol("ExitDll"))) exitDll();
#else
  using Exit = bool (*)();
  if (auto moduleExit = reinterpret_cast<Exit>(symbol("ModuleExit"))) moduleExit();
#endif
  platform::freeLibrary(library_);
}

void* Module::symbol(const char* name) const {
  return library_ != nullptr ? platform::librarySymbol(library_, name) : nullptr;
}

bool Module::load(const std::string& path) {
  // library_ stays set when a later step fails, so the destructor still frees the library.
  library_ = platform::loadLibrary(path, &error_);
  if (library_ == nullptr) return false;
#ifdef _WIN32
  using Entry = bool(TONMARK_VST3_API*)();
  auto entry = reinterpret_cast<Entry>(symbol("InitDll"));
  if (entry == nullptr || !entry()) {
    error_ = "InitDll missing or failed";
    return false;
  }
#else
  using Entry = bool (*)(void*);
  auto entry = reinterpret_cast<Entry>(symbol("ModuleEntry"));
  // The Linux entry function takes the library's handle, unlike InitDll, which takes nothing. It
  // must succeed before the factory is asked for.
  if (entry == nullptr || !entry(library_)) {
    error_ = "ModuleEntry missing or failed";
    return false;
  }
#endif
  using GetFactory = IPluginFactory*(TONMARK_VST3_API*)();
  auto get = reinterpret_cast<GetFactory>(symbol("GetPluginFactory"));
  if (get == nullptr) {
    error_ = "no GetPluginFactory";
    return false;
  }
  factory_ = get();
  if (factory_ == nullptr) error_ = "GetPluginFactory gave null";
  return factory_ != nullptr;
}

tresult MemoryStream::queryInterface(const TUID iid, void** obj) {
  *obj = nullptr;
  if (is(iid, kFUnknownIid) || is(iid, kIBStreamIid)) {
    *obj = this;
    return kResultOk;
  }
  return kNoInterface;
}

// Gives the least of what is asked, what is left and the piece size. With 10 bytes, position 6 and
// n = 8, it reads 4, or 3 if the piece is 3. At the end it reads 0 bytes and still returns
// kResultOk, so callers must look at got.
tresult MemoryStream::read(void* buffer, int32 n, int32* got) {
  if (n < 0) return kInvalidArgument;
  // The subtraction can't wrap: read, write and seek all keep at_ within the size.
  size_t count = std::min(static_cast<size_t>(n), bytes_.size() - at_);
  if (piece_ > 0) count = std::min(count, static_cast<size_t>(piece_));
  if (count > 0) std::memcpy(buffer, bytes_.data() + at_, count);
  at_ += count;
  if (got != nullptr) *got = static_cast<int32>(count);
  return kResultOk;
}

// Overwrites from the current position and grows the vector only when needed: 4 bytes written at
// position 8 of 10 make it 12 long.
tresult MemoryStream::write(void* buffer, int32 n, int32* wrote) {
  if (n < 0) return kInvalidArgument;
  const auto* p = static_cast<const uint8_t*>(buffer);
  if (at_ + static_cast<size_t>(n) > bytes_.size()) bytes_.resize(at_ + static_cast<size_t>(n));
  std::memcpy(bytes_.data() + at_, p, static_cast<size_t>(n));
  at_ += static_cast<size_t>(n);
  if (wrote != nullptr) *wrote = n;
  return kResultOk;
}

tresult MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  // A mode other than set or current counts from the end: with 10 bytes and pos -4 the target is
  // 6.
  int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64>(at_) : static_cast<int64>(bytes_.size());
  const int64 to = base + pos;
  // A target outside the bytes is refused and the position stays as it was; one exactly at the end
  // is allowed.
  if (to < 0 || to > static_cast<int64>(bytes_.size())) return kInvalidArgument;
  at_ = static_cast<size_t>(to);
  if (result != nullptr) *result = to;
  return kResultOk;
}

tresult MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = static_cast<int64>(at_);
  return kResultOk;
}

tresult ComponentHandler::queryInterface(const TUID iid, void** obj) {
  *obj = nullptr;
  if (is(iid, kFUnknownIid) || is(iid, kIComponentHandlerIid)) {
    *obj = this;
    // Unlike the other host objects, this one really counts, so a test can check that the plug-in
    // gives its references back. Reaching 0 deletes nothing, as the handler is a member of
    // Instance.
    addRef();
    return kResultOk;
  }
  return kNoInterface;
}
tresult ComponentHandler::beginEdit(ParamID id) {
  edits.push_back({'b', id, 0.0});
  return kResultOk;
}
tresult ComponentHandler::performEdit(ParamID id, ParamValue value) {
  edits.push_back({'p', id, value});
  return kResultOk;
}
tresult ComponentHandler::endEdit(ParamID id) {
  edits.push_back({'e', id, 0.0});
  return kResultOk;
}
tresult ComponentHandler::restartComponent(int32 flags) {
  // A restart has no parameter, so id is 0 and the flags travel in value.
  edits.push_back({'r', 0, static_cast<double>(flags)});
  return kResultOk;
}

tresult PlugFrame::queryInterface(const TUID iid, void** obj) {
  *obj = nullptr;
  // The class has two interface bases at different addresses. The caller gets a void*, so the cast
  // must pick the base that was asked for.
  if (is(iid, kFUnknownIid) || is(iid, kIPlugFrameIid)) {
    *obj = static_cast<IPlugFrame*>(this);
    return kResultOk;
  }
  if (is(iid, kIRunLoopIid)) {
    *obj = static_cast<IRunLoop*>(this);
    return kResultOk;
  }
  return kNoInterface;
}
tresult PlugFrame::resizeView(IPlugView*, ViewRect*) {
  // The request is only counted; no window changes size and the view isn't told of a new one.
  ++resizes;
  return kResultOk;
}
tresult PlugFrame::registerEventHandler(IEventHandler* h, FileDescriptor fd) {
  if (h == nullptr || fd < 0) return kInvalidArgument;
  handlers.push_back({h, fd});
  return kResultOk;
}
tresult PlugFrame::unregisterEventHandler(IEventHandler* h) {
  // Removes every entry of this handler, whatever its descriptor; an unknown handler changes
  // nothing and is still kResultOk.
  handlers.erase(std::remove_if(handlers.begin(), handlers.end(), [h](const auto& e) { return e.first == h; }),
                 handlers.end());
  return kResultOk;
}
void PlugFrame::serveDescriptors() {
#ifndef _WIN32
  // Works on a copy, because a handler may register or unregister during its call, which would
  // invalidate the loop's iterators.
  const auto now = handlers;
  for (const auto& [handler, fd] : now) {
    pollfd p{fd, POLLIN, 0};
    // A timeout of 0 makes poll return at once, so a pass never blocks when nothing is readable.
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0) handler->onFDIsSet(fd);
  }
#endif
}
// The interval is ignored, since fireTimers decides when timers run. A handler registered twice is
// called twice a pass.
tresult PlugFrame::registerTimer(ITimerHandler* h, TimerInterval) {
  timers.push_back(h);
  return kResultOk;
}
tresult PlugFrame::unregisterTimer(ITimerHandler* h) {
  timers.erase(std::remove(timers.begin(), timers.end(), h), timers.end());
  return kResultOk;
}
void PlugFrame::fireTimers() {
  // Copied for the same reason as the descriptors: onTimer may change the list.
  const std::vector<ITimerHandler*> now = timers;
  for (ITimerHandler* t : now) t->onTimer();
}

Instance::Instance(IPluginFactory* factory, std::string* error) {
  if (factory == nullptr) return;
  PClassInfo info{};
  // Only the factory's first class is used. When it can't be made, the interface pointers stay
  // null and ok() is false.
  if (factory->getClassInfo(0, &info) != kResultOk) {
    if (error != nullptr) *error = "no class 0";
    return;
  }
  void* obj = nullptr;
  if (factory->createInstance(reinterpret_cast<const char*>(info.cid), reinterpret_cast<const char*>(kIComponentIid.bytes),
                              &obj) != kResultOk ||
      obj == nullptr) {
    if (error != nullptr) *error = "createInstance failed";
    return;
  }
  component = static_cast<IComponent*>(obj);
  if (component->initialize(nullptr) != kResultOk) {
    if (error != nullptr) *error = "initialize failed";
  }
  obj = nullptr;
  // Processor, controller and units are asked of the component itself, so one object serves them
  // all. Each successful query holds a reference, which the destructor releases.
  if (component->queryInterface(reinterpret_cast<const int8*>(kIAudioProcessorIid.bytes), &obj) == kResultOk) {
    processor = static_cast<IAudioProcessor*>(obj);
  }
  obj = nullptr;
  if (component->queryInterface(reinterpret_cast<const int8*>(kIEditControllerIid.bytes), &obj) == kResultOk) {
    controller = static_cast<IEditController*>(obj);
    controller->setComponentHandler(&handler);
  }
  obj = nullptr;
  // Units are optional: ok() doesn't ask for them, so users must check for null.
  if (component->queryInterface(reinterpret_cast<const int8*>(kIUnitInfoIid.bytes), &obj) == kResultOk) {
    units = static_cast<IUnitInfo*>(obj);
  }
}

Instance::~Instance() {
  if (active) stop();
  // Takes the handler away from the controller first, since it is a member and dies with this
  // instance.
  if (controller != nullptr) controller->setComponentHandler(nullptr);
  if (units != nullptr) units->release();
  if (controller != nullptr) controller->release();
  if (processor != nullptr) processor->release();
  if (component != nullptr) {
    // terminate comes after the other interfaces are released but while the component's own
    // reference still keeps the object alive.
    component->terminate();
    component->release();
  }
}

// The steps follow the order VST 3 asks for: buses and set-up while inactive, then activation,
// then processing. Needs a processor and component, so check ok() first. blockSize is the largest
// block the plug-in is told to expect, so render shouldn't use a bigger one.
bool Instance::start(double sampleRate, int32_t blockSize) {
  SpeakerArrangement in = kStereo, out = kStereo;
  if (processor->setBusArrangements(&in, 1, &out, 1) != kResultTrue) return false;
  component->activateBus(kAudio, kInput, 0, 1);
  component->activateBus(kAudio, kOutput, 0, 1);
  ProcessSetup setup{kRealtime, kSample32, blockSize, sampleRate};
  if (processor->setupProcessing(setup) != kResultOk) return false;
  if (component->setActive(1) != kResultOk) return false;
  processor->setProcessing(1);
  active = true;
  return true;
}

void Instance::stop() {
  // The reverse of start: processing ends before the component is deactivated.
  processor->setProcessing(0);
  component->setActive(0);
  active = false;
}

// Needs a started instance, a blockSize above 0 and changes sorted by frame, because next only
// moves forward. If any block fails, the whole result is empty rather than cut short.
reftest::Stereo Instance::render(const reftest::Stereo& input, int32_t blockSize,
                                 const std::vector<reftest::ParameterChange>& changes) {
  reftest::Stereo out;
  const size_t frames = input.frames();
  out.left.assign(frames, 0.0f);
  out.right.assign(frames, 0.0f);
  // The bus takes pointers to non-const samples, so the plug-in gets copies and the caller's input
  // stays untouched.
  std::vector<float> inL(input.left), inR(input.right);
  size_t next = 0;
  // An empty input is one block of no samples (a host flushing changes).
  for (size_t at = 0; at < frames || (frames == 0 && at == 0); at += static_cast<size_t>(blockSize)) {
    const size_t end = std::min(frames, at + static_cast<size_t>(blockSize));
    const bool last = end >= frames;
    ParameterChanges queue;
    // The last block takes all changes still left. An empty input depends on this, as no frame is
    // below an end of 0.
    while (next < changes.size() && (changes[next].frame < end || last)) {
      // Offsets count from the block's start: with blocks of 512, a change at frame 600 goes into
      // the second block at offset 88.
      const int32 offset = static_cast<int32>(changes[next].frame > at ? changes[next].frame - at : 0);
      queue.add(static_cast<ParamID>(changes[next].index), offset, changes[next].value);
      ++next;
    }
    float* ins[2] = {inL.data() + std::min(at, frames), inR.data() + std::min(at, frames)};
    float* outs[2] = {out.left.data() + std::min(at, frames), out.right.data() + std::min(at, frames)};
    AudioBusBuffers inBus{};
    inBus.numChannels = 2;
    inBus.channelBuffers32 = ins;
    AudioBusBuffers outBus{};
    outBus.numChannels = 2;
    outBus.channelBuffers32 = outs;
    // Zeroed first, so whatever isn't filled in below, such as events or output changes, reaches
    // the plug-in as null.
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    // The final block may be shorter: 1000 frames in blocks of 512 give 512 and then 488.
    data.numSamples = static_cast<int32>(end - at);
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &queue;
    if (processor->process(data) != kResultOk) return {};
  }
  return out;
}

std::vector<uint8_t> Instance::state() {
  MemoryStream stream;
  // An empty vector stands for failure, so a plug-in that writes nothing looks the same.
  if (component->getState(&stream) != kResultOk) return {};
  return stream.bytes();
}

tresult Instance::setState(const std::vector<uint8_t>& bytes) {
  // The stream is a local copy read from its first byte, and exists only for the length of the
  // call.
  MemoryStream stream(bytes);
  return component->setState(&stream);
}

}  // namespace vst3host
