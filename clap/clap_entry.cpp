// The library's one export, clap_entry: the CLAP entry with the plug-in
// factory that makes Tonmark's one plug-in, and the preset-discovery factory
// that lists its factory programs.

#include <cstring>

#include "clap/clap_abi.h"
#include "clap/clap_tonmark.h"

namespace {

using namespace clapabi;

const PluginFactory kFactory = {
    [](const PluginFactory*) -> uint32_t { return 1; },
    [](const PluginFactory*, uint32_t index) -> const PluginDescriptor* {
      return index == 0 ? &tonmarkclap::descriptor() : nullptr;
    },
    [](const PluginFactory*, const Host* host, const char* pluginId) -> const Plugin* {
      if (pluginId == nullptr || std::strcmp(pluginId, tonmarkclap::kPluginId) != 0) return nullptr;
      return tonmarkclap::createPlugin(host);
    },
};

const PresetDiscoveryFactory kPresetFactory = {
    [](const PresetDiscoveryFactory*) -> uint32_t { return 1; },
    [](const PresetDiscoveryFactory*, uint32_t index) -> const PresetProviderDescriptor* {
      return index == 0 ? &tonmarkclap::presetProviderDescriptor() : nullptr;
    },
    [](const PresetDiscoveryFactory*, const PresetIndexer* indexer, const char* providerId) {
      return tonmarkclap::createPresetProvider(indexer, providerId);
    },
};

// The plug-in finds its folder (default bank, skins) from the library's own
// address, so the path the host passes is not needed.
bool entryInit(const char* pluginPath) {
  (void)pluginPath;
  return true;
}

void entryDeinit() {}

const void* entryFactory(const char* factoryId) {
  if (factoryId == nullptr) return nullptr;
  if (std::strcmp(factoryId, kPluginFactoryId) == 0) return &kFactory;
  if (std::strcmp(factoryId, kPresetDiscoveryFactoryId) == 0 ||
      std::strcmp(factoryId, kPresetDiscoveryFactoryIdCompat) == 0) {
    return &kPresetFactory;
  }
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginEntry clap_entry = {
    kVersion,
    entryInit,
    entryDeinit,
    entryFactory,
};
