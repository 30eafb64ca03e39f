#pragma once
// What the tests of tonmark run against: a private JACK server with the
// dummy driver under a name of the test's own, a JACK client of the test's
// own that plays a signal into tonmark's inputs, records its outputs and
// sends MIDI, and tonmark itself as a process with its standard output
// read line by line. Every wait ends on a condition or a deadline.

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/reference_render.h"

namespace livetest {

constexpr uint32_t kRate = 48000;
// Blocks long enough that threads without real-time scheduling keep up.
constexpr uint32_t kBlock = 1024;

// jackd -d dummy, named after the test process and case; stopped by the
// destructor (or stop()).
class JackServer {
 public:
  explicit JackServer(const std::string& name);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // Starts the server and waits until a client can connect.
  bool start();
  void stop();
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  pid_t pid_ = 0;
};

// A test client "tonmark-test" with out_1, out_2, in_1, in_2 and midi_out.
class TestClient {
 public:
  struct Midi {
    uint64_t frame;  // from the start of playing
    std::vector<uint8_t> bytes;
  };

  explicit TestClient(const std::string& server);
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  bool ok() const { return client_ != nullptr; }
  // Why the client could not be opened.
  const std::string& error() const { return error_; }
  std::string portName(const char* port) const;

  // Waits until our in_1 and in_2 have a connection each (tonmark's
  // outputs), and out_1 and midi_out feed something.
  bool waitConnected(int timeoutMs = 20000);

  // Plays signal from the next block on (looped if loop), records as many
  // frames into the recording, and sends the MIDI messages at their
  // frames. Returns once recorded, false after timeoutMs.
  bool playAndRecord(const reftest::Stereo& signal, const std::vector<Midi>& midi, size_t recordFrames,
                     reftest::Stereo& recording, int timeoutMs = 60000);

  // Starts playing signal in a loop and recording into a ring; level()
  // reads the RMS of the newest frames recorded.
  void startLoop(const reftest::Stereo& signal);
  double recentRms(size_t frames);
  void stopLoop();

  // Blocks the server reported late (xruns) since the client started.
  uint32_t xruns() const { return xruns_.load(); }
  // The server's frame time of the first block played.
  uint32_t startFrame() const { return startFrame_.load(); }

  // Asks the server for another buffer size; false when it refuses.
  bool setBufferSize(uint32_t frames);

  // Sends one MIDI message at the next block (whether playing or not);
  // returns once it went out.
  bool sendMidi(const std::vector<uint8_t>& bytes, int timeoutMs = 10000);

  bool hasPort(const std::string& fullName) const;
  void* client() const { return client_; }

 private:
  static int processCallback(uint32_t frames, void* self);
  int process(uint32_t frames);

  void* client_ = nullptr;
  std::string error_;
  void* out_[2] = {nullptr, nullptr};
  void* in_[2] = {nullptr, nullptr};
  void* midiOut_ = nullptr;

  // Set up by the control thread while idle_ is true.
  const reftest::Stereo* signal_ = nullptr;
  const std::vector<Midi>* midi_ = nullptr;
  reftest::Stereo* recording_ = nullptr;
  size_t recordFrames_ = 0;
  bool loop_ = false;
  std::atomic<int> mode_{0};  // 0 idle, 1 playing, 2 done
  uint64_t position_ = 0;
  size_t nextMidi_ = 0;
  std::vector<float> ring_;
  std::atomic<uint64_t> ringWritten_{0};
  std::atomic<uint32_t> startFrame_{0};
  std::atomic<uint32_t> xruns_{0};
  uint8_t single_[3] = {0, 0, 0};
  size_t singleSize_ = 0;
  std::atomic<bool> singlePending_{false};
};

// tonmark as a process.
class Tonmark {
 public:
  // env: extra NAME=VALUE entries (JACK_DEFAULT_SERVER, TONMARK_SETTINGS_FILE
  // and so on).
  Tonmark(const std::vector<std::string>& args, const std::vector<std::string>& env);
  ~Tonmark();
  Tonmark(const Tonmark&) = delete;
  Tonmark& operator=(const Tonmark&) = delete;

  bool running() const { return pid_ > 0; }
  // Reads output until a line contains text; true when one did. Lines read
  // are kept in output().
  bool waitFor(const std::string& text, int timeoutMs = 20000);
  // The rest of the line after the last text found by waitFor.
  std::string restOfLine() const;
  const std::string& output() const { return output_; }
  // Sends the signal and waits for the exit status (-1 when it did not end
  // within timeoutMs, then it is killed).
  int stop(int signal, int timeoutMs = 20000);
  // Waits for the process to end by itself.
  int wait(int timeoutMs = 20000);

 private:
  bool readSome(int timeoutMs);
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string output_;
  size_t searched_ = 0;
};

// The environment every tonmark of a test gets: its server and a settings
// file of the case's own.
std::vector<std::string> testEnvironment(const std::string& server, const std::string& settingsFile);

}  // namespace livetest
