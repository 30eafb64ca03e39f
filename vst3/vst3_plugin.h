#pragma once
// Tonmark as a VST 3 plug-in: one component that is processor and edit
// controller at once, over plugin::Core. Everything here translates; the
// effect's behaviour is the core's.

#include <memory>

#include "platform/plugin_places.h"
#include "vst3/vst3_abi.h"

namespace vst3plugin {

// The class the factory makes (the same ID string on every system; its bytes
// follow the system's ID order).
extern const vst3::Uid kComponentCid;

// Parameter IDs: the eleven parameters keep their VST 2 index as ID (so
// automation carries over); the program change comes after them.
constexpr vst3::ParamID kProgramParamId = 1000;
constexpr vst3::ProgramListID kProgramListId = 1;

// The module's plug-in factory (one object for the module's life): its
// components find their files in bundlePlaces().
vst3::IPluginFactory3* factory();

// A factory of its own whose components find their files in places (tests
// that drive the plug-in in-process).
using FactoryPtr = std::unique_ptr<vst3::IPluginFactory3, void (*)(vst3::IPluginFactory3*)>;
FactoryPtr makeFactory(platform::PluginPlaces places);

// The effect's data folder (bank, skins): the bundle's Contents/Resources
// when the library sits in a bundle, otherwise the library's own folder.
platform::PluginPlaces bundlePlaces();

}  // namespace vst3plugin
