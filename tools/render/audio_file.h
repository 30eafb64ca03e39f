#pragma once
// Audio files for the renderer, through libsndfile: every format it reads,
// and writing in the format the output file's extension names.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace render {

struct AudioBuffer {
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved frames

  std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Reads a whole file. False with a message for a file that cannot be read,
// a format libsndfile does not know, or a file too long to hold in memory.
bool readAudioFile(const std::string& path, AudioBuffer& out, std::string& error);

// Sample format of a written file: 0 picks 32-bit float (or, for formats
// without float samples, the widest integer format they store); 16, 24 and
// 32 pick integer PCM of that width.
//
// A file is written under a temporary name beside its path and renamed to
// the path only when it is complete; on failure nothing is left behind.
class AudioWriter {
 public:
  AudioWriter();
  ~AudioWriter();  // an unfinished file is removed
  AudioWriter(const AudioWriter&) = delete;
  AudioWriter& operator=(const AudioWriter&) = delete;

  bool open(const std::string& path, int channels, int sampleRate, int bits, std::string& error);
  // Appends interleaved frames. False once anything failed.
  bool write(const float* interleaved, std::size_t frames);
  // Completes the file and gives it its name.
  bool finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A whole buffer through AudioWriter.
bool writeAudioFile(const std::string& path, const AudioBuffer& audio, int bits, std::string& error);

// Checks before rendering that writeAudioFile can write such a file; text
// receives the format chosen, such as "WAV (Microsoft), 32-bit float".
bool checkOutputFormat(const std::string& path, int bits, int channels, int sampleRate, std::string& text,
                       std::string& error);

}  // namespace render
