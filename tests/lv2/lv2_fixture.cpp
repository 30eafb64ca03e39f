/*
 * Hosts the plug-in in-process through lilv and adds helpers for stereo WAV files, shell commands
 * and float text. A World loads the bundles on the tests' LV2 path; an Instance takes the plug-in
 * from it and its URID features from a UridMap, so both must outlive the Instance. Parameter
 * values live in controls_, to which the control ports stay connected: setControl, saveState and
 * restoreState work on that array, and the plug-in sees new values in the next run. An Instance
 * must be activated before run or render.
 */
#include "tests/lv2/lv2_fixture.h"

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <sndfile.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef TONMARK_LV2_TEST_PATH
#error "TONMARK_LV2_TEST_PATH names the tests' LV2 path"
#endif
#ifndef TONMARK_LV2_DIR
#error "TONMARK_LV2_DIR names the built bundle"
#endif

namespace lv2test {

// The position in kSymbols is also the port index, so the result can index controls_ once -1 is
// ruled out.
int symbolIndex(const char* symbol) {
  for (uint32_t i = 0; i < kNumParameters; ++i) {
    if (std::strcmp(symbol, kSymbols[i]) == 0) return static_cast<int>(i);
  }
  return -1;
}

std::string lv2Path() { return TONMARK_LV2_TEST_PATH; }
std::string bundleDir() { return std::string(TONMARK_LV2_DIR) + "/"; }

// Both C structs point back at this object, so it must stay in place while the plug-in or lilv
// holds them.
UridMap::UridMap() {
  map_.handle = this;
  map_.map = [](LV2_URID_Map_Handle h, const char* uri) { return static_cast<UridMap*>(h)->map(uri); };
  unmap_.handle = this;
  unmap_.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID u) { return static_cast<UridMap*>(h)->unmap(u); };
}

// Numbers are positions plus one, since LV2 reserves 0: the first URI gets 1, the second 2, and
// the first asked again still 1.
LV2_URID UridMap::map(const char* uri) {
  auto it = std::find(uris_.begin(), uris_.end(), uri);
  if (it == uris_.end()) it = uris_.insert(uris_.end(), uri);
  return static_cast<LV2_URID>(it - uris_.begin()) + 1;
}

const char* UridMap::unmap(LV2_URID urid) const {
  return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1].c_str() : nullptr;
}

World::World() : world_(lilv_world_new()) {
  // Has to precede the load, which reads LV2_PATH; the 1 replaces a value inherited from the
  // environment.
  setenv("LV2_PATH", lv2Path().c_str(), 1);
  lilv_world_load_all(world_);
}

World::~World() { lilv_world_free(world_); }

const LilvPlugin* World::plugin() const {
  LilvNode* node = uri(kPluginUri);
  const LilvPlugin* p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
  lilv_node_free(node);
  return p;
}

Instance::Instance(World& world, UridMap& map, double sampleRate) : plugin_(world.plugin()) {
  if (plugin_ == nullptr) return;
  features_.push_back({LV2_URID__map, map.mapFeature()});
  features_.push_back({LV2_URID__unmap, map.unmapFeature()});
  // Pointers are taken once features_ is complete, because a later push_back could move its
  // elements. The null ends the list, as LV2 requires.
  for (const LV2_Feature& f : features_) featureList_.push_back(&f);
  featureList_.push_back(nullptr);
  instance_ = lilv_plugin_instantiate(plugin_, sampleRate, featureList_.data());
  if (instance_ == nullptr) return;
  std::vector<float> defaults(lilv_plugin_get_num_ports(plugin_));
  lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
  for (uint32_t i = 0; i < kNumParameters; ++i) {
    controls_[i] = defaults[i];
    lilv_instance_connect_port(instance_, i, &controls_[i]);
  }
  // latency_ starts at -1, so a reading of 0 shows that the plug-in wrote this port.
  lilv_instance_connect_port(instance_, 15, &latency_);
}

Instance::~Instance() {
  if (instance_ == nullptr) return;
  if (active_) lilv_instance_deactivate(instance_);
  lilv_instance_free(instance_);
}

LilvState* Instance::saveState(UridMap& map) {
  struct Source {
    Instance* self;
    LV2_URID floatType;
  } source{this, map.map(LV2_ATOM__Float)};
  return lilv_state_new_from_instance(
      plugin_, instance_, map.mapFeature(), nullptr, nullptr, nullptr, nullptr,
      [](const char* symbol, void* user, uint32_t* size, uint32_t* type) -> const void* {
        auto* s = static_cast<Source*>(user);
        const int i = symbolIndex(symbol);
        if (i < 0) return nullptr;
        *size = sizeof(float);
        *type = s->floatType;
        return &s->self->controls_[i];
      },
      &source, LV2_STATE_IS_POD, featureList_.data());
}

void Instance::restoreState(const LilvState* state) {
  lilv_state_restore(
      state, instance_,
      [](const char* symbol, void* user, const void* value, uint32_t size, uint32_t) {
        const int i = symbolIndex(symbol);
        // A value that is not four bytes long, such as a double, leaves the slot as it was.
        if (i >= 0 && size == sizeof(float)) std::memcpy(&static_cast<Instance*>(user)->controls_[i], value, size);
      },
      this, 0, featureList_.data());
}

void Instance::activate() {
  lilv_instance_activate(instance_);
  active_ = true;
}

void Instance::deactivate() {
  lilv_instance_deactivate(instance_);
  active_ = false;
}

void Instance::run(const float* inL, const float* inR, float* outL, float* outR, uint32_t frames) {
  lilv_instance_connect_port(instance_, 11, const_cast<float*>(inL));
  lilv_instance_connect_port(instance_, 12, const_cast<float*>(inR));
  lilv_instance_connect_port(instance_, 13, outL);
  lilv_instance_connect_port(instance_, 14, outR);
  lilv_instance_run(instance_, frames);
}

reftest::Stereo Instance::render(const reftest::Stereo& input, size_t blockLength) {
  reftest::Stereo out;
  out.left.assign(input.frames(), 0.0f);
  out.right.assign(input.frames(), 0.0f);
  // blockLength must be at least 1 for the loop to advance. 22050 frames in blocks of 1024 make 21
  // full runs and one of 546.
  for (size_t at = 0; at < input.frames();) {
    const size_t n = std::min(blockLength, input.frames() - at);
    run(input.left.data() + at, input.right.data() + at, out.left.data() + at, out.right.data() + at,
        static_cast<uint32_t>(n));
    at += n;
  }
  return out;
}

bool writeWav(const std::string& path, const reftest::Stereo& signal, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr) return false;
  std::vector<float> frames(signal.frames() * 2);
  for (size_t i = 0; i < signal.frames(); ++i) {
    frames[2 * i] = signal.left[i];
    frames[2 * i + 1] = signal.right[i];
  }
  const sf_count_t n = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(signal.frames()));
  // The close stands first in the condition so that it happens after a short write too.
  return sf_close(file) == 0 && n == static_cast<sf_count_t>(signal.frames());
}

reftest::Stereo readWav(const std::string& path) {
  reftest::Stereo out;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return out;
  if (info.channels == 2) {
    std::vector<float> frames(static_cast<size_t>(info.frames) * 2);
    const sf_count_t n = sf_readf_float(file, frames.data(), info.frames);
    // Only the frames really read are kept; a file that is not stereo yields an empty signal, like
    // one that does not open.
    for (sf_count_t i = 0; i < n; ++i) {
      out.left.push_back(frames[static_cast<size_t>(2 * i)]);
      out.right.push_back(frames[static_cast<size_t>(2 * i + 1)]);
    }
  }
  sf_close(file);
  return out;
}

CommandResult runCommand(const std::string& command) {
  CommandResult r;
  const std::string full = "LV2_PATH='" + lv2Path() + "' " + command + " 2>&1";
  std::FILE* pipe = popen(full.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  // Reading to the end before pclose keeps the command from losing its reader while it still
  // prints.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit code and gives -1, the value also left when popen fails.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::string floatText(float value) {
  char text[32];
  // to_chars writes the shortest digits that read back as the same float, without a closing zero
  // byte, hence the end pointer.
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace lv2test
