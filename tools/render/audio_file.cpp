/*
 * Reads whole audio files into interleaved floats and writes them block by block, both through
 * libsndfile. chooseFormat turns an extension and a bit depth into a format the library accepts;
 * checkOutputFormat and AudioWriter::open both go through it, so the check and the real write
 * agree. A writer is used in the order open, write as often as needed, finish. Its State carries
 * the handle, the temporary name and the first write error between those calls, and finish or the
 * destructor disposes of the temporary file.
 */
#include "tools/render/audio_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace render {

namespace {

// Longest input held in memory: an hour of stereo at 192 kHz.
constexpr sf_count_t kMaxSamples = sf_count_t(192000) * 3600 * 2;

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// non-ASCII bytes can be where char is signed.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "Take.FLAC" gives "flac". A name without an extension gives an empty string, and so does a file
// called just ".wav", which std::filesystem treats as a name.
std::string extensionOf(const std::string& path) {
  const std::filesystem::path p(path);
  std::string ext = p.extension().string();
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return lower(ext);
}

// The major format for an extension, from libsndfile's own table, with the
// common spellings it does not list.
int majorFormatFor(const std::string& ext, std::string& name) {
  struct Alias {
    const char* ext;
    const char* listed;
  };
  static const Alias aliases[] = {{"aif", "aiff"}, {"aifc", "aiff"}, {"ogg", "oga"}, {"opus", "oga"}, {"wave", "wav"}, {"mp3", "m1a"}};
  std::string wanted = ext;
  // No listed spelling is itself an alias, so at most one replacement happens: "ogg" becomes "oga"
  // and stays so.
  for (const Alias& a : aliases) {
    if (wanted == a.ext) wanted = a.listed;
  }
  // Stays 0 if the command fails, and the search then finds nothing.
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    // The field works both ways: it takes the table index in and brings the format code back, so
    // it is set anew on each round.
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0) continue;
    if (info.extension != nullptr && wanted == info.extension) {
      name = info.name != nullptr ? info.name : wanted;
      return info.format;
    }
  }
  // 0 is no major format, so callers can use it for "not found".
  return 0;
}

struct Subtype {
  int format;
  const char* text;
};

// The first of the candidates the format takes, checked with libsndfile.
bool chooseFormat(const std::string& path, int bits, int channels, int sampleRate, int& format,
                  std::string& text, std::string& error) {
  const std::string ext = extensionOf(path);
  std::string majorName;
  const int major = majorFormatFor(ext, majorName);
  if (major == 0) {
    error = "cannot write '" + path + "': unknown output format '" + (ext.empty() ? "(none)" : ext) +
            "' (use an extension such as .wav, .flac, .aiff or .ogg)";
    return false;
  }
  // The order is the order of preference. With bits 0, WAV takes the float entry at once, FLAC has
  // no float and falls to 24-bit, and Ogg rejects all the PCM entries and ends at Vorbis.
  std::vector<Subtype> candidates;
  switch (bits) {
    case 0:
      candidates = {{SF_FORMAT_FLOAT, "32-bit float"}, {SF_FORMAT_PCM_24, "24-bit"}, {SF_FORMAT_PCM_16, "16-bit"},
                    {SF_FORMAT_VORBIS, "Vorbis"},     {SF_FORMAT_OPUS, "Opus"},
                    {SF_FORMAT_MPEG_LAYER_III, "MPEG layer III"}};
      break;
    case 16: candidates = {{SF_FORMAT_PCM_16, "16-bit"}}; break;
    case 24: candidates = {{SF_FORMAT_PCM_24, "24-bit"}}; break;
    case 32: candidates = {{SF_FORMAT_PCM_32, "32-bit integer"}}; break;
    default: error = "--bits takes 16, 24 or 32"; return false;
  }
  // Opus only runs at its own rates; let the ".opus" spelling pick it.
  if (ext == "opus") candidates = {{SF_FORMAT_OPUS, "Opus"}};
  // The first accepted entry wins. An explicit width leaves a single candidate, so asking for 24
  // bits in an .ogg file fails with a message instead of switching to another format.
  for (const Subtype& s : candidates) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = major | s.format;
    if (sf_format_check(&info)) {
      format = info.format;
      text = majorName + ", " + s.text;
      return true;
    }
  }
  error = "cannot write '" + path + "': " + majorName + " files cannot hold " +
          (bits == 0 ? std::string("this audio") : std::to_string(bits) + "-bit samples") + " (" +
          std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz)";
  return false;
}

}  // namespace

bool readAudioFile(const std::string& path, AudioBuffer& out, std::string& error) {
  SF_INFO info{};
  // info must be zeroed before a read, since libsndfile takes a preset format as a description of
  // raw data.
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    // There is no handle after a failed open; a null one asks for the error of that last open.
    std::string reason = sf_strerror(nullptr);
    // libsndfile's words for a header that names no sample rate or no
    // channels are about its own structure; say what is wrong with the file.
    if (reason.find("SF_INFO struct incomplete") != std::string::npos) {
      reason = "its header gives no sample rate or no channels";
    }
    error = "cannot read '" + path + "': " + reason;
    return false;
  }
  bool ok = true;
  // From here on failures only clear ok, so that every path reaches sf_close. The length check
  // that follows divides the limit instead of multiplying the frame count, which a false header
  // could make overflow. For stereo it allows 691200000 frames.
  if (info.channels <= 0 || info.samplerate <= 0) {
    error = "cannot read '" + path + "': no audio channels or no sample rate";
    ok = false;
  } else if (info.frames < 0 || info.frames > kMaxSamples / info.channels) {
    error = "cannot read '" + path + "': too long to render in one piece";
    ok = false;
  } else {
    out.sampleRate = info.samplerate;
    out.channels = info.channels;
    out.samples.assign(std::size_t(info.frames) * std::size_t(info.channels), 0.0f);
    // An empty vector may have no data pointer, so a file without frames skips the read.
    const sf_count_t got = out.samples.empty() ? 0 : sf_readf_float(file, out.samples.data(), info.frames);
    if (got < info.frames) {
      // A damaged file that ends early: keep what was there, say nothing if
      // the library reports no error.
      if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = "cannot read '" + path + "': " + sf_strerror(file);
        ok = false;
      }
      // Cuts off the zeros that were never filled: 600 of 1000 stereo frames leave 1200 samples. A
      // negative count is raised to 0 first, as it would become a huge size.
      out.samples.resize(std::size_t(std::max<sf_count_t>(got, 0)) * std::size_t(info.channels));
    }
  }
  sf_close(file);
  return ok;
}

bool checkOutputFormat(const std::string& path, int bits, int channels, int sampleRate, std::string& text,
                       std::string& error) {
  int format = 0;
  return chooseFormat(path, bits, channels, sampleRate, format, text, error);
}

// file is non-null exactly while a temporary file is open, which the other methods test. failure
// keeps the first write error until finish reports it.
struct AudioWriter::State {
  SNDFILE* file = nullptr;
  std::string path;
  std::string temp;
  std::string failure;
  int channels = 0;
};

// Defined here and not in the header because unique_ptr needs the complete State to destroy it.
AudioWriter::AudioWriter() = default;

AudioWriter::~AudioWriter() {
  if (state_ && state_->file != nullptr) {
    // Closed before removal, because some systems refuse to delete an open file.
    sf_close(state_->file);
    std::remove(state_->temp.c_str());
  }
}

bool AudioWriter::open(const std::string& path, int channels, int sampleRate, int bits, std::string& error) {
  int format = 0;
  std::string text;
  // A refused format returns before any file is touched, so an existing output stays as it was.
  if (!chooseFormat(path, bits, channels, sampleRate, format, text, error)) return false;
  state_ = std::make_unique<State>();
  state_->path = path;
  // "out.wav" is written as "out.wav.part". The odd ending does no harm, since the format is given
  // in info, and the same folder lets finish rename without copying.
  state_->temp = path + ".part";
  state_->channels = channels;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = format;
  state_->file = sf_open(state_->temp.c_str(), SFM_WRITE, &info);
  if (state_->file == nullptr) {
    error = "cannot write '" + path + "': " + sf_strerror(nullptr);
    // The open may fail after the file was created, so a leftover is removed here.
    std::remove(state_->temp.c_str());
    return false;
  }
  // Integer formats clip instead of wrapping around.
  sf_command(state_->file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

bool AudioWriter::write(const float* interleaved, std::size_t frames) {
  // A failure sticks: later blocks are refused, so none can follow a gap. Callers may ignore the
  // result, because finish reports the stored reason.
  if (!state_ || state_->file == nullptr || !state_->failure.empty()) return false;
  if (frames == 0) return true;
  if (sf_writef_float(state_->file, interleaved, sf_count_t(frames)) != sf_count_t(frames)) {
    state_->failure = sf_strerror(state_->file);
    return false;
  }
  return true;
}

bool AudioWriter::finish(std::string& error) {
  if (!state_ || state_->file == nullptr) {
    error = "no file open";
    return false;
  }
  std::string failure = state_->failure;
  // Closing completes the header and can fail too, but an earlier write error keeps its more exact
  // message.
  if (sf_close(state_->file) != 0 && failure.empty()) failure = "the file could not be completed";
  // Keeps the destructor from closing the handle again and makes a second finish answer "no file
  // open".
  state_->file = nullptr;
  if (failure.empty()) {
    std::error_code ec;
    // Takes the place of an existing file at the path, which stayed intact until now.
    std::filesystem::rename(state_->temp, state_->path, ec);
    if (!ec) return true;
    failure = ec.message();
  }
  std::remove(state_->temp.c_str());
  error = "cannot write '" + state_->path + "': " + failure;
  return false;
}

}  // namespace render
