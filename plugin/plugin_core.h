#pragma once
// The plug-in as every format other than VST 2 drives it: one small,
// format-neutral interface over the effect (AmpEffect), so that every format
// produces the same samples, the same state bytes and the same editor.
//
// A format layer creates one Core per plug-in instance and translates its
// host's calls into these. Nothing of the VST 2 dispatcher shows here.
//
// Threads:
//  - setSampleRate, setBlockSize, activate, deactivate, setState and the
//    program calls come from the host's main (control) thread while no block
//    runs;
//  - process runs on the audio thread; it allocates nothing, takes no lock
//    and makes no system call;
//  - setParameter and parameter may come from any thread at any time;
//  - the editor calls come from the host's GUI thread.
//
// The effect's data folder (default bank, skins) is the folder of the shared
// library the core is linked into, as for the VST 2 module.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "plugin/editor_factory.h"
#include "plugin/parameters.h"

class AmpEffect;

namespace plugin {

// What the core tells its format layer. Every call comes on the thread that
// caused it: the editor's on the GUI thread.
class CoreListener {
 public:
  virtual ~CoreListener() = default;
  // The user moved a parameter in the editor; the core has the new value
  // already. The host's automation should hear of it.
  virtual void parameterEdited(int32_t index, float value) {
    (void)index;
    (void)value;
  }
  // A gesture of the user on a parameter begins or ends.
  virtual void gestureBegan(int32_t index) { (void)index; }
  virtual void gestureEnded(int32_t index) { (void)index; }
  // Many values changed at once (the editor chose a program or applied a
  // wizard preset): the host should read every parameter again.
  virtual void parametersChanged() {}
  // The editor asks for a new size of its window.
  virtual bool editorResizeRequested(int32_t width, int32_t height) {
    (void)width;
    (void)height;
    return false;
  }
};

// What a format layer shows of a parameter.
struct ParameterInfo {
  int32_t index = 0;
  const char* name = "";   // as the VST 2 host sees it ("Comp.Thresold")
  const char* symbol = ""; // a C identifier, stable ("comp_threshold")
  const char* label = "";  // the unit ("\"" for Size, "%" for Color)
  float defaultValue = 0;  // program 0 of the factory bank
  int32_t stepCount = 0;   // 0: continuous; 1: two states (Distort)
};

class Core {
 public:
  static constexpr int32_t kNumParameters = plugin::kNumParameters;
  static constexpr int32_t kNumPrograms = 16;
  static constexpr int32_t kNumInputs = 2;
  static constexpr int32_t kNumOutputs = 2;
  static constexpr uint32_t kVersion = 1000;

  // Null only when memory runs out. listener may be null, and must outlive
  // the core. editorFactory makes the editor (the module passes
  // createAmpEditor); null gives a core without one. places: the plug-in
  // folder (the default bank, the skins) and the settings store of this
  // instance; a module passes its own (PluginPlaces::ofThisModule(), or the
  // folder its bundle keeps them in).
  static std::unique_ptr<Core> create(CoreListener* listener, EditorFactory editorFactory,
                                      platform::PluginPlaces places);

  virtual ~Core() = default;

  // Audio set-up, while no block runs. activate is the host's resume:
  // glides and the room start from the stored values.
  virtual void setSampleRate(double sampleRate) = 0;
  virtual void setBlockSize(int32_t maxFrames) = 0;
  virtual void activate() = 0;
  virtual void deactivate() = 0;
  virtual double sampleRate() const = 0;

  // One block of any length (0 included): two inputs, two outputs,
  // overwritten. Inputs may be the outputs.
  virtual void process(const float* const* inputs, float* const* outputs, int32_t frames) = 0;

  // Parameters, values 0..1.
  virtual float parameter(int32_t index) const = 0;
  virtual void setParameter(int32_t index, float value) = 0;
  virtual ParameterInfo parameterInfo(int32_t index) const = 0;
  // The VST 2 display text of value for the parameter ("-10.8", "ON"),
  // without the unit. Empty outside 0..10.
  virtual std::string parameterText(int32_t index, float value) const = 0;
  // The value whose display text is text, where the display has an inverse
  // (every parameter but Distort's words, which map ON/OFF). False when text
  // means nothing for the parameter.
  virtual bool parameterFromText(int32_t index, const std::string& text, float& value) const = 0;

  // Programs.
  virtual int32_t currentProgram() const = 0;
  virtual void setProgram(int32_t program) = 0;
  virtual std::string programName(int32_t program) const = 0;
  // The values of a program as stored in the bank (not the current values).
  virtual std::vector<float> programValues(int32_t program) const = 0;

  // State. bankChunk is the VST 2 bank chunk (every program, as the host
  // stores it); the current program travels beside it. saveState is the
  // bank chunk followed by a small trailer with the current program, the
  // form the stream-based formats store; loadState reads that form, or a
  // bare bank chunk (the program stays). A state of any other size is
  // refused and changes nothing.
  virtual std::vector<uint8_t> bankChunk() const = 0;
  virtual bool setBankChunk(const void* data, size_t size, int32_t program) = 0;
  virtual std::vector<uint8_t> saveState() const = 0;
  virtual bool loadState(const void* data, size_t size) = 0;

  // The editor, on the GUI thread. parentWindow is the native parent (an
  // X11 Window id or an HWND, cast to a pointer).
  virtual bool hasEditor() const = 0;
  virtual bool editorSize(int32_t& width, int32_t& height) = 0;
  virtual bool openEditor(void* parentWindow) = 0;
  virtual void closeEditor() = 0;
  virtual bool editorOpen() const = 0;
  virtual void idleEditor() = 0;
  // The editor's own window inside the parent while it is open (an X11
  // Window id or an HWND, cast to a pointer), for formats that hand it to
  // the host; null otherwise.
  virtual void* editorWindow() const = 0;
  // A descriptor that turns readable when the open editor has events
  // waiting (Linux: its display connection), for hosts that watch
  // descriptors on their GUI loop (idleEditor reads them); -1 when none.
  virtual int editorEventFileDescriptor() const = 0;

  // For tests and tools of our own: the effect behind the core.
  virtual AmpEffect& effect() = 0;
};

// The names the formats announce.
constexpr const char* kProductName = "Velkora Tonmark";
constexpr const char* kVendorName = "Velkora";
constexpr const char* kVersionText = "1.0.0";

// The bank chunk's size (sixteen program records), and the trailer of
// saveState: "TMpg" and the program as 32-bit little-endian.
constexpr size_t kBankChunkBytes = 2240;
constexpr size_t kStateTrailerSize = 8;

}  // namespace plugin
