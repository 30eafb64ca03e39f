#pragma once
// Helpers of the LV2 tests: the built bundle in an LV2 path of the tests'
// own (beside the extension bundles of Debian's lv2-dev), a lilv world over it, an
// in-process instance driven port by port, stereo WAV files and external
// commands (lv2apply, lv2info, sord_validate) with their output.

#include <lilv/lilv.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/reference_render.h"

namespace lv2test {

// The LV2 path the tests use: a folder holding only our bundle, then the
// system's folder of LV2's extension bundles. Set as LV2_PATH for commands and
// for the lilv worlds the tests make.
std::string lv2Path();
// The built bundle, ending in '/'.
std::string bundleDir();

constexpr const char* kPluginUri = "urn:velkora:tonmark";
constexpr const char* kUiUri = "urn:velkora:tonmark#ui";
constexpr uint32_t kNumParameters = 11;
// The control ports' symbols, by port index (= parameter index).
constexpr const char* kSymbols[kNumParameters] = {
    "comp_threshold", "comp_ratio", "comp_gain", "comp_attack", "comp_release", "presence",
    "tone",           "distort",    "boost",     "size",        "color"};
// The index of a control port's symbol, or -1.
int symbolIndex(const char* symbol);

// A URID map of the test's own (URIs to numbers and back).
class UridMap {
 public:
  UridMap();
  LV2_URID map(const char* uri);
  const char* unmap(LV2_URID urid) const;
  LV2_URID_Map* mapFeature() { return &map_; }
  LV2_URID_Unmap* unmapFeature() { return &unmap_; }

 private:
  std::vector<std::string> uris_;
  LV2_URID_Map map_;
  LV2_URID_Unmap unmap_;
};

// lilv world with everything on lv2Path() loaded.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  LilvWorld* world() const { return world_; }
  const LilvPlugin* plugin() const;  // ours, or null
  LilvNode* uri(const char* text) const { return lilv_new_uri(world_, text); }

 private:
  LilvWorld* world_;
};

// An instance of the plug-in, its ports connected to buffers of its own.
class Instance {
 public:
  Instance(World& world, UridMap& map, double sampleRate = 44100.0);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  explicit operator bool() const { return instance_ != nullptr; }
  LilvInstance* lilv() const { return instance_; }

  float control(uint32_t index) const { return controls_[index]; }
  void setControl(uint32_t index, float value) { controls_[index] = value; }
  float latency() const { return latency_; }
  // The instance's state as a host saves it (port values and the plug-in's
  // own state), and restored from such a state, port values included.
  LilvState* saveState(UridMap& map);
  void restoreState(const LilvState* state);
  void activate();
  void deactivate();
  // Renders input in runs of the given length (the last may be shorter).
  reftest::Stereo render(const reftest::Stereo& input, size_t blockLength);
  // One run of frames samples through the given buffers.
  void run(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames);

 private:
  const LilvPlugin* plugin_;
  LilvInstance* instance_ = nullptr;
  std::vector<LV2_Feature> features_;
  std::vector<const LV2_Feature*> featureList_;
  float controls_[kNumParameters] = {};
  float latency_ = -1.0f;
  bool active_ = false;
};

// Stereo 32-bit float WAV files.
bool writeWav(const std::string& path, const reftest::Stereo& signal, int sampleRate);
reftest::Stereo readWav(const std::string& path);

// Runs a shell command with LV2_PATH set to lv2Path(); its exit status and
// everything it printed (both outputs).
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult runCommand(const std::string& command);

// The text of a float the command-line tools read back as the same float.
std::string floatText(float value);

}  // namespace lv2test
