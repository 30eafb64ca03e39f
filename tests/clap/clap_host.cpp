/*
 * Loads a CLAP library, creates a plug-in from its factory and plays the host around it.
 * Library::load has to succeed first, because the Instance constructor takes the factory from it
 * and hands the plug-in the host_ record. From then on process and flush turn ParamEvents into
 * CLAP events through EventList, with AudioCall marking the thread as the audio thread. Calls back
 * from the plug-in find their Instance through hostData, where they are counted and their thread
 * is checked. Requests for a callback or a flush just set a flag, which serviceRequests acts on
 * later.
 */
#include "tests/clap/clap_host.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace claphost {

using namespace clapabi;

// deinit is code inside the library, so it has to run before dlclose unmaps it. Instances must be
// gone by then too, as their plug-in records live in the same library.
Library::~Library() {
  if (entry_ != nullptr) entry_->deinit();
  if (handle_ != nullptr) dlclose(handle_);
}

bool Library::load(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    // dlerror may return null, and a std::string cannot be built from that, so a fixed text stands
    // in.
    const char* e = dlerror();
    error_ = e != nullptr ? e : "dlopen failed";
    return false;
  }
  entry_ = static_cast<const PluginEntry*>(dlsym(handle_, "clap_entry"));
  if (entry_ == nullptr) {
    error_ = path + " exports no clap_entry";
    return false;
  }
  if (!entry_->init(path.c_str())) {
    // Cleared so that the destructor does not call deinit on an entry whose init failed. The
    // handle stays open and is still closed there.
    entry_ = nullptr;
    error_ = "clap_entry.init failed";
    return false;
  }
  factory_ = static_cast<const PluginFactory*>(entry_->getFactory(kPluginFactoryId));
  // Here entry_ is kept: init succeeded, so it must still be matched by deinit although load
  // reports failure.
  if (factory_ == nullptr) error_ = "no plug-in factory";
  return factory_ != nullptr;
}

namespace {

// Whether this thread is inside an audio-thread call of the plug-in.
thread_local bool inAudioCall = false;

// Sets the flag for a scope, so it is cleared on every way out. It does not nest: the inner one's
// end would clear the flag for the outer one as well.
struct AudioCall {
  AudioCall() { inAudioCall = true; }
  ~AudioCall() { inAudioCall = false; }
};

// The events of one call, as the plug-in reads and writes them.
struct EventList {
  // order holds the sequence the plug-in sees, as pointers into values and gestures. The two
  // record types differ in size, hence a vector for each.
  std::vector<EventParamValue> values;
  std::vector<EventParamGesture> gestures;
  std::vector<const EventHeader*> order;
  std::vector<ParamEvent>* out = nullptr;

  explicit EventList(const std::vector<ParamEvent>& events) {
    // Reserving for the full count keeps push_back from reallocating, which would leave the
    // pointers already stored in order dangling.
    values.reserve(events.size());
    gestures.reserve(events.size());
    for (const ParamEvent& e : events) {
      if (e.type == kEventParamValue) {
        EventParamValue v{};
        v.header = {sizeof v, e.time, kCoreEventSpace, kEventParamValue, 0};
        v.paramId = e.param;
        // In CLAP -1 is the wildcard: the value is meant for the whole plug-in, not for one note,
        // port, channel or key.
        v.noteId = -1;
        v.portIndex = -1;
        v.channel = -1;
        v.key = -1;
        v.value = e.value;
        values.push_back(v);
        order.push_back(&values.back().header);
      } else {
        // Whatever is not a value goes out as a gesture record under its own type; e.value is
        // dropped.
        EventParamGesture g{};
        g.header = {sizeof g, e.time, kCoreEventSpace, e.type, 0};
        g.paramId = e.param;
        gestures.push_back(g);
        order.push_back(&gestures.back().header);
      }
    }
    // Both lists point back at this object, so an EventList must stay where it was built and
    // outlive the plug-in call that reads it.
    in.ctx = this;
    in.size = [](const InputEvents* list) {
      return static_cast<uint32_t>(static_cast<EventList*>(list->ctx)->order.size());
    };
    in.get = [](const InputEvents* list, uint32_t index) -> const EventHeader* {
      const auto& order = static_cast<EventList*>(list->ctx)->order;
      return index < order.size() ? order[index] : nullptr;
    };
    outList.ctx = this;
    outList.tryPush = [](const OutputEvents* list, const EventHeader* e) {
      auto* self = static_cast<EventList*>(list->ctx);
      // Event types are numbered per space, so a type means something here just in the core space.
      if (e == nullptr || e->spaceId != kCoreEventSpace) return false;
      ParamEvent p;
      p.time = e->time;
      p.type = e->type;
      // The size is checked before the cast, so that a record shorter than its type claims is
      // refused instead of being read past its end.
      if (e->type == kEventParamValue && e->size >= sizeof(EventParamValue)) {
        const auto* v = reinterpret_cast<const EventParamValue*>(e);
        p.param = v->paramId;
        p.value = v->value;
      } else if ((e->type == kEventParamGestureBegin || e->type == kEventParamGestureEnd) &&
                 e->size >= sizeof(EventParamGesture)) {
        p.param = reinterpret_cast<const EventParamGesture*>(e)->paramId;
      } else {
        return false;
      }
      // The fields are copied into p, since the plug-in's record need not outlive this call.
      // Without an out vector the event is accepted and dropped.
      if (self->out != nullptr) self->out->push_back(p);
      return true;
    };
  }
  InputEvents in{};
  OutputEvents outList{};
};

struct ByteStream {
  // The read position for Instance::load: at counts the bytes already handed out, chunk caps one
  // read (0 for no cap), and a negative failAfter means the stream does not fail.
  const std::vector<uint8_t>* bytes;
  size_t at;
  size_t chunk;
  int64_t failAfter;
};

}  // namespace

Instance::Instance(const Library& library, const char* pluginId) : mainThread_(std::this_thread::get_id()) {
  host_.clapVersion = kVersion;
  host_.hostData = this;
  host_.name = "tonmark-test-host";
  host_.vendor = "Tonmark tests";
  host_.url = "";
  host_.version = "1";
  host_.getExtension = [](const Host* host, const char* id) -> const void* {
    // The extension records are static and shared by all instances, so their callbacks capture
    // nothing and reach their own Instance through of(h).
    static const HostParams params = {
        [](const Host* h, uint32_t flags) {
          of(h)->mainThreadOnly("params.rescan");
          ++of(h)->rescans;
          of(h)->lastRescanFlags.store(flags);
        },
        [](const Host* h, Id, uint32_t) { of(h)->mainThreadOnly("params.clear"); },
        [](const Host* h) {
          // This one may come from any thread but the audio thread, so the flag alone is tested
          // and not the thread id.
          if (inAudioCall) of(h)->fault("params.request_flush from the audio thread");
          ++of(h)->flushRequests;
          of(h)->flushWanted_ = true;
        },
    };
    static const HostState state = {[](const Host* h) {
      of(h)->mainThreadOnly("state.mark_dirty");
      ++of(h)->dirtyMarks;
    }};
    static const HostGui gui = {
        [](const Host* h) { of(h)->mainThreadOnly("gui.resize_hints_changed"); },
        [](const Host* h, uint32_t, uint32_t) {
          // Counted but refused: there is no window here to resize.
          ++of(h)->resizeRequests;
          return false;
        },
        [](const Host*) { return false; },
        [](const Host*) { return false; },
        [](const Host* h, bool) { of(h)->mainThreadOnly("gui.closed"); },
    };
    static const HostTimerSupport timers = {
        [](const Host* h, uint32_t periodMs, Id* id) {
          of(h)->mainThreadOnly("timer_support.register_timer");
          if (id == nullptr) return false;
          *id = of(h)->nextTimer_++;
          of(h)->timers_.push_back({*id, periodMs});
          return true;
        },
        [](const Host* h, Id id) {
          of(h)->mainThreadOnly("timer_support.unregister_timer");
          auto& t = of(h)->timers_;
          const auto it = std::find_if(t.begin(), t.end(), [id](const Timer& x) { return x.id == id; });
          if (it == t.end()) return false;
          t.erase(it);
          return true;
        },
    };
    // The thread that built the Instance may also play the audio thread. During such a call it
    // answers no to main and yes to audio, so the two answers are never both yes.
    static const HostThreadCheck threads = {
        [](const Host* h) { return std::this_thread::get_id() == of(h)->mainThread_ && !inAudioCall; },
        [](const Host*) { return inAudioCall; },
    };
    static const HostLog log = {[](const Host*, int32_t, const char*) {}};
    static const HostPresetLoad presets = {
        [](const Host* h, uint32_t, const char*, const char*, int32_t, const char*) {
          of(h)->mainThreadOnly("preset_load.on_error");
          ++of(h)->presetErrors;
        },
        [](const Host* h, uint32_t, const char*, const char*) {
          of(h)->mainThreadOnly("preset_load.loaded");
          ++of(h)->presetsLoaded;
        },
    };
    (void)host;
    if (id == nullptr) return nullptr;
    if (std::strcmp(id, kExtParams) == 0) return &params;
    if (std::strcmp(id, kExtState) == 0) return &state;
    if (std::strcmp(id, kExtGui) == 0) return &gui;
    if (std::strcmp(id, kExtTimerSupport) == 0) return &timers;
    if (std::strcmp(id, kExtThreadCheck) == 0) return &threads;
    if (std::strcmp(id, kExtLog) == 0) return &log;
    if (std::strcmp(id, kExtPresetLoad) == 0) return &presets;
    return nullptr;
  };
  host_.requestRestart = [](const Host*) {};
  host_.requestProcess = [](const Host*) {};
  host_.requestCallback = [](const Host* h) {
    ++of(h)->callbackRequests;
    of(h)->callbackWanted_ = true;
  };

  // Without a factory, or when createPlugin refuses the id, plugin_ stays null. Test ok() or
  // plugin() before using the rest, since most methods call through plugin_ unchecked.
  if (library.factory() == nullptr) return;
  plugin_ = library.factory()->createPlugin(library.factory(), &host_, pluginId);
  if (plugin_ == nullptr) return;
  initialised_ = plugin_->init(plugin_);
  // Extensions are asked for after a successful init. A plug-in that failed init keeps its record,
  // and the destructor still destroys it.
  if (!initialised_) return;
  params_ = extension<PluginParams>(kExtParams);
  state_ = extension<PluginState>(kExtState);
  gui_ = extension<PluginGui>(kExtGui);
}

Instance::~Instance() {
  if (plugin_ == nullptr) return;
  // CLAP wants a plug-in deactivated before it is destroyed. active_ follows the wrapper methods,
  // not activate calls made directly on the plug-in record.
  if (active_) deactivate();
  plugin_->destroy(plugin_);
}

void Instance::mainThreadOnly(const char* what) {
  // Notes the fault and returns, so the callback carries on and the test sees the fault at the
  // end.
  if (std::this_thread::get_id() != mainThread_ || inAudioCall) fault(std::string(what) + " off the main thread");
}

void Instance::fault(const std::string& what) {
  // Faults come from whichever thread made the wrong call, so the list is locked here and
  // threadFaults returns a copy.
  std::lock_guard<std::mutex> lock(faultsLock_);
  faults_.push_back(what);
}

std::vector<std::string> Instance::threadFaults() const {
  std::lock_guard<std::mutex> lock(faultsLock_);
  return faults_;
}

bool Instance::activate(double sampleRate, uint32_t maxFrames) {
  // The smallest block is announced as 1 frame, so blocks of 1 to maxFrames may follow.
  if (!plugin_->activate(plugin_, sampleRate, 1, maxFrames)) return false;
  active_ = true;
  return true;
}

void Instance::deactivate() {
  plugin_->deactivate(plugin_);
  active_ = false;
}

ProcessStatus Instance::process(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                uint32_t frames, const std::vector<ParamEvent>& events, std::vector<ParamEvent>* out) {
  EventList list(events);
  list.out = out;
  std::vector<float*> ins(inputs.size());
  // The CLAP buffer record has non-const channel pointers for inputs and outputs alike, hence the
  // cast.
  for (size_t i = 0; i < inputs.size(); ++i) ins[i] = const_cast<float*>(inputs[i]);
  std::vector<float*> outs(outputs);
  AudioBuffer inPort{ins.data(), nullptr, static_cast<uint32_t>(ins.size()), 0, 0};
  AudioBuffer outPort{outs.data(), nullptr, static_cast<uint32_t>(outs.size()), 0, 0};
  Process p{};
  // -1 tells the plug-in that no steady sample time is available.
  p.steadyTime = -1;
  p.framesCount = frames;
  // An empty vector gives a port count of 0 and a null pointer, which is how a block without ports
  // is made.
  p.audioInputs = ins.empty() ? nullptr : &inPort;
  p.audioOutputs = outs.empty() ? nullptr : &outPort;
  p.audioInputsCount = ins.empty() ? 0 : 1;
  p.audioOutputsCount = outs.empty() ? 0 : 1;
  p.inEvents = &list.in;
  p.outEvents = &list.outList;
  // Declared last so that just the plug-in call and its callbacks count as audio-thread work.
  AudioCall audio;
  return plugin_->process(plugin_, &p);
}

void Instance::flush(const std::vector<ParamEvent>& events, std::vector<ParamEvent>* out) {
  if (params_ == nullptr) return;
  EventList list(events);
  list.out = out;
  // CLAP puts params.flush on the audio thread while the plug-in is active and on the main thread
  // otherwise.
  if (active_) {
    AudioCall audio;
    params_->flush(plugin_, &list.in, &list.outList);
  } else {
    params_->flush(plugin_, &list.in, &list.outList);
  }
}

double Instance::value(Id param) const {
  // -1 lies outside the 0 to 1 range of the parameters, so it can stand for no such value.
  double v = -1;
  if (params_ == nullptr || !params_->getValue(plugin_, param, &v)) return -1;
  return v;
}

bool Instance::save(std::vector<uint8_t>& bytes) const {
  bytes.clear();
  OutputStream s{&bytes, [](const OutputStream* stream, const void* buffer, uint64_t size) -> int64_t {
                   auto* b = static_cast<std::vector<uint8_t>*>(stream->ctx);
                   const auto* p = static_cast<const uint8_t*>(buffer);
                   // Takes at most 1000 bytes a call, as a host may.
                   const uint64_t n = std::min<uint64_t>(size, 1000);
                   b->insert(b->end(), p, p + n);
                   return static_cast<int64_t>(n);
                 }};
  return state_ != nullptr && state_->save(plugin_, &s);
}

bool Instance::load(const std::vector<uint8_t>& bytes, size_t chunk, int64_t failAfter) {
  ByteStream source{&bytes, 0, chunk, failAfter};
  InputStream s{&source, [](const InputStream* stream, void* buffer, uint64_t size) -> int64_t {
                  auto* src = static_cast<ByteStream*>(stream->ctx);
                  // Tested before a read and not within it: with failAfter 1200 and reads of 100,
                  // twelve succeed and the thirteenth returns -1. A larger read may run past the
                  // mark first.
                  if (src->failAfter >= 0 && src->at >= static_cast<size_t>(src->failAfter)) return -1;
                  uint64_t n = std::min<uint64_t>(size, src->bytes->size() - src->at);
                  if (src->chunk > 0) n = std::min<uint64_t>(n, src->chunk);
                  // 0 tells the plug-in that the stream has ended.
                  if (n == 0) return 0;
                  std::memcpy(buffer, src->bytes->data() + src->at, n);
                  src->at += n;
                  return static_cast<int64_t>(n);
                }};
  return state_ != nullptr && state_->load(plugin_, &s);
}

void Instance::fireTimers() {
  const auto* timers = extension<PluginTimerSupport>(kExtTimerSupport);
  if (timers == nullptr) return;
  // A copy, because onTimer may register or unregister timers and so change timers_ during the
  // loop.
  const std::vector<Timer> now = timers_;
  for (const Timer& t : now) timers->onTimer(plugin_, t.id);
}

void Instance::serviceRequests() {
  // The flag is cleared before the call, so a request made inside onMainThread is kept for the
  // next round. A flush asked for there is still served below.
  if (callbackWanted_.exchange(false)) plugin_->onMainThread(plugin_);
  // The order of the test matters: while active, the exchange is not reached and the request stays
  // pending until the plug-in is inactive.
  if (!active_ && flushWanted_.exchange(false)) flush({});
}

}  // namespace claphost
