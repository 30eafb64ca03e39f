// What both file back ends (libsndfile and the WAV stand-in) build on
// AudioWriter alike.
#include "tools/render/audio_file.h"

namespace render {

bool writeAudioFile(const std::string& path, const AudioBuffer& audio, int bits, std::string& error) {
  AudioWriter writer;
  if (!writer.open(path, audio.channels, audio.sampleRate, bits, error)) return false;
  writer.write(audio.samples.data(), audio.frames());
  return writer.finish(error);
}

}  // namespace render
