// Audio files without libsndfile (the Windows build): WAV only, read in its
// common sample formats (8-, 16-, 24- and 32-bit integer, 32- and 64-bit
// float, plain or extensible header) and written as 32-bit float or integer
// PCM.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "tools/render/audio_file.h"
#include "tools/render/wav_data.h"

namespace render {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Longest input held in memory, as with libsndfile.
constexpr uint64_t kMaxSamples = uint64_t(192000) * 3600 * 2;

// Both helpers build the value from single bytes, so they work at odd addresses and on any byte
// order. The bytes are widened before the shift, as p[3] << 24 could overflow a signed int.
uint32_t le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Unlike a bare extension, the result keeps its dot: "A.WAV" gives ".wav", and no extension gives
// an empty string.
std::string extensionOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Always returns false, so a caller can set the message and leave in one statement.
bool fail(std::string& error, const std::string& path, const std::string& why, const char* verb = "read") {
  error = std::string("cannot ") + verb + " '" + path + "': " + why;
  return false;
}

}  // namespace

// Walks the chunks first and only notes the format and where the samples lie, so their order does
// not matter. The checks follow, then the decoding. out is changed only after the last check, so a
// refused file leaves it as it was.
bool parseWavData(const uint8_t* bytes, std::size_t size, AudioBuffer& out, std::string& why) {
  auto refuse = [&](const std::string& text) {
    why = text;
    return false;
  };
  // A null pointer counts as an empty file and is refused by the next test.
  const std::span<const uint8_t> data(bytes, bytes == nullptr ? 0 : size);
  if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0) {
    return refuse("not a WAV file (this build reads WAV files only)");
  }
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* samples = nullptr;
  std::size_t sampleBytes = 0;
  // Starts after the 12 bytes of the RIFF header. The condition guarantees that a chunk's name and
  // size can be read whole.
  for (std::size_t pos = 12; pos + 8 <= data.size();) {
    const uint8_t* chunk = data.data() + pos;
    const std::size_t chunkSize = le32(chunk + 4);
    const std::size_t body = pos + 8;
    // The size in the file may exceed what is left, so reads go by avail: a chunk claiming 4000
    // bytes with 1000 remaining counts as 1000.
    const std::size_t avail = std::min(chunkSize, data.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (avail < 16) return refuse("damaged format chunk");
      const uint8_t* f = data.data() + body;
      format = le16(f);
      channels = le16(f + 2);
      rate = le32(f + 4);
      bits = le16(f + 14);
      if (format == kFormatExtensible) {
        // The sub-format begins at byte 24, so its first two bytes need at least 26.
        if (avail < 26) return refuse("damaged format chunk");
        format = le16(f + 24);  // the first two bytes of the sub-format GUID
      }
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      samples = data.data() + body;
      sampleBytes = avail;  // a file cut short keeps what is there
    }
    // Chunks are padded to an even length. A chunk of 5 bytes whose body starts at 20 puts the
    // next one at 26.
    pos = body + chunkSize + (chunkSize & 1);
    // Where size_t has 32 bits a huge chunk size can wrap around; stopping here prevents an
    // endless loop.
    if (pos < body) break;
  }
  // channels is still 0 if no format chunk was found, so one test covers both cases.
  if (channels == 0) return refuse("no format chunk or no channels");
  if (rate == 0) return refuse("its header gives no sample rate");
  // The limit also ensures that the rate fits the int in AudioBuffer.
  if (rate > 1536000) return refuse("sample rate " + std::to_string(rate) + " Hz out of range");
  const bool isFloat = format == kFormatFloat && (bits == 32 || bits == 64);
  const bool isPcm = format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!isFloat && !isPcm) {
    return refuse("unsupported sample format " + std::to_string(format) + ", " + std::to_string(bits) + " bits");
  }
  if (samples == nullptr) return refuse("no data chunk");
  // bits is one of the accepted widths by now and channels is not 0, so frameBytes cannot be 0 in
  // the division below.
  const std::size_t width = bits / 8u;
  const std::size_t frameBytes = width * channels;
  // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo, at 4 bytes a frame, give 250
  // frames.
  const std::size_t frames = sampleBytes / frameBytes;
  if (uint64_t(frames) * channels > kMaxSamples) return refuse("too long to render in one piece");
  out.sampleRate = int(rate);
  out.channels = channels;
  out.samples.resize(frames * channels);
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    const uint8_t* p = samples + i * width;
    float v = 0.0f;
    if (isFloat && bits == 32) {
      // The bits are assembled as an integer and then copied into the float, which keeps byte
      // order out of it and avoids an invalid pointer cast.
      const uint32_t u = le32(p);
      std::memcpy(&v, &u, 4);
    } else if (isFloat) {
      const uint64_t u = uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
      double d;
      std::memcpy(&d, &u, 8);
      v = float(d);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1.0 and 255 becomes about
      // 0.992.
      v = float(int(p[0]) - 128) / 128.0f;
    } else if (bits == 16) {
      v = float(int16_t(le16(p))) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes go into the top of the word, and the shift back down carries the sign
      // along: FF FF FF becomes 0xFFFFFF00 and then -1.
      const int32_t s = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
      v = float(s) / 8388608.0f;
    } else {
      v = float(double(int32_t(le32(p))) / 2147483648.0);
    }
    out.samples[i] = v;
  }
  return true;
}


bool readAudioFile(const std::string& path, AudioBuffer& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, path, "the file cannot be opened");
  const std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  // The parser knows only the bytes; the path is added to its reason here.
  if (!parseWavData(reinterpret_cast<const uint8_t*>(data.data()), data.size(), out, why)) {
    return fail(error, path, why);
  }
  return true;
}

bool checkOutputFormat(const std::string& path, int bits, int channels, int sampleRate, std::string& text,
                       std::string& error) {
  const std::string ext = extensionOf(path);
  if (ext != ".wav" && ext != ".wave") {
    // substr(1) drops the dot for the message, which is possible only when there is an extension.
    error = "cannot write '" + path + "': unknown output format '" + (ext.empty() ? "(none)" : ext.substr(1)) +
            "' (this build writes .wav files only)";
    return false;
  }
  if (bits != 0 && bits != 16 && bits != 24 && bits != 32) {
    error = "--bits takes 16, 24 or 32";
    return false;
  }
  // open relies on this test too, so the header fields are built from positive numbers.
  if (channels <= 0 || channels > 64 || sampleRate <= 0) {
    error = "cannot write '" + path + "': " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz";
    return false;
  }
  text = bits == 0 ? "WAV, 32-bit float" : "WAV, " + std::to_string(bits) + "-bit";
  return true;
}

// dataBytes counts sample bytes without the header, for the size limit and the final header.
// failed never goes back to false, and buffer is kept between writes to reuse its memory.
struct AudioWriter::State {
  std::ofstream out;
  std::string path;
  std::string temp;
  int channels = 0;
  int sampleRate = 0;
  int bits = 0;
  std::size_t width = 4;
  uint64_t dataBytes = 0;
  bool failed = false;
  std::vector<uint8_t> buffer;
};

namespace {

// Appends the n lowest bytes, lowest first. Two's complement makes this right for negative samples
// as well: -2 in two bytes is FE FF.
void putLe(std::vector<uint8_t>& bytes, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
}

// The 44-byte header of a file with dataBytes of samples.
std::array<uint8_t, 44> wavHeader(int channels, int sampleRate, int bits, std::size_t width, uint64_t dataBytes) {
  std::array<uint8_t, 44> h{};
  std::size_t at = 0;
  auto put = [&](uint64_t v, int n) {
    for (int i = 0; i < n; ++i) h[at++] = uint8_t(v >> (8 * i));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) h[at++] = uint8_t(t[i]);
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes, so it is the other 36 header bytes plus the
  // samples: 1000 bytes of data give 1036.
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(bits == 0 ? kFormatFloat : kFormatPcm, 2);
  put(uint64_t(channels), 2);
  put(uint64_t(sampleRate), 4);
  // Bytes per second, then bytes per frame: 16-bit stereo at 44100 Hz gives 176400 and 4.
  put(uint64_t(sampleRate) * uint64_t(channels) * width, 4);
  put(uint64_t(channels) * width, 2);
  put(width * 8, 2);
  tag("data");
  put(dataBytes, 4);
  return h;
}

}  // namespace

AudioWriter::AudioWriter() = default;

AudioWriter::~AudioWriter() {
  // Still open means finish never ran, so the partial file is closed and deleted.
  if (state_ && state_->out.is_open()) {
    state_->out.close();
    std::remove(state_->temp.c_str());
  }
}

bool AudioWriter::open(const std::string& path, int channels, int sampleRate, int bits, std::string& error) {
  std::string text;
  if (!checkOutputFormat(path, bits, channels, sampleRate, text, error)) return false;
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.path = path;
  s.temp = path + ".part";
  s.channels = channels;
  s.sampleRate = sampleRate;
  s.bits = bits;
  s.width = bits == 0 ? 4 : std::size_t(bits) / 8u;
  s.out.open(s.temp, std::ios::binary | std::ios::trunc);
  if (!s.out) return fail(error, path, "the file cannot be created", "write");
  // Holds the place of the real header, since the sample count is unknown until finish.
  const std::array<uint8_t, 44> header = wavHeader(channels, sampleRate, bits, s.width, 0);
  s.out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  return true;
}

bool AudioWriter::write(const float* interleaved, std::size_t frames) {
  if (!state_ || !state_->out.is_open() || state_->failed) return false;
  State& s = *state_;
  const std::size_t count = frames * std::size_t(s.channels);
  // WAV sizes are 32-bit fields. The margin of 64 leaves room for the 36 that the header adds, and
  // the test comes before the block is converted, so nothing of it is written.
  if (s.dataBytes + uint64_t(count) * s.width > 0xFFFFFFFFu - 64) {
    s.failed = true;  // too long for a WAV file
    return false;
  }
  s.buffer.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const float v = interleaved[i];
    if (s.bits == 0) {
      uint32_t u;
      std::memcpy(&u, &v, 4);
      putLe(s.buffer, u, 4);
      continue;
    }
    // Integer formats clip instead of wrapping around.
    const double full = double(uint64_t(1) << (s.bits - 1));
    // For 16 bits full is 32768: -1.0 reaches -32768, but +1.0 would give 32768, one too many, and
    // is held at 32767. Double keeps even the 32-bit limits exact.
    const double scaled = std::clamp(double(v) * full, -full, full - 1.0);
    putLe(s.buffer, uint64_t(int64_t(std::lrint(scaled))), int(s.width));
  }
  s.out.write(reinterpret_cast<const char*>(s.buffer.data()), std::streamsize(s.buffer.size()));
  s.dataBytes += s.buffer.size();
  // Stream errors such as a full disk show up here, or at the close in finish if the data was
  // still buffered.
  if (!s.out) s.failed = true;
  return !s.failed;
}

bool AudioWriter::finish(std::string& error) {
  if (!state_ || !state_->out.is_open()) {
    error = "no file open";
    return false;
  }
  State& s = *state_;
  if (!s.failed) {
    const std::array<uint8_t, 44> header = wavHeader(s.channels, s.sampleRate, s.bits, s.width, s.dataBytes);
    // Goes back to overwrite the first 44 bytes with the true sizes; the samples after them stay
    // in place.
    s.out.seekp(0);
    s.out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
  }
  // Closing flushes what is left and may fail, so the stream is tested after it and before the
  // file gets its final name.
  s.out.close();
  if (s.failed || !s.out) {
    std::remove(s.temp.c_str());
    return fail(error, s.path, "the file could not be completed", "write");
  }
  std::error_code ec;
  // Until this succeeds an existing file at the path is untouched; if it fails, the temporary file
  // is removed.
  std::filesystem::rename(s.temp, s.path, ec);
  if (ec) {
    std::remove(s.temp.c_str());
    return fail(error, s.path, ec.message(), "write");
  }
  return true;
}

}  // namespace render
