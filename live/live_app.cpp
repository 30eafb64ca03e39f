/*
 * Runs the amplifier as a JACK program: it parses the command line, finds the data folder,
 * restores the saved state and then loops until a signal or the closed window ends it. runTonmark
 * builds an App on its stack, and App::run creates the core, then the engine on that core, then
 * the window, before audio starts. From there one control thread does the work in short passes: it
 * polls the engine, drains the MIDI queue, analyses the tuner's samples, saves changes and
 * redraws. The process thread meets it in EngineShared, through the ring, the queue and the
 * atomics. Listener calls from the editor and the strip mostly set flags or change the core, and
 * the loop picks the flags up. On the way out the engine stops before the state is saved and the
 * editor closed.
 */
#include "live/live_app.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>
#include <utility>

#include "dsp/pitch_detector.h"
#include "gui/aeffguieditor.h"
#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "gui/top_level_window.h"
#include "live/jack_engine.h"
#include "live/live_state.h"
#include "live/live_strip.h"
#include "live/midi_map.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "plugin/amp_effect.h"
#include "plugin/editor_factory.h"
#include "plugin/exit_status.h"
#include "plugin/name_lookup.h"
#include "plugin/plugin_core.h"
#include "tools/common/fx_files.h"
#include "tools/common/input_file.h"

namespace live {
namespace {

using Clock = std::chrono::steady_clock;

// Set by the signal handler and read once per pass of App::loop, so quitting takes at most about
// one pass. The handler does nothing but this store, because little else is allowed inside a
// signal handler.
std::atomic<bool> quitRequested{false};
extern "C" void onQuitSignal(int) { quitRequested.store(true); }

// The command line as text. Ports, program names and CC assignments are not resolved here: that
// needs the saved state, the core or a server, and happens in App::run.
struct Options {
  std::string bank;
  std::string program;
  bool noGui = false;
  bool listPorts = false;
  bool help = false;
  std::vector<std::string> connectIn;
  std::vector<std::string> connectOut;
  std::vector<std::string> connectMidi;
  std::vector<std::string> cc;
  std::string server;
  std::string clientName = "tonmark";
};

// Parses args; false with error set (a wrong command line).
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, even one that starts with a dash, and moves
    // i past it. That lets "--program -3" reach the check below instead of failing as a missing
    // value.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    // The ports after --connect-in/--connect-out, up to the next option.
    auto list = [&](std::vector<std::string>& into) {
      // The size before is compared rather than emptiness, since an option may be repeated:
      // "--connect-in a --connect-in" still fails, though the list already holds a. Repeated
      // options with ports add to the same list.
      size_t before = into.size();
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) into.push_back(args[++i]);
      if (into.size() == before) {
        error = a + " needs at least one port";
        return false;
      }
      return true;
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--bank") {
      if (!value(o.bank)) return false;
    } else if (a == "--program") {
      if (!value(o.program)) return false;
      // No text, or a number below 0, names a program of no bank.
      const size_t digits = o.program.find_first_not_of("0123456789", 1);
      // The search for a non-digit starts at position 1, behind a possible minus sign. "-3" has
      // none, so it is refused; "-3 dB" finds the space and passes as a name, and so does a lone
      // "-".
      if (o.program.empty() || (o.program[0] == '-' && o.program.size() > 1 && digits == std::string::npos)) {
        error = "--program takes a program number from 0 or a name, not '" + o.program + "'";
        return false;
      }
    } else if (a == "--no-gui") {
      o.noGui = true;
    } else if (a == "--list-ports") {
      o.listPorts = true;
    } else if (a == "--connect-in") {
      if (!list(o.connectIn)) return false;
    } else if (a == "--connect-out") {
      if (!list(o.connectOut)) return false;
    } else if (a == "--connect-midi") {
      if (!list(o.connectMidi)) return false;
    } else if (a == "--cc") {
      std::string v;
      if (!value(v)) return false;
      o.cc.push_back(v);
    } else if (a == "--server") {
      if (!value(o.server)) return false;
    } else if (a == "--name") {
      if (!value(o.clientName)) return false;
      if (o.clientName.empty()) {
        error = "--name needs a client name";
        return false;
      }
    } else if (a.empty() || a[0] != '-') {
      error = "tonmark takes no file or word of its own, not '" + a + "' (a bank is --bank FILE)";
      return false;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

// The ports given for our two inputs (or outputs): one port feeds (or is
// fed by) both, two go in order.
void planConnections(const std::vector<std::string>& given, int firstPort, std::vector<PortConnection>& plan) {
  // The old entries of both ports go first, so the given ports replace remembered ones instead of
  // adding to them. firstPort is an index into kPortNames: 0 for the inputs, 2 for the outputs.
  plan.erase(std::remove_if(plan.begin(), plan.end(),
                            [&](const PortConnection& c) {
                              return c.ours == JackEngine::kPortNames[firstPort] ||
                                     c.ours == JackEngine::kPortNames[firstPort + 1];
                            }),
             plan.end());
  for (size_t i = 0; i < given.size(); ++i) {
    if (given.size() == 1) {
      plan.push_back({JackEngine::kPortNames[firstPort], given[0]});
      plan.push_back({JackEngine::kPortNames[firstPort + 1], given[0]});
    } else {
      // Ports alternate between left and right. With three given, i % 2 yields 0, 1, 0, so the
      // third joins the first on the left port.
      plan.push_back({JackEngine::kPortNames[firstPort + (i % 2)], given[i]});
    }
  }
}

// One of the two files is enough. The names are appended directly, so folder must end in a slash.
bool looksLikeData(const std::string& folder) {
  return platform::fileExists(folder + "default.fxb") || platform::fileExists(folder + "skin/skin.xml");
}

// An empty string stays empty; a slash added to it would turn "no folder" into the root folder.
std::string withSlash(std::string s) {
  if (!s.empty() && s.back() != '/') s += '/';
  return s;
}

// The floor keeps zero away from the logarithm: silence reads -100 dB, the value that 1e-5 itself
// would give. A peak of 0.5 gives about -6 dB.
float toDb(float peak) { return peak > 1e-5f ? 20.0f * std::log10(peak) : -100.0f; }

// A relative HOME counts as none, since it would make paths depend on the current folder. Callers
// test for the empty string.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  return home != nullptr && home[0] == '/' ? withSlash(home) : std::string();
}

// The program, running.
class App final : public plugin::CoreListener, public StripListener {
 public:
  App(const Options& options, platform::PluginPlaces places, std::FILE* out, std::FILE* err)
      : options_(options), places_(std::move(places)), out_(out), err_(err) {}

  // Returns the program's exit status: 2 for a bad --cc assignment, 0 after a normal end, and a
  // failure status when the core, the bank, the program or the window cannot be had. Those early
  // returns come before the engine starts and before anything is saved, so the state on disk stays
  // as it was.
  int run() {
    settingsFolder_ = places_.settings.folder();
    std::vector<std::string> notes;
    loadLiveState(settingsFolder_, state_, notes);
    for (const std::string& n : notes) say("note: " + n);

    // Applied on top of the loaded map, so the command line wins over remembered assignments, and
    // the next save keeps them.
    for (const std::string& a : options_.cc) {
      std::string error;
      if (!state_.midiMap.parseAssignment(a, error)) {
        std::fprintf(err_, "tonmark: %s\n", error.c_str());
        return 2;
      }
    }

    // With no editor factory the core has no way to make an editor, which is what --no-gui wants.
    core_ = plugin::Core::create(this, options_.noGui ? nullptr : createAmpEditor, places_);
    if (core_ == nullptr) {
      std::fprintf(err_, "tonmark: out of memory\n");
      return 1;
    }
    if (!state_.bank.empty()) {
      core_->setBankChunk(state_.bank.data(), state_.bank.size(), state_.program);
    } else {
      core_->setProgram(state_.program);
    }
    // The bank given on the command line comes after the remembered one and replaces it. The
    // program is looked up after both, so a name is searched among the programs that are really
    // loaded.
    if (!options_.bank.empty() && !loadBankFile(options_.bank)) return 1;
    if (!options_.program.empty()) {
      std::vector<std::string> names;
      for (int32_t i = 0; i < plugin::Core::kNumPrograms; ++i) names.push_back(core_->programName(i));
      const plugin::NameLookup found = plugin::findProgram(names, options_.program);
      if (found.status != plugin::NameLookup::Status::kFound) {
        std::fprintf(err_, "tonmark: --program %s: %s\n", options_.program.c_str(),
                     plugin::programLookupMessage(names, options_.program, found).c_str());
        return plugin::kExitFailed;
      }
      core_->setProgram(found.index);
    }

    // Made before the window, because openWindow fills the strip through makeModel and statusLine,
    // which ask the engine for its state. It opens no client until start().
    engine_ = std::make_unique<JackEngine>(*core_, shared_);
    engine_->setNames(options_.clientName, options_.server);
    if (!options_.noGui && !openWindow()) return 1;

    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);

    std::vector<PortConnection> plan = state_.connections;
    bool remembered = state_.connectionsRemembered;
    if (!options_.connectIn.empty() || !options_.connectOut.empty() || !options_.connectMidi.empty()) {
      // Without remembered connections the plan starts empty, so it holds just what the command
      // line names. With them, the entries of ports no option mentions are kept.
      if (!remembered) plan.clear();
      if (!options_.connectIn.empty()) planConnections(options_.connectIn, 0, plan);
      if (!options_.connectOut.empty()) planConnections(options_.connectOut, 2, plan);
      if (!options_.connectMidi.empty()) {
        plan.erase(std::remove_if(plan.begin(), plan.end(),
                                  [](const PortConnection& c) { return c.ours == JackEngine::kMidiPortName; }),
                   plan.end());
        for (const std::string& port : options_.connectMidi) plan.push_back({JackEngine::kMidiPortName, port});
      }
      // Makes the engine connect to the plan instead of choosing the system's physical ports.
      remembered = true;
    }
    std::vector<std::string> messages;
    // The result is not needed: without a server the engine goes on trying in poll(), and the
    // messages tell the user.
    engine_->start(plan, remembered, messages);
    for (const std::string& m : messages) say(m);
    // Skipped while no server runs, so the loaded connections are not replaced at this point.
    if (engine_->state() == EngineState::Running) state_.connections = engine_->connections();
    say("program " + std::to_string(core_->currentProgram()) + " \"" + core_->programName(core_->currentProgram()) +
        "\"");
    // Forces one save about two seconds into the loop even if nothing is touched, which records
    // what the options changed.
    stateDirty_ = true;

    loop();

    // Closing ends cleanly: the engine first, so no block runs while the
    // state is taken and the editor goes.
    state_.connections = engine_->connections();
    state_.connectionsRemembered = true;
    // The connections were read just above, while the engine still had its client. After this call
    // the bank can be taken and the editor closed without a block running the core.
    engine_->stop();
    saveState();
    closeWindow();
    say("stopped");
    return 0;
  }

  // plugin::CoreListener, on the GUI thread.
  void parameterEdited(int32_t index, float value) override {
    (void)value;
    // While learning, the control moved last is the one that gets the pedal. The comparison with
    // learnParameter_ keeps a drag, which reports many values, from printing the message again for
    // each.
    stateDirty_ = true;
    if (learning_ && index != learnParameter_ && index >= 0 && index < plugin::Core::kNumParameters) {
      learnParameter_ = index;
      say(std::string("MIDI learn: ") + core_->parameterInfo(index).name + "; now the pedal or switch for it");
    }
  }
  // Just raises flags. The window title is set by the loop on its next pass, so a burst of changes
  // costs one update.
  void parametersChanged() override {
    stateDirty_ = true;
    titleDirty_ = true;
  }
  // Granted without conditions. layout does nothing while there is no window or when the size is
  // already the current one.
  bool editorResizeRequested(int32_t width, int32_t height) override {
    layout(width, height);
    return true;
  }

  // StripListener.
  void previousProgram() override { selectProgram((core_->currentProgram() + 15) % 16); }
  void nextProgram() override { selectProgram((core_->currentProgram() + 1) % 16); }
  void chooseProgram(int32_t program) override { selectProgram(program); }
  std::vector<std::string> programNames() override {
    std::vector<std::string> names;
    for (int32_t i = 0; i < plugin::Core::kNumPrograms; ++i) names.push_back(core_->programName(i));
    return names;
  }
  void toggleMute() override {
    const bool mute = !shared_.mute.load();
    shared_.mute.store(mute);
    say(mute ? "output muted (tuning)" : "output on");
  }
  // Writes to "Tonmark banks" in the home folder, or to the settings folder when HOME is unusable.
  // The local time down to the second is part of the name, so saves made at different times sit
  // side by side and sort in order.
  void saveBank() override {
    const std::string folder = homeFolder().empty() ? settingsFolder_ : homeFolder() + "Tonmark banks/";
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &local);
    const std::string path = folder + "Tonmark " + stamp + ".fxb";
    std::string error;
    if (writeBankFile(path, core_->bankChunk(), core_->currentProgram(), error)) {
      say("bank saved as " + path);
    } else {
      say("the bank was not saved: " + error);
    }
  }
  // The chosen parameter is cleared in both directions, so a new round of learning never starts
  // with the control of an earlier one.
  void toggleLearn() override {
    learning_ = !learning_;
    learnParameter_ = -1;
    say(learning_ ? "MIDI learn: move a control, then the pedal or switch for it" : "MIDI learn off");
  }
  // makeModel reads these flags without clearing them, so a clip stays lit in the strip until this
  // call.
  void resetClips() override {
    for (LevelMeter* m : {&shared_.input[0], &shared_.input[1], &shared_.output[0], &shared_.output[1]}) {
      m->clipped.store(false);
    }
  }

 private:
  // Writes to the output and, when show is true, also keeps the text for the strip's message
  // field. The flush makes each line appear at once when the output is a pipe or a file.
  void say(const std::string& message, bool show = true) {
    std::fprintf(out_, "tonmark: %s\n", message.c_str());
    std::fflush(out_);
    if (show) lastMessage_ = message;
  }


  // Prints its own error and returns false on failure. The core is not touched until the file has
  // been read and found to be a bank, so a bad file leaves the programs as they were.
  bool loadBankFile(const std::string& path) {
    fxfiles::FxFile file;
    std::string error;
    if (!toolfiles::inputOpens(path, "the bank", error)) {
      std::fprintf(err_, "tonmark: %s\n", error.c_str());
      return false;
    }
    std::vector<uint8_t> bytes;
    if (!fxfiles::load(path, file, error, &bytes)) {
      std::fprintf(err_, "tonmark: --bank %s: %s\n", path.c_str(), error.c_str());
      return false;
    }
    if (!fxfiles::isBank(file.kind)) {
      std::fprintf(err_, "tonmark: --bank %s: a program file, not a bank\n", path.c_str());
      return false;
    }
    // The bytes checked above, not the file read again: it may have changed.
    const int32_t program = core_->currentProgram();
    core_->effect().loadBank(bytes.data(), bytes.size());
    // Puts the selection back where it was before the load, whichever program the bank itself
    // would select.
    core_->setProgram(program);
    say("bank " + path);
    stateDirty_ = true;
    return true;
  }

  // The common path for the strip, foot switches and MIDI program changes. Numbers outside the
  // bank are ignored without a message.
  void selectProgram(int32_t program) {
    if (program < 0 || program >= plugin::Core::kNumPrograms) return;
    core_->setProgram(program);
    say("program " + std::to_string(program) + " \"" + core_->programName(program) + "\"");
    stateDirty_ = true;
    titleDirty_ = true;
  }

  // MIDI from the process thread.
  void handleMidi() {
    // Empties the queue each pass, in order of arrival, so a program change followed by a
    // controller acts on the new program.
    MidiEvent e;
    while (shared_.midi.pop(e)) {
      // Masking the low four bits drops the channel, so messages on all sixteen channels are
      // obeyed: 0xB3 and 0xB0 both become 0xB0, a control change. The size is checked before the
      // data bytes are used.
      const uint8_t status = e.bytes[0] & 0xF0;
      if (status == 0xC0 && e.size >= 2) {
        if (e.bytes[1] < plugin::Core::kNumPrograms) selectProgram(e.bytes[1]);
      } else if (status == 0xB0 && e.size >= 3) {
        controlChange(e.bytes[1], e.bytes[2]);
      }
    }
  }

  void controlChange(int32_t controller, int32_t value) {
    // Learning takes the first controller that arrives after a control was moved, whatever its
    // value, and that message is not carried out as an action. A parameter with a single step is
    // bound as a toggle, others follow the pedal. Before a control has been moved, controllers
    // keep their present meaning.
    if (learning_ && learnParameter_ >= 0) {
      MidiAction action{plugin::Core::kNumParameters > learnParameter_ &&
                                core_->parameterInfo(learnParameter_).stepCount == 1
                            ? MidiAction::Kind::ToggleParameter
                            : MidiAction::Kind::SetParameter,
                        learnParameter_};
      state_.midiMap.set(controller, action);
      say("CC " + std::to_string(controller) + " now does: " + midiActionText(action));
      learning_ = false;
      learnParameter_ = -1;
      stateDirty_ = true;
      return;
    }
    const MidiAction action = state_.midiMap.action(controller);
    // The usual MIDI split for switches: 0 to 63 is off, 64 to 127 is on. Actions that fire on a
    // press ignore the lower half, so a pedal that sends 127 down and 0 up acts once per press.
    const bool pressed = value >= 64;
    switch (action.kind) {
      case MidiAction::Kind::SetParameter: {
        // Maps 0..127 onto 0..1, both ends reached exactly; 64 gives about 0.504. A parameter with
        // one step gets a clean 0 or 1 instead of a value in between.
        float v = static_cast<float>(value) / 127.0f;
        if (core_->parameterInfo(action.parameter).stepCount == 1) v = pressed ? 1.0f : 0.0f;
        setParameterFromMidi(action.parameter, v);
        break;
      }
      case MidiAction::Kind::ToggleParameter:
        // The new state comes from the parameter's present value, not from a remembered switch
        // position, so it stays right after the knob was moved in the editor or the program
        // changed.
        if (pressed) setParameterFromMidi(action.parameter, core_->parameter(action.parameter) >= 0.5f ? 0.0f : 1.0f);
        break;
      case MidiAction::Kind::NextProgram:
        if (pressed) nextProgram();
        break;
      case MidiAction::Kind::PreviousProgram:
        if (pressed) previousProgram();
        break;
      case MidiAction::Kind::Mute:
        if (pressed) toggleMute();
        break;
      case MidiAction::Kind::None:
        break;
    }
  }

  void setParameterFromMidi(int32_t index, float value) {
    core_->setParameter(index, value);
    // Marked here directly, so the save does not depend on the core reporting the change back.
    stateDirty_ = true;
    say(std::string(core_->parameterInfo(index).name) + " = " + core_->parameterText(index, value));
  }

  // Called by the loop at most every 50 ms. With no sample rate yet, or when the ring cannot fill
  // the window, it returns early and the last reading stays.
  void updateTuner() {
    const double rate = engine_->sampleRate();
    if (rate <= 0) return;
    if (detector_.sampleRate() != rate) {
      detector_.setSampleRate(rate);
      window_.assign(detector_.windowSize(), 0.0f);
    }
    // Needed when the rate already matched the detector's own and the branch above was skipped:
    // window_ is then still empty.
    if (window_.size() != detector_.windowSize()) window_.assign(detector_.windowSize(), 0.0f);
    if (!shared_.tunerRing.readLatest(window_.data(), window_.size())) return;
    const dsp::PitchReading r = detector_.analyse(window_.data(), window_.size());
    // A reading holds through a short gap (between two analyses of a dying
    // note) so the display does not flicker.
    if (r.valid) {
      reading_ = r;
      // A valid reading restarts the count. Six invalid ones in a row are bridged and the seventh
      // is shown, which is roughly a third of a second at one analysis per 50 ms.
      readingAge_ = 0;
    } else if (++readingAge_ > 6) {
      reading_ = r;
    }
  }

  // One line for the strip. snprintf cuts a long server name to the buffer instead of writing past
  // it. The real-time warning waits until the first block has told how the process thread is
  // scheduled.
  std::string statusLine() const {
    char text[200];
    switch (engine_->state()) {
      case EngineState::Running:
        std::snprintf(text, sizeof text, "JACK \"%s\" running   %u Hz   %u frames   %.1f ms   CPU %.0f%%   xruns %u%s",
                      engine_->serverLabel().c_str(), engine_->sampleRate(), engine_->bufferSize(),
                      engine_->latencyMs(), static_cast<double>(engine_->cpuLoad()), engine_->xruns(),
                      engine_->realtimeKnown() && !engine_->realtime() ? "   not real-time" : "");
        break;
      case EngineState::NoServer:
        std::snprintf(text, sizeof text, "no JACK server \"%s\": waiting for one", engine_->serverLabel().c_str());
        break;
      case EngineState::Stopped:
        std::snprintf(text, sizeof text, "stopped");
        break;
    }
    return text;
  }

  // Collects what the strip shows. It is not a plain read: takePeak sets each meter back to zero,
  // so a second caller would take peaks away from this one.
  StripModel makeModel() {
    StripModel m;
    for (int ch = 0; ch < 2; ++ch) {
      // A new peak shows at once, while an old one falls by a tenth per call, just under 1 dB:
      // 1.0, 0.9, 0.81 and so on. Short peaks stay visible that way.
      heldIn_[ch] = std::max(shared_.input[ch].takePeak(), heldIn_[ch] * 0.9f);
      heldOut_[ch] = std::max(shared_.output[ch].takePeak(), heldOut_[ch] * 0.9f);
    }
    m.inputDb = toDb(std::max(heldIn_[0], heldIn_[1]));
    m.outputDb = toDb(std::max(heldOut_[0], heldOut_[1]));
    // Whole decibels are enough for the eye, and fewer redraws.
    m.inputDb = std::round(m.inputDb);
    m.outputDb = std::round(m.outputDb);
    m.inputClipped = shared_.input[0].clipped.load() || shared_.input[1].clipped.load();
    m.outputClipped = shared_.output[0].clipped.load() || shared_.output[1].clipped.load();
    m.tunerValid = reading_.valid;
    if (reading_.valid) {
      m.note = std::string(reading_.noteName()) + std::to_string(reading_.octave);
      m.cents = std::round(reading_.cents * 10.0) / 10.0;
      m.frequency = std::round(reading_.frequency * 100.0) / 100.0;
    }
    m.mute = shared_.mute.load();
    m.program = core_->currentProgram();
    m.programName = core_->programName(m.program);
    m.learning = learning_;
    m.status = statusLine();
    m.message = lastMessage_;
    return m;
  }

  std::string title() const { return std::string(plugin::kProductName) + " - " + core_->programName(core_->currentProgram()); }

  bool openWindow() {
    int32_t w = 0, h = 0;
    // Without an editor size the window holds the strip alone: h is 0, so the strip sits at the
    // top and no editor is opened below.
    if (!core_->editorSize(w, h)) {
      w = LiveStrip::kMinWidth;
      h = 0;
    }
    const int32_t width = std::max(w, LiveStrip::kMinWidth);
    window_top_ = TopLevelWindow::create(title(), "tonmark", width, h + LiveStrip::kHeight);
    if (window_top_ == nullptr) {
      const char* display = std::getenv("DISPLAY");
      std::fprintf(err_, "tonmark: cannot open a window on display \"%s\" (run with --no-gui without a screen)\n",
                   display != nullptr ? display : "");
      return false;
    }
    // Areas are kept at least one pixel in each direction, even when there is no editor to show.
    editorArea_ = window_top_->createArea({0, 0, std::max(w, 1), std::max(h, 1)});
    stripArea_ = window_top_->createArea({0, h, width, h + LiveStrip::kHeight});
    editorWidth_ = w;
    editorHeight_ = h;
    if (editorArea_ != nullptr && h > 0) core_->openEditor(editorArea_);
    // The starting point for followSkin, which reopens the editor as soon as the name read later
    // differs from this one.
    places_.settings.readSkinName(skinName_);
    stripFrame_ = std::make_unique<CFrame>(CRect{0, 0, width, LiveStrip::kHeight}, stripArea_, nullptr,
                                             createNativeFrameBackend);
    strip_ = new LiveStrip(width, *this);
    stripFrame_->addView(strip_);
    strip_->setModel(makeModel());
    stripFrame_->invalidate();
    return true;
  }

  // The editor at width by height, the strip under it.
  void layout(int32_t w, int32_t h) {
    if (window_top_ == nullptr || (w == editorWidth_ && h == editorHeight_)) return;
    editorWidth_ = w;
    editorHeight_ = h;
    const int32_t width = std::max(w, LiveStrip::kMinWidth);
    window_top_->setSize(width, h + LiveStrip::kHeight);
    window_top_->moveArea(editorArea_, {0, 0, std::max(w, 1), std::max(h, 1)});
    window_top_->moveArea(stripArea_, {0, h, width, h + LiveStrip::kHeight});
    if (width != stripFrame_->getViewSize().width()) {
      // A strip of the new width.
      const StripModel model = strip_->model();
      stripFrame_.reset();
      stripFrame_ = std::make_unique<CFrame>(CRect{0, 0, width, LiveStrip::kHeight}, stripArea_, nullptr,
                                             createNativeFrameBackend);
      strip_ = new LiveStrip(width, *this);
      stripFrame_->addView(strip_);
      strip_->setModel(model);
      stripFrame_->invalidate();
    }
  }

  // A skin chosen in the editor's skin menu shows at once: the editor is
  // opened again and the window takes the new skin's size.
  void followSkin() {
    std::string name;
    places_.settings.readSkinName(name);
    if (name == skinName_) return;
    skinName_ = name;
    core_->closeEditor();
    core_->openEditor(editorArea_);
    // The size the editor announces stays the one of the skin it was made
    // with; the frame it opened has the new skin's.
    auto* editor = dynamic_cast<AEffGUIEditor*>(core_->effect().getEditor());
    if (editor != nullptr && editor->getFrame() != nullptr) {
      const CRect size = editor->getFrame()->getViewSize();
      layout(size.width(), size.height());
    }
    say("skin \"" + name + "\"");
  }

  // The editor and the strip's frame both live in areas of the window, so they go before it. Does
  // nothing without a window.
  void closeWindow() {
    if (window_top_ == nullptr) return;
    core_->closeEditor();
    stripFrame_.reset();
    strip_ = nullptr;
    window_top_.reset();
  }

  // Takes program and bank from the core at this moment; the connections must have been put into
  // state_ by the caller.
  void saveState() {
    state_.program = core_->currentProgram();
    state_.bank = core_->bankChunk();
    std::string error;
    if (!saveLiveState(settingsFolder_, state_, error)) say("the state was not saved: " + error);
    stateDirty_ = false;
  }

  // One pass takes the engine's news first, then MIDI, then the slower jobs by their own timers.
  // All timers compare with one reading of the clock per pass.
  void loop() {
    Clock::time_point lastTuner = Clock::now(), lastSave = Clock::now(), lastSkin = Clock::now();
    int statusTicks = 0;
    while (!quitRequested.load()) {
      std::vector<std::string> messages;
      engine_->poll(messages);
      for (const std::string& m : messages) say(m);
      uint32_t firstFrame = 0;
      if (engine_->takeFirstBlockFrame(firstFrame)) {
        say("audio runs from frame " + std::to_string(firstFrame) + " of the server's clock", false);
      }
      handleMidi();
      const Clock::time_point now = Clock::now();
      if (now - lastTuner >= std::chrono::milliseconds(50)) {
        lastTuner = now;
        updateTuner();
      }
      // Saves are at least two seconds apart, so dragging a knob does not write the files on each
      // step. The flag stays set in the meantime, and a change after a quiet spell is written on
      // the next pass.
      if (stateDirty_ && now - lastSave >= std::chrono::seconds(2)) {
        lastSave = now;
        if (engine_->state() == EngineState::Running) state_.connections = engine_->connections();
        state_.connectionsRemembered = true;
        saveState();
      }
      if (window_top_ != nullptr) {
        // False ends the loop in the same way as a signal, and run() then does the orderly
        // shutdown.
        if (!window_top_->handleEvents()) break;
        if (titleDirty_) {
          titleDirty_ = false;
          window_top_->setTitle(title());
        }
        if (now - lastSkin >= std::chrono::milliseconds(500)) {
          lastSkin = now;
          followSkin();
        }
        core_->idleEditor();
        // The strip is refreshed every third pass, about every 30 ms with the 10 ms sleep, which
        // also sets how fast the held peaks fall.
        if (++statusTicks >= 3) {
          statusTicks = 0;
          strip_->setModel(makeModel());
        }
        // Without a window the tuner prints at most one line per second, and just while a reading
        // is valid.
        stripFrame_->idle();
      } else if (options_.noGui && reading_.valid && now - lastTunerPrint_ >= std::chrono::seconds(1)) {
        lastTunerPrint_ = now;
        char text[96];
        std::snprintf(text, sizeof text, "tuner %s%d %+.1f cents (%.2f Hz)", reading_.noteName(), reading_.octave,
                      reading_.cents, reading_.frequency);
        say(text);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(window_top_ != nullptr ? 10 : 5));
    }
  }

  Options options_;
  const platform::PluginPlaces places_;
  std::FILE* out_;
  std::FILE* err_;
  std::string settingsFolder_;
  LiveState state_;
  // Declared before engine_, as shared_ is: members are destroyed in reverse order, so the engine
  // goes before the core and the shared data it refers to.
  std::unique_ptr<plugin::Core> core_;
  EngineShared shared_;
  std::unique_ptr<JackEngine> engine_;
  dsp::PitchDetector detector_;
  std::vector<float> window_;
  dsp::PitchReading reading_;
  int readingAge_ = 0;
  Clock::time_point lastTunerPrint_{};
  float heldIn_[2] = {0, 0};
  float heldOut_[2] = {0, 0};
  bool stateDirty_ = false;
  bool titleDirty_ = false;
  bool learning_ = false;
  // Meaningful while learning_ is true: -1 until a control has been moved, then its parameter
  // index.
  int32_t learnParameter_ = -1;
  std::string lastMessage_;
  std::string skinName_;
  std::unique_ptr<TopLevelWindow> window_top_;
  void* editorArea_ = nullptr;
  void* stripArea_ = nullptr;
  // The editor's size, not the window's, which also has the strip and its minimum width.
  int32_t editorWidth_ = 0;
  int32_t editorHeight_ = 0;
  std::unique_ptr<CFrame> stripFrame_;
  // Never deleted here: it is added to stripFrame_ and used while that frame exists, then replaced
  // or set to null.
  LiveStrip* strip_ = nullptr;
};

}  // namespace

// The controller map and the parameter words are generated from the tables the program works with,
// so the help follows them when they change.
std::string usageText() {
  std::string text =
      "usage: tonmark [--bank FILE] [--program N|NAME] [--no-gui] [--connect-in PORT ...]\n"
      "               [--connect-out PORT ...] [--connect-midi PORT ...] [--list-ports] [--cc N=ACTION]\n"
      "               [--server NAME] [--name CLIENT]\n"
      "\n"
      "Velkora Tonmark as a program of its own: the guitar amplifier on a JACK server, with its editor,\n"
      "a tuner and foot-switch control over MIDI.\n"
      "\n"
      "  --bank FILE         load a bank (.fxb) into the sixteen programs\n"
      "  --program N|NAME    start with program N (0..15) or the program of that name (any case;\n"
      "                      a unique beginning is enough)\n"
      "  --no-gui            run without a window (the status goes to standard output)\n"
      "  --connect-in PORT   connect the inputs to these ports (one port feeds both)\n"
      "  --connect-out PORT  connect the outputs to these ports (one port takes both)\n"
      "  --connect-midi PORT connect the MIDI input to these ports (foot switches, pedals)\n"
      "  --list-ports        list the server's ports and exit\n"
      "  --cc N=ACTION       what Control Change N does (ACTION: a parameter name, toggle <parameter>,\n"
      "                      next program, previous program, mute, or none); remembered\n"
      "  --server NAME       the JACK server to use (default: JACK_DEFAULT_SERVER or the default server)\n"
      "  --name CLIENT       the JACK client name (default: tonmark)\n"
      "  -h, --help          print this text and exit\n"
      "\n"
      "Ports: input_L, input_R, output_L, output_R (audio) and midi_control (MIDI). A first start\n"
      "connects them to the system's ports (every MIDI device to midi_control); the connections\n"
      "are remembered, and a --connect option replaces the remembered ones of its ports.\n"
      "MIDI: Program Change 0..15 selects that program. The default Control Change map:\n";
  // Lists the built-in map, not the user's remembered one, since no state has been loaded when the
  // help is printed.
  for (const std::string& line : MidiMap::defaults().describe()) text += "  " + line + "\n";
  text +=
      "\n"
      "The programs, the current program, the connections and the MIDI map are kept in\n"
      "tonmark-live.conf and tonmark-live.fxb in the settings folder (~/.config/Velkora/Tonmark).\n"
      "\n"
      "Parameters (for --cc), by name or any of the words after it (any case):\n";
  text += plugin::parameterWordsHelp("  ");
  text += "\n";
  text += plugin::kExitStatusHelp;
  return text;
}

// Returns the folder with its closing slash, or an empty string. A TONMARK_DATA_DIR that is set
// decides alone: if it holds no data the search ends there, so a mistyped path is reported rather
// than hidden by another installation.
std::string findDataFolder() {
  const char* env = std::getenv("TONMARK_DATA_DIR");
  if (env != nullptr && *env != '\0') return looksLikeData(withSlash(env)) ? withSlash(env) : std::string();
  std::string exe = platform::modulePath();
  const std::string::size_type slash = exe.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = exe.substr(0, slash + 1);
    // Tried in order, relative to the program's own folder: for /opt/t/bin/tonmark the first is
    // /opt/t/bin/../share/tonmark/. The program's folder itself comes last.
    for (const std::string& candidate : {folder + "../share/tonmark/", folder + "../Tonmark/", folder}) {
      if (looksLikeData(candidate)) return candidate;
    }
  }
  const std::string home = homeFolder();
  if (!home.empty() && looksLikeData(home + ".vst/Tonmark/")) return home + ".vst/Tonmark/";
  return {};
}

// Help and the port list are answered before the data folder is looked for, so both work without
// installed data. A wrong command line is reported even when --help is among the arguments.
int runTonmark(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  Options options;
  std::string error;
  if (!parseOptions(args, options, error)) {
    // Prints just the usage lines: the text is cut at its first blank line, and the + 1 keeps the
    // newline that ends the last of them.
    std::fprintf(err, "tonmark: %s\n%s", error.c_str(), usageText().substr(0, usageText().find("\n\n") + 1).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(usageText().c_str(), out);
    return 0;
  }
  if (options.listPorts) {
    std::vector<std::string> lines;
    if (!JackEngine::listPorts(options.server, lines, error)) {
      std::fprintf(err, "tonmark: %s\n", error.c_str());
      return 1;
    }
    for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
    return 0;
  }
  const std::string data = findDataFolder();
  const char* dataEnv = std::getenv("TONMARK_DATA_DIR");
  // Separates the two reasons for an empty result, so the message can name the variable when that
  // is what was wrong.
  if (data.empty() && dataEnv != nullptr && *dataEnv != '\0') {
    std::fprintf(err, "tonmark: TONMARK_DATA_DIR is %s, which holds neither default.fxb nor skin/skin.xml\n", dataEnv);
    return 1;
  }
  if (data.empty()) {
    std::fprintf(err,
                 "tonmark: the plug-in's data (default.fxb and the skins) was not found: set TONMARK_DATA_DIR or "
                 "install it (scripts/install.sh)\n");
    return 1;
  }
  // The flag is global, so a quit request from an earlier call in the same process would otherwise
  // end this run at its first pass.
  quitRequested.store(false);
  App app(options, platform::PluginPlaces(data), out, err);
  return app.run();
}

}  // namespace live
