#pragma once
// Tonmark as a VST 3 plug-in: one component that is processor and edit
// controller at once, over plugin::Core. Everything here translates; the
// effect's behaviour is the core's.

#include "vst3/vst3_abi.h"

namespace vst3plugin {

// The class the factory makes (the same ID string on every system; its bytes
// follow the system's ID order).
extern const vst3::Uid kComponentCid;

// Parameter IDs: the eleven parameters keep their VST 2 index as ID (so
// automation carries over); the program change comes after them.
constexpr vst3::ParamID kProgramParamId = 1000;
constexpr vst3::ProgramListID kProgramListId = 1;

// The plug-in factory (one object for the module's life).
vst3::IPluginFactory3* factory();

// Points the effect's data folder (bank, skins) at the bundle's
// Contents/Resources when the library sits in a bundle.
void findBundleResources();

}  // namespace vst3plugin
