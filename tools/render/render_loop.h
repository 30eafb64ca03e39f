#pragma once
// The host's processing loop: audio through an effect block by block, from
// switching it on to switching it off.

#include <cstddef>
#include <functional>

#include "tools/common/vst_host.h"
#include "tools/render/audio_file.h"

namespace render {

// This tool is the tools' VST 2 host.
using vsthost::hostCallback;
using vsthost::PluginInstance;
using vsthost::PluginLibrary;

// Receives each processed block: frames interleaved frames, one channel per
// effect output. Returning false stops the render.
using BlockSink = std::function<bool(const float* interleaved, std::size_t frames)>;

// Renders input followed by tailFrames of silence. The effect's inputs take
// the file's channels in order; a file with fewer channels repeats its last
// one (mono feeds both inputs). seconds receives the time from switching on
// to switching off; progress, if given, hears (frames done, frames in all)
// after every block. Settings must be made before the call: the effect is
// off until it. False when the sink stopped the render.
bool processAudio(PluginInstance& effect, const AudioBuffer& input, int block, std::size_t tailFrames,
                  const BlockSink& sink, double& seconds,
                  const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace render
