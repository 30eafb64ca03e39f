/*
 * Runs the three parties of a live test: a private jackd process, a JACK client inside the test
 * that plays and records, and tonmark as a child process with its output captured. The server has
 * to be up before the client or tonmark can connect to it. The test thread and JACK's process
 * thread share the client's fields: the test fills them in and then sets an atomic mode, and the
 * callback reports back through atomics too. Waiting is done by polling against a deadline, so a
 * party that hangs makes a call fail instead of blocking the test.
 */
#include "tests/live/live_fixture.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace livetest {
namespace {

using Clock = std::chrono::steady_clock;

// TestClient keeps its JACK handles untyped; these two give them their types back.
jack_client_t* asClient(void* p) { return static_cast<jack_client_t*>(p); }
jack_port_t* asPort(void* p) { return static_cast<jack_port_t*>(p); }

// Holds the latest message from the JACK library, which quiet() overwrites each time. TestClient
// copies it when no client could be opened.
std::string& lastError() {
  static std::string text;
  return text;
}
void quiet(const char* text) { lastError() = text; }
void quietInfo(const char*) {}

// JackNoStartServer makes the call fail when the server is not running, instead of launching one.
// JackServerName is what makes the library read the extra server argument.
jack_client_t* openClient(const char* name, const std::string& server) {
  jack_set_error_function(quiet);
  jack_set_info_function(quietInfo);
  jack_status_t status{};
  jack_client_t* c = jack_client_open(name, static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
                                      server.c_str());
  if (c == nullptr) lastError() += " (status " + std::to_string(static_cast<int>(status)) + ")";
  return c;
}

// Zero or negative once the deadline is reached. Fractions are cut off, so less than a millisecond
// left already counts as 0.
int msLeft(Clock::time_point deadline) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// Waits for a condition by looking at it again whenever the JACK server
// has had time to run a few blocks (the dummy driver's pace), without a
// fixed sleep: poll() on nothing, bounded by the deadline.
template <typename Done>
bool until(Done done, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is checked before the clock, so it is tried at least once even with a timeout of
  // 0.
  while (!done()) {
    if (Clock::now() >= deadline) return false;
    poll(nullptr, 0, 5);
  }
  return true;
}

}  // namespace

JackServer::JackServer(const std::string& name) : name_(name) {}

JackServer::~JackServer() { stop(); }

bool JackServer::start() {
  if (pid_ > 0) return true;
  // The first -r in the arguments is for jackd itself; the second, after "-d dummy", belongs to
  // the driver and gives the sample rate.
  const std::string rate = std::to_string(kRate), period = std::to_string(kBlock);
  // -r: no real-time scheduling asked for (a test machine need not grant
  // it). The dummy driver runs at the pace of the clock.
  const char* argv[] = {"jackd", "-r", "-n", name_.c_str(), "-d", "dummy", "-r", rate.c_str(), "-p", period.c_str(),
                        nullptr};
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in the child of a process with threads.
  std::vector<char*> env;
  std::string noReservation = "JACK_NO_AUDIO_RESERVATION=1";
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  env.push_back(noReservation.data());
  env.push_back(nullptr);
  const std::string path = TONMARK_JACKD;
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    pid_ = 0;
    return false;
  }
  if (pid_ == 0) {
    // The server goes with the test process, however that ends (a killed
    // test would otherwise leave it running).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent ended before prctl took effect, no signal will come any more; a changed parent
    // id shows that.
    if (getppid() != parent) _exit(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(path.c_str(), const_cast<char**>(argv), env.data());
    // _exit skips the exit handlers and the flushing of stdio buffers, which the child has
    // inherited from the test.
    _exit(127);
  }
  // The server counts as up once a client can be opened on it, not when the process exists. On a
  // timeout, stop() ends the child and sets pid_ back to 0, so start() can be tried again.
  const bool up = until(
      [&] {
        jack_client_t* c = openClient("tonmark-probe", name_);
        if (c == nullptr) return false;
        jack_client_close(c);
        return true;
      },
      20000);
  if (!up) stop();
  return up;
}

void JackServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // A server that does not end on SIGTERM (one stuck on a client) is
  // killed: the test goes on and fails where it waits for the server's
  // end to be noticed, instead of hanging here until ctest's timeout.
  if (!until([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; }, 20000)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Makes a second stop(), such as the destructor's, do nothing, and lets start() launch a new
  // server.
  pid_ = 0;
}

TestClient::TestClient(const std::string& server) {
  // With several servers starting at once (test processes run in
  // parallel), the library's shared registry sometimes answers with a
  // communication error (JackServerError); a second attempt gets through.
  jack_client_t* c = nullptr;
  until([&] { return (c = openClient("tonmark-test", server)) != nullptr; }, 10000);
  if (c == nullptr) {
    error_ = lastError();
    return;
  }
  client_ = c;
  out_[0] = jack_port_register(c, "out_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  out_[1] = jack_port_register(c, "out_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  in_[0] = jack_port_register(c, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  in_[1] = jack_port_register(c, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
  midiOut_ = jack_port_register(c, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  // The size must be a power of two, as positions are wrapped with size - 1 as a mask. 65536
  // samples are about 1.4 seconds at 48000 Hz.
  ring_.assign(1 << 16, 0.0f);
  // The callbacks have to be set before jack_activate, and the ports and the ring must exist by
  // then, because the process callback can run from that moment.
  jack_set_process_callback(c, processCallback, this);
  jack_set_xrun_callback(
      c,
      [](void* self) {
        static_cast<TestClient*>(self)->xruns_.fetch_add(1);
        return 0;
      },
      this);
  if (jack_activate(c) != 0) {
    jack_client_close(c);
    client_ = nullptr;
  }
}

TestClient::~TestClient() {
  if (client_ != nullptr) {
    // Deactivating first stops the callbacks, which use this object.
    jack_deactivate(asClient(client_));
    jack_client_close(asClient(client_));
  }
}

std::string TestClient::portName(const char* port) const { return std::string("tonmark-test:") + port; }

bool TestClient::hasPort(const std::string& fullName) const {
  return client_ != nullptr && jack_port_by_name(asClient(client_), fullName.c_str()) != nullptr;
}

// Looks at how many connections the ports have, not at what is on the other end. The client must
// have been opened, as the ports are used unchecked.
bool TestClient::waitConnected(int timeoutMs) {
  return until(
      [&] {
        return jack_port_connected(asPort(in_[0])) > 0 && jack_port_connected(asPort(in_[1])) > 0 &&
               jack_port_connected(asPort(out_[0])) > 0 && jack_port_connected(asPort(midiOut_)) > 0;
      },
      timeoutMs);
}

int TestClient::processCallback(uint32_t frames, void* self) { return static_cast<TestClient*>(self)->process(frames); }

// Runs on JACK's thread once for each block. mode_ is 0 for idle, 1 for playing and 2 for a
// finished recording.
int TestClient::process(uint32_t frames) {
  float* out[2] = {static_cast<float*>(jack_port_get_buffer(asPort(out_[0]), frames)),
                   static_cast<float*>(jack_port_get_buffer(asPort(out_[1]), frames))};
  const float* in[2] = {static_cast<const float*>(jack_port_get_buffer(asPort(in_[0]), frames)),
                        static_cast<const float*>(jack_port_get_buffer(asPort(in_[1]), frames))};
  void* midi = jack_port_get_buffer(asPort(midiOut_), frames);
  // JACK wants a MIDI output buffer cleared in every cycle before events are written; otherwise
  // old events could be sent again.
  jack_midi_clear_buffer(midi);
  // Done before the mode is looked at, so sendMidi() works while idle too. Clearing the flag hands
  // single_ back to the sender.
  if (singlePending_.load(std::memory_order_acquire)) {
    jack_midi_event_write(midi, 0, single_, singleSize_);
    singlePending_.store(false, std::memory_order_release);
  }
  // The acquire pairs with the release in playAndRecord() and startLoop(), so the fields they set
  // before it are visible here. In the other modes silence is written, since the buffers may hold
  // old data.
  if (mode_.load(std::memory_order_acquire) != 1) {
    std::memset(out[0], 0, frames * sizeof(float));
    std::memset(out[1], 0, frames * sizeof(float));
    return 0;
  }
  // The server frame at which the signal's first sample is played; a recording is lined up by it.
  if (position_ == 0) startFrame_.store(jack_last_frame_time(asClient(client_)));
  const size_t length = signal_->frames();
  for (uint32_t i = 0; i < frames; ++i) {
    const uint64_t at = position_ + i;
    const bool inside = loop_ || at < length;
    // With a signal of 48000 frames, position 48010 plays sample 10 in a loop, and silence
    // otherwise.
    const size_t s = loop_ ? static_cast<size_t>(at % length) : static_cast<size_t>(at);
    out[0][i] = inside ? signal_->left[s] : 0.0f;
    out[1][i] = inside ? signal_->right[s] : 0.0f;
  }
  // The events must be sorted by frame, as the loop stops at the first one beyond this block. With
  // position_ 1024, an event at frame 1500 is written at offset 476.
  while (midi_ != nullptr && nextMidi_ < midi_->size() && (*midi_)[nextMidi_].frame < position_ + frames) {
    const Midi& m = (*midi_)[nextMidi_++];
    const uint32_t offset = m.frame > position_ ? static_cast<uint32_t>(m.frame - position_) : 0;
    jack_midi_event_write(midi, offset, m.bytes.data(), m.bytes.size());
  }
  if (loop_) {
    // Only this thread writes the counter, so a relaxed load is enough. The release store comes
    // after the samples, for recentRms() to read them. The ring takes the left input only.
    uint64_t w = ringWritten_.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < frames; ++i, ++w) ring_[w & (ring_.size() - 1)] = in[0][i];
    ringWritten_.store(w, std::memory_order_release);
  } else {
    // The length need not be a whole number of blocks: for 2500 frames in blocks of 1024, the
    // third block stores 2048 to 2499 and drops the rest.
    for (uint32_t i = 0; i < frames; ++i) {
      const uint64_t at = position_ + i;
      if (at < recordFrames_) {
        recording_->left[at] = in[0][i];
        recording_->right[at] = in[1][i];
      }
    }
    // Set after the last sample is stored, so that the waiting thread sees a complete recording.
    if (position_ + frames >= recordFrames_) mode_.store(2, std::memory_order_release);
  }
  position_ += frames;
  return 0;
}

// Keeps pointers to the caller's signal, events and recording while it blocks. The mode is set
// last, after the fields the callback reads. On a timeout it returns false, and the recording may
// be filled only in part.
bool TestClient::playAndRecord(const reftest::Stereo& signal, const std::vector<Midi>& midi, size_t recordFrames,
                               reftest::Stereo& recording, int timeoutMs) {
  recording.left.assign(recordFrames, 0.0f);
  recording.right.assign(recordFrames, 0.0f);
  signal_ = &signal;
  midi_ = &midi;
  recording_ = &recording;
  recordFrames_ = recordFrames;
  loop_ = false;
  position_ = 0;
  nextMidi_ = 0;
  mode_.store(1, std::memory_order_release);
  const bool done = until([&] { return mode_.load(std::memory_order_acquire) == 2; }, timeoutMs);
  mode_.store(0, std::memory_order_release);
  return done;
}

// Returns at once, so the signal must outlive the loop, until stopLoop(). It must not be empty, as
// the callback takes positions modulo its length.
void TestClient::startLoop(const reftest::Stereo& signal) {
  signal_ = &signal;
  midi_ = nullptr;
  loop_ = true;
  position_ = 0;
  mode_.store(1, std::memory_order_release);
}

// frames must be above 0 and no more than the ring holds, or the mean would count overwritten
// samples.
double TestClient::recentRms(size_t frames) {
  // The newest frames from now on, so the level is of what plays now.
  const uint64_t start = ringWritten_.load(std::memory_order_acquire);
  until([&] { return ringWritten_.load(std::memory_order_acquire) >= start + frames; }, 20000);
  const uint64_t end = ringWritten_.load(std::memory_order_acquire);
  double sum = 0.0;
  for (uint64_t i = end - frames; i < end; ++i) {
    const double v = ring_[i & (ring_.size() - 1)];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(frames));
}

bool TestClient::setBufferSize(uint32_t frames) {
  return client_ != nullptr && jack_set_buffer_size(asClient(client_), frames) == 0;
}

// True means that the callback has put the message into a block, not that a receiver has handled
// it.
bool TestClient::sendMidi(const std::vector<uint8_t>& bytes, int timeoutMs) {
  if (bytes.empty() || bytes.size() > 3) return false;
  std::copy(bytes.begin(), bytes.end(), single_);
  singleSize_ = bytes.size();
  singlePending_.store(true, std::memory_order_release);
  return until([&] { return !singlePending_.load(std::memory_order_acquire); }, timeoutMs);
}

void TestClient::stopLoop() { mode_.store(0, std::memory_order_release); }

Tonmark::Tonmark(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // The pointers for argv are taken only when all the strings are in place, because a growing
  // vector moves them. The environment below is built the same way.
  std::vector<std::string> argStrings{TONMARK_EXE};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The test's own entries replace those of the same name.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its equals sign, so "PATH=" does not match an own entry "PATHS=...". An entry
    // without one gives an empty name, which matches any own entry, and is left out.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& own : env) replaced = replaced || own.rfind(name, 0) == 0;
    if (!replaced) envStrings.push_back(entry);
  }
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (std::string& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid_, TONMARK_EXE, &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy of the write end closed, reading reports the end of output once the
  // program's side is closed.
  close(fds[1]);
  fd_ = fds[0];
}

Tonmark::~Tonmark() {
  if (pid_ > 0) stop(SIGKILL, 5000);
  if (fd_ >= 0) close(fd_);
}

// False stands for no output in time as well as for the end of output or an error.
bool Tonmark::readSome(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

// The search goes on from the end of the last match, so successive calls find texts in the order
// they were printed. Text split over two reads is still found, as the whole unsearched output is
// looked at again.
bool Tonmark::waitFor(const std::string& text, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    const size_t at = output_.find(text, searched_);
    if (at != std::string::npos) {
      searched_ = at + text.size();
      return true;
    }
    const int left = msLeft(deadline);
    if (left <= 0 || !readSome(left)) return false;
  }
}

// After waitFor("frame ") on "frame 4096" and a newline, this gives "4096".
std::string Tonmark::restOfLine() const {
  const size_t end = output_.find('\n', searched_);
  return output_.substr(searched_, end == std::string::npos ? std::string::npos : end - searched_);
}

int Tonmark::wait(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    const int left = msLeft(deadline);
    if (left <= 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = 0;
      return -1;
    }
    // Output keeps flowing meanwhile (a full pipe would block the program).
    if (!readSome(std::min(left, 20))) poll(nullptr, 0, 10);
  }
  pid_ = 0;
  // Collects what the program wrote just before it ended.
  while (readSome(0)) {
  }
  // A signal is reported the way shells do it: SIGKILL, number 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Tonmark::stop(int signal, int timeoutMs) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  return wait(timeoutMs);
}

std::vector<std::string> testEnvironment(const std::string& server, const std::string& settingsFile) {
  return {"JACK_DEFAULT_SERVER=" + server, "TONMARK_SETTINGS_FILE=" + settingsFile,
          "TONMARK_DATA_DIR=" TONMARK_PLUGIN_DIR, "JACK_NO_AUDIO_RESERVATION=1"};
}

}  // namespace livetest
