/*
 * Runs the plugin core as a JACK client and keeps it going when the server stops, comes back or
 * changes its rate or block size. The control side calls start, then poll at regular intervals,
 * then stop; poll does the reconnecting, the reconfiguring and the reporting. JACK's own threads
 * enter through the static callbacks, which leave atomics behind for poll to act on, while process
 * carries the audio from the input ports through the core to the outputs. The core is reconfigured
 * only before the client is activated or after a silent block has shown that process keeps away
 * from it.
 */
#include "live/jack_engine.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/threads.h"
#include "plugin/plugin_core.h"

namespace live {
namespace {

// Control-thread polls between two attempts to reach a vanished server.
constexpr int kRetryPolls = 50;

// libjack prints its complaints (no server socket, and so on) on stderr;
// the engine says in its own words what went wrong.
std::string& lastJackError() {
  static std::string text;
  return text;
}
void quietError(const char* text) { lastJackError() = text != nullptr ? text : ""; }
void quietInfo(const char*) {}

jack_client_t* asClient(void* p) { return static_cast<jack_client_t*>(p); }
jack_port_t* asPort(void* p) { return static_cast<jack_port_t*>(p); }

// Largest magnitude of a block, and whether it reached full scale.
void measure(LevelMeter& meter, const float* x, uint32_t frames) {
  // The peak is the largest absolute value, so {0.2, -0.7} gives 0.7. std::max keeps its first
  // argument when the comparison fails, so a NaN sample is passed over.
  float peak = 0.0f;
  for (uint32_t i = 0; i < frames; ++i) peak = std::max(peak, std::fabs(x[i]));
  float seen = meter.peak.load(std::memory_order_relaxed);
  // An atomic maximum: if another thread changes meter.peak in between, the failed exchange loads
  // the new value into seen and the test is made again. A higher peak already there is left alone.
  while (peak > seen && !meter.peak.compare_exchange_weak(seen, peak, std::memory_order_acq_rel)) {
  }
  if (peak >= 1.0f) meter.clipped.store(true, std::memory_order_relaxed);
}

void onShutdown(jack_status_t code, const char* reason, void* self) {
  JackEngine::shutdownCallback(static_cast<int>(code), reason, self);
}

}  // namespace

JackEngine::JackEngine(plugin::Core& core, EngineShared& shared) : core_(core), shared_(shared) {
  // Both handlers apply to the whole process, not to one client, and are in place before open
  // makes its first attempt.
  jack_set_error_function(quietError);
  jack_set_info_function(quietInfo);
}

JackEngine::~JackEngine() { stop(); }

// Takes effect at the next open; a client that is already connected keeps its name.
void JackEngine::setNames(const std::string& clientName, const std::string& serverName) {
  clientName_ = clientName;
  serverName_ = serverName;
}

std::string JackEngine::clientName() const {
  // The server may have altered the requested name to make it unique, so the real one is asked for
  // while a client exists. connectPorts builds its port names from it.
  if (client_ != nullptr) return jack_get_client_name(asClient(client_));
  return clientName_;
}

std::string JackEngine::serverLabel() const {
  if (!serverName_.empty()) return serverName_;
  const char* env = std::getenv("JACK_DEFAULT_SERVER");
  return env != nullptr && *env != '\0' ? env : "default";
}

double JackEngine::latencyMs() const {
  const uint32_t rate = sampleRate_.load();
  if (rate == 0) return 0.0;
  // The length of one block: 256 frames at 48000 Hz are about 5.33 ms.
  return 1000.0 * static_cast<double>(bufferSize_.load()) / static_cast<double>(rate);
}

float JackEngine::cpuLoad() const { return client_ != nullptr ? jack_cpu_load(asClient(client_)) : 0.0f; }

bool JackEngine::open(std::vector<std::string>& messages, bool quiet) {
  jack_status_t status{};
  // JackNoStartServer keeps the library from launching a server by itself. jack_client_open reads
  // the extra server name argument only when JackServerName is set, so the two must go together.
  const int options = JackNoStartServer | (serverName_.empty() ? 0 : JackServerName);
  jack_client_t* client = serverName_.empty()
                              ? jack_client_open(clientName_.c_str(), static_cast<jack_options_t>(options), &status)
                              : jack_client_open(clientName_.c_str(), static_cast<jack_options_t>(options), &status,
                                                 serverName_.c_str());
  if (client == nullptr) {
    if (!quiet) {
      messages.push_back("no JACK server \"" + serverLabel() + "\" is running" +
                         ((status & JackServerFailed) != 0 ? "" : " (" + lastJackError() + ")") +
                         "; waiting for one to start");
    }
    return false;
  }
  client_ = client;
  serverGone_.store(false);
  // Ports 0 and 1 are the inputs, 2 and 3 the outputs; process and connectPorts rely on this
  // order.
  for (int i = 0; i < 4; ++i) {
    ports_[i] = jack_port_register(client, kPortNames[i], JACK_DEFAULT_AUDIO_TYPE,
                                   i < 2 ? JackPortIsInput : JackPortIsOutput, 0);
  }
  midiPort_ = jack_port_register(client, kMidiPortName, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  if (std::find(std::begin(ports_), std::end(ports_), nullptr) != std::end(ports_) || midiPort_ == nullptr) {
    messages.push_back("JACK refused the ports of client \"" + clientName() + "\"");
    closeClient();
    return false;
  }
  // JACK takes callbacks only while the client is inactive, so all of them are set before
  // jack_activate.
  jack_set_process_callback(client, processCallback, this);
  jack_set_buffer_size_callback(client, bufferSizeCallback, this);
  jack_set_sample_rate_callback(client, sampleRateCallback, this);
  jack_set_xrun_callback(client, xrunCallback, this);
  jack_set_thread_init_callback(client, threadInitCallback, this);
  jack_on_info_shutdown(client, onShutdown, this);

  // The core follows the server before the first block.
  wantedRate_.store(jack_get_sample_rate(client));
  wantedSize_.store(jack_get_buffer_size(client));
  // No pause is needed here, because process is not called before jack_activate.
  configureCore();
  // These flags are cleared before activation: the thread init callback and the first block set
  // them again soon after it, and clearing them later could wipe out their news.
  pause_.store(false);
  rtKnown_.store(false);
  firstBlockSeen_.store(false);
  firstBlockReported_ = false;
  if (jack_activate(client) != 0) {
    messages.push_back("JACK would not start client \"" + clientName() + "\"");
    closeClient();
    return false;
  }
  state_ = EngineState::Running;
  char line[256];
  std::snprintf(line, sizeof line, "JACK client \"%s\" on server \"%s\": %u Hz, %u frames a block (latency %.2f ms)",
                clientName().c_str(), serverLabel().c_str(), sampleRate(), bufferSize(), latencyMs());
  messages.push_back(line);
  return true;
}

void JackEngine::configureCore() {
  const uint32_t rate = wantedRate_.load();
  const uint32_t size = wantedSize_.load();
  reconfigure_.store(false);
  // With nothing changed the core stays active as it is, for example when a server returns with
  // the same settings.
  if (rate == sampleRate_ && size == bufferSize_) return;
  // Both settings are changed only while the core is inactive. Going from 256 to 512 frames at the
  // same rate leaves setSampleRate out.
  core_.deactivate();
  if (rate != sampleRate_) core_.setSampleRate(static_cast<double>(rate));
  core_.setBlockSize(static_cast<int32_t>(size));
  core_.activate();
  sampleRate_.store(rate);
  bufferSize_.store(size);
}

bool JackEngine::start(const std::vector<PortConnection>& wanted, bool remembered, std::vector<std::string>& messages) {
  // Stored before the attempt, so that poll can make these connections once a server appears.
  lastConnections_ = wanted;
  remembered_ = remembered;
  if (!open(messages, false)) {
    state_ = EngineState::NoServer;
    announcedWaiting_ = true;
    retryCountdown_ = kRetryPolls;
    return false;
  }
  connectPorts(wanted, remembered, messages);
  return true;
}

void JackEngine::connectPorts(const std::vector<PortConnection>& wanted, bool remembered,
                              std::vector<std::string>& messages) {
  jack_client_t* client = asClient(client_);
  const std::string prefix = clientName() + ":";
  std::vector<PortConnection> plan = wanted;
  if (!remembered) {
    // A first start: the system's capture ports into ours, ours into its
    // playback ports, in order.
    plan.clear();
    // Directions are seen from the server: a capture port is an output, because it delivers audio.
    // The first pass therefore fills our inputs (names 0 and 1) and the second our outputs (names
    // 2 and 3), two ports each at most.
    const unsigned long flags[2] = {JackPortIsPhysical | JackPortIsOutput, JackPortIsPhysical | JackPortIsInput};
    for (int direction = 0; direction < 2; ++direction) {
      const char** found = jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags[direction]);
      for (int i = 0; found != nullptr && found[i] != nullptr && i < 2; ++i) {
        plan.push_back({kPortNames[direction * 2 + i], found[i]});
      }
      if (found != nullptr) jack_free(found);
    }
    if (plan.empty()) messages.push_back("the server has no system ports to connect to");
    // Every MIDI device of the system into the foot-switch input.
    const char** midi = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, JackPortIsPhysical | JackPortIsOutput);
    for (int i = 0; midi != nullptr && midi[i] != nullptr; ++i) plan.push_back({kMidiPortName, midi[i]});
    if (midi != nullptr) jack_free(midi);
  }
  for (const PortConnection& c : plan) {
    const std::string ours = prefix + c.ours;
    jack_port_t* port = jack_port_by_name(client, ours.c_str());
    if (port == nullptr) {
      messages.push_back("no port \"" + c.ours + "\" to connect to " + c.theirs);
      continue;
    }
    // jack_connect wants the source first, so the side our port is on depends on its direction.
    const bool input = (jack_port_flags(port) & JackPortIsInput) != 0;
    const std::string& from = input ? c.theirs : ours;
    const std::string& to = input ? ours : c.theirs;
    const int result = jack_connect(client, from.c_str(), to.c_str());
    // EEXIST means the two are connected already, which is as good as success.
    if (result != 0 && result != EEXIST) messages.push_back("cannot connect " + from + " to " + to);
  }
  lastConnections_ = connections();
  remembered_ = true;
}

std::vector<PortConnection> JackEngine::connections() {
  // Without a running client the last known list is the answer, which keeps the connections
  // available while waiting and after stop.
  if (client_ == nullptr || state_ != EngineState::Running) return lastConnections_;
  std::vector<PortConnection> list;
  jack_client_t* client = asClient(client_);
  for (int i = 0; i < 4; ++i) {
    const char** other = jack_port_get_all_connections(client, asPort(ports_[i]));
    for (int k = 0; other != nullptr && other[k] != nullptr; ++k) list.push_back({kPortNames[i], other[k]});
    if (other != nullptr) jack_free(other);
  }
  const char** other = jack_port_get_all_connections(client, asPort(midiPort_));
  for (int k = 0; other != nullptr && other[k] != nullptr; ++k) list.push_back({kMidiPortName, other[k]});
  if (other != nullptr) jack_free(other);
  lastConnections_ = list;
  return list;
}

void JackEngine::closeClient() {
  if (client_ == nullptr) return;
  // A client whose server went away is given up, not closed: the library's
  // notification thread can end holding the client's lock when the server
  // goes, and jack_client_close then waits for that lock for ever (with the
  // library's lock for opening clients held, so no later client would open
  // either). Seen as a program that never noticed the server had gone, now
  // and then on a busy machine. What is left behind is a little memory and
  // the client's few descriptors, once per server that went away (kept in
  // abandonedClients_); the client's threads have ended with the server.
  if (serverGone_.load()) {
    // The pointer is only kept, not used again.
    abandonedClients_.push_back(client_);
  } else {
    jack_client_close(asClient(client_));
  }
  client_ = nullptr;
  std::fill(std::begin(ports_), std::end(ports_), nullptr);
  midiPort_ = nullptr;
}

void JackEngine::stop() {
  // Deactivating a client disconnects its ports, so the list is taken into lastConnections_ first.
  if (state_ == EngineState::Running) connections();
  if (client_ != nullptr && !serverGone_.load()) jack_deactivate(asClient(client_));
  closeClient();
  state_ = EngineState::Stopped;
}

void JackEngine::poll(std::vector<std::string>& messages) {
  if (state_ == EngineState::Running && serverGone_.load()) {
    // goneReason_ may be read here because the shutdown callback writes it before it sets
    // serverGone_.
    messages.push_back(std::string("the JACK server has stopped") + (goneReason_[0] != 0 ? " (" : "") +
                       goneReason_ + (goneReason_[0] != 0 ? ")" : "") + "; waiting for it to come back");
    closeClient();
    state_ = EngineState::NoServer;
    retryCountdown_ = kRetryPolls;
    return;
  }
  if (state_ == EngineState::NoServer) {
    // The countdown starts at 50, so 49 calls return here and the 50th tries to open.
    if (--retryCountdown_ > 0) return;
    retryCountdown_ = kRetryPolls;
    // Collected apart and dropped when the attempt fails, so that waiting does not repeat a
    // message at each try.
    std::vector<std::string> opened;
    if (open(opened, true)) {
      messages.push_back("a JACK server is back");
      messages.insert(messages.end(), opened.begin(), opened.end());
      connectPorts(lastConnections_, remembered_, messages);
    }
    return;
  }
  if (state_ != EngineState::Running) return;
  // The acquire pairs with the release in threadInitCallback: once rtKnown_ is seen, rt_ holds the
  // answer for the audio thread.
  if (!rtReported_ && rtKnown_.load(std::memory_order_acquire)) {
    rtReported_ = true;
    if (!rt_.load()) {
      messages.push_back(jack_is_realtime(asClient(client_))
                             ? "the audio thread did not get real-time scheduling (no rights for it: see "
                               "/etc/security/limits.d/audio.conf and the audio group)"
                             : "the JACK server runs without real-time scheduling (started without -R), so the audio "
                               "thread has none either");
    }
  }
  // First half of a handover without a lock or a wait: process is asked to leave the core alone,
  // and the count of silent blocks is noted after the request.
  if (reconfigure_.load() && !pause_.load()) {
    pause_.store(true);
    pauseMark_ = silentBlocks_.load();
    pausing_ = true;
  }
  // A changed count means a block has gone by without the core and, with pause_ still set, those
  // after it do the same. Only then may the core be reconfigured; until that happens each poll
  // simply looks again.
  if (pausing_ && silentBlocks_.load() != pauseMark_) {
    // Read before configureCore overwrites them, for the message.
    const uint32_t oldRate = sampleRate(), oldSize = bufferSize();
    configureCore();
    pausing_ = false;
    pause_.store(false);
    char line[160];
    std::snprintf(line, sizeof line, "the server now runs at %u Hz, %u frames a block (latency %.2f ms; was %u Hz, %u)",
                  sampleRate(), bufferSize(), latencyMs(), oldRate, oldSize);
    messages.push_back(line);
  }
}

int JackEngine::processCallback(uint32_t frames, void* self) { return static_cast<JackEngine*>(self)->process(frames); }

int JackEngine::bufferSizeCallback(uint32_t frames, void* self) {
  auto* e = static_cast<JackEngine*>(self);
  if (frames != e->bufferSize_) {
    // The value goes in before the flag, so that a poll which sees reconfigure_ also finds the new
    // size. The core itself is not touched from this callback.
    e->wantedSize_.store(frames);
    e->reconfigure_.store(true);
  }
  return 0;
}

int JackEngine::sampleRateCallback(uint32_t rate, void* self) {
  auto* e = static_cast<JackEngine*>(self);
  if (rate != e->sampleRate_) {
    e->wantedRate_.store(rate);
    e->reconfigure_.store(true);
  }
  return 0;
}

int JackEngine::xrunCallback(void* self) {
  static_cast<JackEngine*>(self)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

void JackEngine::shutdownCallback(int code, const char* reason, void* self) {
  (void)code;
  auto* e = static_cast<JackEngine*>(self);
  // Copied because the library's string need not outlive the call, and cut to the buffer's size if
  // longer. It has to be complete before serverGone_ is set, which is what poll tests. The client
  // is not closed here but by the control side.
  std::snprintf(e->goneReason_, sizeof e->goneReason_, "%s", reason != nullptr ? reason : "");
  e->serverGone_.store(true);
}

void JackEngine::threadInitCallback(void* self) {
  auto* e = static_cast<JackEngine*>(self);
  e->rt_.store(platform::currentThreadIsRealtime());
  e->rtKnown_.store(true, std::memory_order_release);
}

int JackEngine::process(uint32_t frames) {
  auto* in0 = static_cast<float*>(jack_port_get_buffer(asPort(ports_[0]), frames));
  auto* in1 = static_cast<float*>(jack_port_get_buffer(asPort(ports_[1]), frames));
  auto* out0 = static_cast<float*>(jack_port_get_buffer(asPort(ports_[2]), frames));
  auto* out1 = static_cast<float*>(jack_port_get_buffer(asPort(ports_[3]), frames));

  void* midi = jack_port_get_buffer(asPort(midiPort_), frames);
  const uint32_t events = jack_midi_get_event_count(midi);
  // MIDI is read before the pause is looked at, so events still get through during silent blocks.
  // Empty messages and those over three bytes, such as most system exclusive ones, do not fit a
  // MidiEvent and are skipped; push drops the event when the queue is full instead of waiting.
  for (uint32_t i = 0; i < events; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, midi, i) != 0 || event.size == 0 || event.size > 3) continue;
    MidiEvent e;
    e.size = static_cast<uint8_t>(event.size);
    std::memcpy(e.bytes, event.buffer, event.size);
    shared_.midi.push(e);
  }

  // A block of another size than the core was set up for also comes out silent, until poll has
  // reconfigured it. Outputs are cleared explicitly because a JACK buffer may hold old data, and
  // the count tells poll that this block left the core alone.
  if (pause_.load() || frames != bufferSize_) {
    silentBlocks_.fetch_add(1);
    std::memset(out0, 0, frames * sizeof(float));
    std::memset(out1, 0, frames * sizeof(float));
    return 0;
  }
  // Input meters and tuner take the signal ahead of the core, so muting does not affect them.
  measure(shared_.input[0], in0, frames);
  measure(shared_.input[1], in1, frames);
  shared_.tunerRing.write(in0, in1, frames);

  if (!firstBlockSeen_.load(std::memory_order_relaxed)) {
    // The frame time at which the current cycle began, stored before the flag is released so that
    // takeFirstBlockFrame reads it complete. Silent blocks return earlier and do not count as the
    // first.
    firstBlockFrame_.store(jack_last_frame_time(asClient(client_)), std::memory_order_relaxed);
    firstBlockSeen_.store(true, std::memory_order_release);
  }
  const float* ins[2] = {in0, in1};
  float* outs[2] = {out0, out1};
  core_.process(ins, outs, static_cast<int32_t>(frames));
  // Muting comes after the core has run, so its internal state moves on and sound resumes without
  // a gap in it. The output meters below then read zero.
  if (shared_.mute.load(std::memory_order_relaxed)) {
    std::memset(out0, 0, frames * sizeof(float));
    std::memset(out1, 0, frames * sizeof(float));
  }
  measure(shared_.output[0], out0, frames);
  measure(shared_.output[1], out1, frames);
  return 0;
}

// Hands the frame out once for each successful open, which clears firstBlockReported_; before the
// first block, and on later calls, it returns false and leaves frame unchanged.
bool JackEngine::takeFirstBlockFrame(uint32_t& frame) {
  if (firstBlockReported_ || !firstBlockSeen_.load(std::memory_order_acquire)) return false;
  firstBlockReported_ = true;
  frame = firstBlockFrame_.load(std::memory_order_relaxed);
  return true;
}

bool JackEngine::listPorts(const std::string& serverName, std::vector<std::string>& lines, std::string& error) {
  jack_set_error_function(quietError);
  jack_set_info_function(quietInfo);
  jack_status_t status{};
  const int options = JackNoStartServer | (serverName.empty() ? 0 : JackServerName);
  // A short-lived client that is not activated: asking for ports needs a connection but no audio
  // callback.
  jack_client_t* client =
      serverName.empty() ? jack_client_open("tonmark-list", static_cast<jack_options_t>(options), &status)
                         : jack_client_open("tonmark-list", static_cast<jack_options_t>(options), &status,
                                            serverName.c_str());
  if (client == nullptr) {
    const char* env = std::getenv("JACK_DEFAULT_SERVER");
    error = "no JACK server \"" +
            (serverName.empty() ? std::string(env != nullptr && *env != '\0' ? env : "default") : serverName) +
            "\" is running";
    return false;
  }
  // No name pattern, no type and no flags means every port of the server.
  const char** names = jack_get_ports(client, nullptr, nullptr, 0);
  for (int i = 0; names != nullptr && names[i] != nullptr; ++i) {
    jack_port_t* port = jack_port_by_name(client, names[i]);
    const int flags = port != nullptr ? jack_port_flags(port) : 0;
    const char* type = port != nullptr ? jack_port_type(port) : "";
    std::string line = names[i];
    line += std::strstr(type, "midi") != nullptr ? "  midi" : "  audio";
    // The direction is again the server's view, so a microphone input reads "system:capture_1
    // audio output physical".
    line += (flags & JackPortIsOutput) != 0 ? " output" : " input";
    if ((flags & JackPortIsPhysical) != 0) line += " physical";
    lines.push_back(line);
  }
  if (names != nullptr) jack_free(names);
  jack_client_close(client);
  return true;
}

}  // namespace live
