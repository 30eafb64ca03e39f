// The library's one export, clap_entry: the CLAP entry with the plug-in
// factory that makes Tonmark's one plug-in.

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

// The plug-in finds its folder (default bank, skins) from the library's own
// address, so the path the host passes is not needed.
bool entryInit(const char* pluginPath) {
  (void)pluginPath;
  return true;
}

void entryDeinit() {}

const void* entryFactory(const char* factoryId) {
  if (factoryId != nullptr && std::strcmp(factoryId, kPluginFactoryId) == 0) return &kFactory;
  return nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const PluginEntry clap_entry = {
    kVersion,
    entryInit,
    entryDeinit,
    entryFactory,
};
