#pragma once
// The WAV reader of builds without libsndfile, on bytes in memory (its fuzz
// target feeds it directly).

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/render/audio_file.h"

namespace render {

// Reads a whole WAV file held in memory. False with the reason in why for
// anything it cannot read; never reads outside the given bytes.
bool parseWavData(const uint8_t* data, std::size_t size, AudioBuffer& out, std::string& why);

}  // namespace render
