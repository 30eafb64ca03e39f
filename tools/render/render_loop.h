#pragma once
// The host's processing loop: audio through an effect block by block, from
// switching it on to switching it off.

#include <cstddef>
#include <functional>

#include "tools/render/audio_file.h"
#include "tools/render/vst_host.h"

namespace render {

// Renders input followed by tailFrames of silence. The effect's inputs take
// the file's channels in order; a file with fewer channels repeats its last
// one (mono feeds both inputs). The result has one channel per effect
// output. seconds receives the time spent from switching on to switching
// off; progress, if given, hears (frames done, frames in all) after every
// block. Settings must be made before the call: the effect is off until it.
AudioBuffer processAudio(PluginInstance& effect, const AudioBuffer& input, int block, std::size_t tailFrames,
                         double& seconds, const std::function<void(std::size_t, std::size_t)>& progress = {});

}  // namespace render
