#pragma once
// A small VST 3 host of the tests' own: loads a bundle's library through its
// exports (ModuleEntry or InitDll, GetPluginFactory), makes the component,
// and drives it as a host does: buses, set-up, parameter changes inside
// blocks, state streams, the editor's view with a frame and a run loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/reference_render.h"
#include "vst3/vst3_abi.h"

namespace vst3host {

// The library inside a bundle folder (Tonmark.vst3).
std::string bundleLibrary(const std::string& bundle);

// A loaded module: entry function called on load, exit function on unload.
class Module {
 public:
  Module() = default;
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  bool load(const std::string& libraryPath);
  const std::string& error() const { return error_; }
  vst3::IPluginFactory* factory() const { return factory_; }
  void* symbol(const char* name) const;

 private:
  void* library_ = nullptr;
  vst3::IPluginFactory* factory_ = nullptr;
  std::string error_;
};

// IBStream over a byte vector; reads from the start.
class MemoryStream final : public vst3::IBStream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  vst3::tresult TONMARK_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TONMARK_VST3_API addRef() override { return 1; }
  vst3::uint32 TONMARK_VST3_API release() override { return 1; }
  vst3::tresult TONMARK_VST3_API read(void* buffer, vst3::int32 n, vst3::int32* got) override;
  vst3::tresult TONMARK_VST3_API write(void* buffer, vst3::int32 n, vst3::int32* wrote) override;
  vst3::tresult TONMARK_VST3_API seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
  vst3::tresult TONMARK_VST3_API tell(vst3::int64* pos) override;
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // Reads hand out at most this many bytes a call (a host streaming from a
  // file in pieces).
  void setReadPiece(int32_t bytes) { piece_ = bytes; }

 private:
  std::vector<uint8_t> bytes_;
  size_t at_ = 0;
  int32_t piece_ = 0;
};

// What the plug-in told the host through IComponentHandler.
struct Edit {
  char kind;  // 'b' begin, 'p' perform, 'e' end, 'r' restart
  uint32_t id;
  double value;
};

class ComponentHandler final : public vst3::IComponentHandler {
 public:
  vst3::tresult TONMARK_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TONMARK_VST3_API addRef() override { return ++refs; }
  vst3::uint32 TONMARK_VST3_API release() override { return --refs; }
  vst3::tresult TONMARK_VST3_API beginEdit(vst3::ParamID id) override;
  vst3::tresult TONMARK_VST3_API performEdit(vst3::ParamID id, vst3::ParamValue value) override;
  vst3::tresult TONMARK_VST3_API endEdit(vst3::ParamID id) override;
  vst3::tresult TONMARK_VST3_API restartComponent(vst3::int32 flags) override;
  std::vector<Edit> edits;
  std::atomic<uint32_t> refs{0};
};

// The frame of a view, with a run loop whose timers the test fires by hand
// (Linux hosts serve them on their GUI thread).
class PlugFrame final : public vst3::IPlugFrame, public vst3::IRunLoop {
 public:
  vst3::tresult TONMARK_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TONMARK_VST3_API addRef() override { return 1; }
  vst3::uint32 TONMARK_VST3_API release() override { return 1; }
  vst3::tresult TONMARK_VST3_API resizeView(vst3::IPlugView* view, vst3::ViewRect* size) override;
  vst3::tresult TONMARK_VST3_API registerEventHandler(vst3::IEventHandler* h, vst3::FileDescriptor fd) override;
  vst3::tresult TONMARK_VST3_API unregisterEventHandler(vst3::IEventHandler* h) override;
  vst3::tresult TONMARK_VST3_API registerTimer(vst3::ITimerHandler* h, vst3::TimerInterval ms) override;
  vst3::tresult TONMARK_VST3_API unregisterTimer(vst3::ITimerHandler* h) override;
  // Fires every registered timer once.
  void fireTimers();
  // Calls the handler of every registered descriptor that is readable now
  // (none on Windows, whose hosts have no such loop).
  void serveDescriptors();
  std::vector<vst3::ITimerHandler*> timers;
  std::vector<std::pair<vst3::IEventHandler*, vst3::FileDescriptor>> handlers;
  int resizes = 0;
};

// The parameter changes of one block (IParameterChanges with one queue per
// parameter), built before the block; reading them allocates nothing.
class ParameterChanges final : public vst3::IParameterChanges {
 public:
  ParameterChanges();
  ~ParameterChanges();
  vst3::tresult TONMARK_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 TONMARK_VST3_API addRef() override { return 1; }
  vst3::uint32 TONMARK_VST3_API release() override { return 1; }
  vst3::int32 TONMARK_VST3_API getParameterCount() override;
  vst3::IParamValueQueue* TONMARK_VST3_API getParameterData(vst3::int32 index) override;
  vst3::IParamValueQueue* TONMARK_VST3_API addParameterData(const vst3::ParamID& id, vst3::int32& index) override;
  void add(vst3::ParamID id, vst3::int32 offset, vst3::ParamValue value);

 private:
  struct Queues;
  std::unique_ptr<Queues> queues_;
};

struct ProcessOptions {
  int32_t blockSize = 512;
  double sampleRate = 44100.0;
};

// One instance of the plug-in's class.
class Instance {
 public:
  // Null interfaces (and error) when the factory makes nothing.
  explicit Instance(vst3::IPluginFactory* factory, std::string* error = nullptr);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  bool ok() const { return component && processor && controller; }

  // Set-up and activation, stereo buses.
  bool start(double sampleRate, int32_t blockSize);
  void stop();

  // Renders input in host blocks of blockSize; each change is sent in the
  // block it falls in, at its offset there (a change at a block's first
  // frame at offset 0).
  reftest::Stereo render(const reftest::Stereo& input, int32_t blockSize,
                         const std::vector<reftest::ParameterChange>& changes);

  std::vector<uint8_t> state();
  vst3::tresult setState(const std::vector<uint8_t>& bytes);

  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;
  vst3::IUnitInfo* units = nullptr;
  ComponentHandler handler;
  bool active = false;
};

std::string text(const vst3::char16* s);

}  // namespace vst3host
