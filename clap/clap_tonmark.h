#pragma once
// Tonmark as a CLAP plug-in: one instance of the format-neutral core
// (plugin::Core) behind the CLAP plug-in record and its extensions. This
// layer only translates; the effect's behaviour is the core's.
//
// Threads, as CLAP assigns them:
//  - main thread: init, destroy, activate, deactivate, on_main_thread, every
//    extension call except those below, the timer (the editor's idle);
//  - audio thread: start_processing, stop_processing, reset, process, and
//    params.flush while the plug-in is active (main thread otherwise).
// The audio thread allocates nothing, takes no lock and makes no system
// call. What the editor does (gestures, values) travels to the host's event
// lists through a lock-free ring (edit_queue.h). States and presets are
// loaded on the main thread, also while blocks run: the effect keeps its
// values as single atomic words and its chain takes changes from any
// thread.

#include "clap/clap_abi.h"

namespace tonmarkclap {

constexpr const char* kPluginId = "com.velkora.tonmark";

// The plug-in's descriptor, and a new instance for host (null when
// memory runs out).
const clapabi::PluginDescriptor& descriptor();
const clapabi::Plugin* createPlugin(const clapabi::Host* host);

// The preset provider of the preset-discovery factory: the factory programs,
// which the plug-in's preset-load extension chooses by number.
const clapabi::PresetProviderDescriptor& presetProviderDescriptor();
const clapabi::PresetProvider* createPresetProvider(const clapabi::PresetIndexer* indexer, const char* providerId);

}  // namespace tonmarkclap
