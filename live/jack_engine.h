#pragma once
// The program's audio: a JACK client that runs the plug-in core on its
// process thread.
//
// Ports: input_L, input_R (the guitar), output_L, output_R and
// midi_control (foot switches). The process callback reads the MIDI events
// and hands them on through a lock-free queue, copies the input into the
// tuner's ring, runs the core, mutes when asked and measures the peaks. It
// allocates nothing, takes no lock and makes no system call.
//
// Everything else runs on the control thread (the program's main thread)
// in poll(): a change of the server's rate or buffer size pauses the
// processing (silence for the blocks in between), reconfigures the core in
// its order (deactivate, rate, block size, activate) and resumes; a server
// that went away is noticed, the client closed, and a new one opened as
// soon as a server answers again, with the same connections.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/sample_ring.h"
#include "live/event_queue.h"
#include "live/live_state.h"

namespace plugin {
class Core;
}

namespace live {

// Measured on the process thread, read by the control thread.
struct LevelMeter {
  std::atomic<float> peak{0.0f};  // largest magnitude since the last read
  std::atomic<bool> clipped{false};
  // Control thread: the peak since the last call.
  float takePeak() { return peak.exchange(0.0f, std::memory_order_acq_rel); }
};

// What the process thread shares with the control thread.
struct EngineShared {
  dsp::SampleRing<32768> tunerRing;
  EventQueue<MidiEvent, 256> midi;
  LevelMeter input[2];
  LevelMeter output[2];
  std::atomic<bool> mute{false};
};

enum class EngineState {
  Stopped,     // not opened yet, or closed
  Running,     // a client on a server
  NoServer,    // waiting for a server to answer
};

class JackEngine {
 public:
  static constexpr const char* kPortNames[4] = {"input_L", "input_R", "output_L", "output_R"};
  static constexpr const char* kMidiPortName = "midi_control";

  JackEngine(plugin::Core& core, EngineShared& shared);
  ~JackEngine();
  JackEngine(const JackEngine&) = delete;
  JackEngine& operator=(const JackEngine&) = delete;

  // The client's name and the server (empty: the default server, or
  // JACK_DEFAULT_SERVER).
  void setNames(const std::string& clientName, const std::string& serverName);

  // Opens a client and connects it: to wanted when remembered is true,
  // otherwise to the system's physical ports. False when no server
  // answers; the engine then keeps trying in poll. Messages for the user
  // are appended to messages.
  bool start(const std::vector<PortConnection>& wanted, bool remembered, std::vector<std::string>& messages);
  void stop();

  // Control thread, often (every few milliseconds).
  void poll(std::vector<std::string>& messages);

  EngineState state() const { return state_; }
  uint32_t sampleRate() const { return sampleRate_.load(); }
  uint32_t bufferSize() const { return bufferSize_.load(); }
  // Milliseconds of one buffer: the delay the program adds.
  double latencyMs() const;
  float cpuLoad() const;
  uint32_t xruns() const { return xruns_.load(std::memory_order_relaxed); }
  // Whether the process thread runs with real-time scheduling (known after
  // the first block).
  bool realtimeKnown() const { return rtKnown_.load(std::memory_order_acquire); }
  bool realtime() const { return rt_.load(std::memory_order_relaxed); }
  // Once after each start: the server's frame time of the first block
  // the core ran (where a recording of the output lines up with the input).
  bool takeFirstBlockFrame(uint32_t& frame);
  std::string clientName() const;
  std::string serverLabel() const;

  // The connections of our ports now (the last known ones while no server
  // runs).
  std::vector<PortConnection> connections();

  // Every port of the server, with what it is ("system:capture_1  audio
  // output physical"); false when no server answers.
  static bool listPorts(const std::string& serverName, std::vector<std::string>& lines, std::string& error);

 // The server's calls (public for the adapters of their C types).
  static int processCallback(uint32_t frames, void* self);
  static int bufferSizeCallback(uint32_t frames, void* self);
  static int sampleRateCallback(uint32_t rate, void* self);
  static int xrunCallback(void* self);
  static void shutdownCallback(int code, const char* reason, void* self);
  static void threadInitCallback(void* self);

 private:
  int process(uint32_t frames);

  bool open(std::vector<std::string>& messages, bool quiet);
  void closeClient();
  void connectPorts(const std::vector<PortConnection>& wanted, bool remembered, std::vector<std::string>& messages);
  void configureCore();

  plugin::Core& core_;
  EngineShared& shared_;
  std::string clientName_ = "tonmark";
  std::string serverName_;
  void* client_ = nullptr;  // jack_client_t
  void* ports_[4] = {nullptr, nullptr, nullptr, nullptr};
  void* midiPort_ = nullptr;
  EngineState state_ = EngineState::Stopped;
  // What the core is configured for; written by the control thread only
  // while no block runs the core.
  std::atomic<uint32_t> sampleRate_{0};
  std::atomic<uint32_t> bufferSize_{0};
  std::vector<PortConnection> lastConnections_;
  bool remembered_ = false;
  int retryCountdown_ = 0;
  bool announcedWaiting_ = false;
  bool rtReported_ = false;
  bool pausing_ = false;

  // Between the threads.
  std::atomic<bool> pause_{false};          // control: process outputs silence
  // process: the number of blocks it left silent because of pause_. Once
  // it moves past its value read after pause_ was raised, no block runs
  // the core until pause_ falls.
  std::atomic<uint32_t> silentBlocks_{0};
  uint32_t pauseMark_ = 0;
  std::atomic<uint32_t> wantedRate_{0};     // server callbacks: the new values
  std::atomic<uint32_t> wantedSize_{0};
  std::atomic<bool> reconfigure_{false};
  std::atomic<bool> serverGone_{false};
  // Clients of servers that went away, not closed (see closeClient).
  std::vector<void*> abandonedClients_;
  std::atomic<uint32_t> xruns_{0};
  std::atomic<bool> rtKnown_{false};
  // The server's frame time of the first block the core ran (for the
  // first-block message), and whether it was told.
  std::atomic<bool> firstBlockSeen_{false};
  std::atomic<uint32_t> firstBlockFrame_{0};
  bool firstBlockReported_ = false;
  std::atomic<bool> rt_{false};
  char goneReason_[256] = {};
};

}  // namespace live
