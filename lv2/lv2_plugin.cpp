// The LV2 plug-in: a thin translator from the LV2 run-time interface to
// plugin::Core. Control ports are the eleven parameters (port index =
// parameter index); a port's value reaches the core when it differs from
// the value last taken from that port, before activation and at the start
// of each run. State is the core's own saved state (the VST 2 bank chunk
// and the current program) as one property; after a restore the ports are
// taken again, so the host's port values are what plays.
//
// Threads, as LV2 defines them: instantiate, activate, deactivate, cleanup
// and the state calls come from the host's main thread and never while run
// runs; run comes from the audio thread and allocates nothing, takes no lock
// and makes no system call (the core's process and setParameter do none).

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "lv2/lv2_uris.h"
#include "plugin/plugin_core.h"

namespace {

using plugin::Core;

struct Instance {
  std::unique_ptr<Core> core;
  const float* controls[Core::kNumParameters] = {};
  // The port value last given to the core, bit for bit (NaN never matches
  // itself, so a comparison of floats would set it again on every run).
  uint32_t taken[Core::kNumParameters] = {};
  bool takenValid[Core::kNumParameters] = {};
  const float* inputs[2] = {};
  float* outputs[2] = {};
  float* latency = nullptr;
  LV2_URID stateKey = 0;
  LV2_URID chunkType = 0;

  void takeControls() {
    for (int32_t i = 0; i < Core::kNumParameters; ++i) {
      if (controls[i] == nullptr) continue;
      const float value = *controls[i];
      const uint32_t bits = std::bit_cast<uint32_t>(value);
      if (takenValid[i] && taken[i] == bits) continue;
      taken[i] = bits;
      takenValid[i] = true;
      if (core->parameter(i) != value) core->setParameter(i, value);
    }
  }
};

const LV2_Feature* findFeature(const LV2_Feature* const* features, const char* uri) {
  for (; features != nullptr && *features != nullptr; ++features) {
    if (std::strcmp((*features)->URI, uri) == 0) return *features;
  }
  return nullptr;
}

LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*, const LV2_Feature* const* features) {
  std::unique_ptr<Instance> self(new (std::nothrow) Instance);
  if (self == nullptr) return nullptr;
  // The audio side has no editor: the UI runs a core of its own.
  self->core = Core::create(nullptr, nullptr, platform::PluginPlaces::ofThisModule());
  if (self->core == nullptr) return nullptr;
  self->core->setSampleRate(sampleRate);
  if (const LV2_Feature* f = findFeature(features, LV2_URID__map)) {
    auto* map = static_cast<const LV2_URID_Map*>(f->data);
    if (map != nullptr && map->map != nullptr) {
      self->stateKey = map->map(map->handle, tonmark_lv2::kStateUri);
      self->chunkType = map->map(map->handle, LV2_ATOM__Chunk);
    }
  }
  return self.release();
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
  auto* self = static_cast<Instance*>(handle);
  if (port < static_cast<uint32_t>(Core::kNumParameters)) {
    self->controls[port] = static_cast<const float*>(data);
    return;
  }
  switch (port) {
    case tonmark_lv2::kInputLeft:
      self->inputs[0] = static_cast<const float*>(data);
      break;
    case tonmark_lv2::kInputRight:
      self->inputs[1] = static_cast<const float*>(data);
      break;
    case tonmark_lv2::kOutputLeft:
      self->outputs[0] = static_cast<float*>(data);
      break;
    case tonmark_lv2::kOutputRight:
      self->outputs[1] = static_cast<float*>(data);
      break;
    case tonmark_lv2::kLatencyPort:
      self->latency = static_cast<float*>(data);
      break;
    default:
      break;
  }
}

void activate(LV2_Handle handle) {
  auto* self = static_cast<Instance*>(handle);
  // The host's values first, so that the effect starts from them (as a VST 2
  // host sets its values before switching the effect on).
  self->takeControls();
  self->core->activate();
}

void run(LV2_Handle handle, uint32_t frames) {
  auto* self = static_cast<Instance*>(handle);
  self->takeControls();
  if (self->latency != nullptr) *self->latency = 0.0f;
  if (frames == 0 || self->inputs[0] == nullptr || self->inputs[1] == nullptr || self->outputs[0] == nullptr ||
      self->outputs[1] == nullptr) {
    return;
  }
  // The core takes any length; blocks beyond its int32 count go in pieces.
  constexpr uint32_t kPiece = 1u << 30;
  for (uint32_t done = 0; done < frames;) {
    const uint32_t n = frames - done < kPiece ? frames - done : kPiece;
    const float* ins[2] = {self->inputs[0] + done, self->inputs[1] + done};
    float* outs[2] = {self->outputs[0] + done, self->outputs[1] + done};
    self->core->process(ins, outs, static_cast<int32_t>(n));
    done += n;
  }
}

void deactivate(LV2_Handle handle) { static_cast<Instance*>(handle)->core->deactivate(); }

void cleanup(LV2_Handle handle) { delete static_cast<Instance*>(handle); }

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t,
                           const LV2_Feature* const*) {
  auto* self = static_cast<Instance*>(handle);
  if (self->stateKey == 0) return LV2_STATE_ERR_NO_FEATURE;
  const std::vector<uint8_t> bytes = self->core->saveState();
  return store(state, self->stateKey, bytes.data(), bytes.size(), self->chunkType, LV2_STATE_IS_POD);
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                              uint32_t, const LV2_Feature* const*) {
  auto* self = static_cast<Instance*>(handle);
  if (self->stateKey == 0) return LV2_STATE_ERR_NO_FEATURE;
  size_t size = 0;
  uint32_t type = 0;
  uint32_t flags = 0;
  const void* data = retrieve(state, self->stateKey, &size, &type, &flags);
  // A session or preset without our state (port values only) is no error.
  if (data == nullptr) return LV2_STATE_SUCCESS;
  if (type != self->chunkType) return LV2_STATE_ERR_BAD_TYPE;
  if (!self->core->loadState(data, size)) return LV2_STATE_ERR_UNKNOWN;
  // The host's port values stay what the plug-in plays: it restores them
  // with the state, and they are what it shows and automates. The next run
  // takes every port again wherever it differs from the restored values.
  for (bool& valid : self->takenValid) valid = false;
  return LV2_STATE_SUCCESS;
}

const void* extensionData(const char* uri) {
  static const LV2_State_Interface state = {saveState, restoreState};
  if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
  return nullptr;
}

const LV2_Descriptor descriptor = {tonmark_lv2::kPluginUri, instantiate, connectPort, activate, run,
                                   deactivate,              cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
