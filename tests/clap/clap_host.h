#pragma once
// A small CLAP host for tests: loads a built .clap library as a host does
// (dlopen, clap_entry, the plug-in factory), creates the plug-in with a host
// record of its own and drives it only through the plug-in record and its
// extensions. It offers the host extensions a plug-in may ask for (params,
// state, gui, timer-support, thread-check, log), records what the plug-in
// asks of them, and checks the thread of each call it can: what CLAP allows
// only on the main thread must not come from the audio thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clap/clap_abi.h"

namespace claphost {

// A parameter event as the tests write and read them.
struct ParamEvent {
  uint32_t time = 0;
  uint16_t type = clapabi::kEventParamValue;  // value, gesture begin or end
  clapabi::Id param = 0;
  double value = 0;
};

// The loaded library; unloaded by the destructor (after entry deinit).
class Library {
 public:
  Library() = default;
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool load(const std::string& path);
  const std::string& error() const { return error_; }
  const clapabi::PluginEntry* entry() const { return entry_; }
  const clapabi::PluginFactory* factory() const { return factory_; }

 private:
  void* handle_ = nullptr;
  const clapabi::PluginEntry* entry_ = nullptr;
  const clapabi::PluginFactory* factory_ = nullptr;
  std::string error_;
};

// One plug-in instance and the host around it. The thread that constructs
// it is the main thread; process, and flush while active, make the calling
// thread the audio thread for their duration (the main thread may play it
// too, one call at a time, or another thread may).
class Instance {
 public:
  Instance(const Library& library, const char* pluginId);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Created and initialised.
  bool ok() const { return plugin_ != nullptr && initialised_; }
  const clapabi::Plugin* plugin() const { return plugin_; }

  template <typename T>
  const T* extension(const char* id) const {
    return static_cast<const T*>(plugin_->getExtension(plugin_, id));
  }
  const clapabi::PluginParams* params() const { return params_; }
  const clapabi::PluginState* state() const { return state_; }
  const clapabi::PluginGui* gui() const { return gui_; }

  bool activate(double sampleRate, uint32_t maxFrames);
  void deactivate();
  bool active() const { return active_; }

  // One block: inputs and outputs of frames samples per channel (one port
  // each, channel count from the vectors; empty: no port), events sorted
  // by time. What the plug-in sends is appended to out.
  clapabi::ProcessStatus process(const std::vector<const float*>& inputs, const std::vector<float*>& outputs,
                                 uint32_t frames, const std::vector<ParamEvent>& events,
                                 std::vector<ParamEvent>* out = nullptr);
  // params.flush, on this thread (the audio thread while active).
  void flush(const std::vector<ParamEvent>& events, std::vector<ParamEvent>* out = nullptr);

  double value(clapabi::Id param) const;

  // state.save into bytes; state.load from bytes, handed out at most
  // chunk bytes per read (0: all at once), failing with -1 after failAfter
  // bytes if that is set.
  bool save(std::vector<uint8_t>& bytes) const;
  bool load(const std::vector<uint8_t>& bytes, size_t chunk = 0, int64_t failAfter = -1);

  // Timers the plug-in registered; fires each once.
  size_t timerCount() const { return timers_.size(); }
  void fireTimers();
  // Runs what the plug-in asked for with request_callback and
  // request_flush (flush while inactive, on this thread).
  void serviceRequests();

  // What the plug-in asked of the host (from any thread).
  std::atomic<int> flushRequests{0};
  std::atomic<int> callbackRequests{0};
  std::atomic<int> rescans{0};
  std::atomic<uint32_t> lastRescanFlags{0};
  std::atomic<int> dirtyMarks{0};
  std::atomic<int> resizeRequests{0};
  std::atomic<int> presetsLoaded{0};
  std::atomic<int> presetErrors{0};
  // Calls made on a thread CLAP does not allow for them.
  std::vector<std::string> threadFaults() const;

 private:
  static Instance* of(const clapabi::Host* host) { return static_cast<Instance*>(host->hostData); }
  void mainThreadOnly(const char* what);
  void fault(const std::string& what);

  clapabi::Host host_{};
  const clapabi::Plugin* plugin_ = nullptr;
  bool initialised_ = false;
  bool active_ = false;
  const clapabi::PluginParams* params_ = nullptr;
  const clapabi::PluginState* state_ = nullptr;
  const clapabi::PluginGui* gui_ = nullptr;
  const std::thread::id mainThread_;
  mutable std::mutex faultsLock_;
  std::vector<std::string> faults_;
  struct Timer {
    clapabi::Id id;
    uint32_t periodMs;
  };
  std::vector<Timer> timers_;
  clapabi::Id nextTimer_ = 1;
  std::atomic<bool> callbackWanted_{false};
  std::atomic<bool> flushWanted_{false};
};

}  // namespace claphost
