// WAV files from anywhere, read by the renderer of builds without
// libsndfile: never a read outside the bytes, and what is read is whole
// frames at a sane rate.
#include <cstdlib>
#include <string>

#include "tools/render/wav_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  render::AudioBuffer audio;
  std::string why;
  if (!render::parseWavData(data, size, audio, why)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (audio.channels <= 0 || audio.sampleRate <= 0) std::abort();
  if (audio.samples.size() % std::size_t(audio.channels) != 0) std::abort();
  return 0;
}
