#pragma once
// The names the LV2 bundle gives the plug-in, its editor and its state.
// They are stable from version 1.0.0 on: sessions, presets and host
// databases store them, so none of them may ever change.

namespace tonmark_lv2 {

constexpr const char* kPluginUri = "urn:velkora:tonmark";
constexpr const char* kUiUri = "urn:velkora:tonmark#ui";
// The state property: the effect's saved state (the VST 2 bank chunk and
// the current program, plugin::Core::saveState).
constexpr const char* kStateUri = "urn:velkora:tonmark#state";
// Factory preset N (0..15) is kPresetUriPrefix followed by N.
constexpr const char* kPresetUriPrefix = "urn:velkora:tonmark:preset:";

// Port indices: the eleven parameters first, in parameter order, so a
// control port's index is its parameter's index.
constexpr unsigned kFirstAudioPort = 11;
constexpr unsigned kInputLeft = 11;
constexpr unsigned kInputRight = 12;
constexpr unsigned kOutputLeft = 13;
constexpr unsigned kOutputRight = 14;
constexpr unsigned kLatencyPort = 15;
constexpr unsigned kNumPorts = 16;

// The binaries inside the bundle.
constexpr const char* kPluginBinary = "Tonmark.so";
constexpr const char* kUiBinary = "Tonmark_ui.so";

}  // namespace tonmark_lv2
