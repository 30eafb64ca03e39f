/*
 * Replays a text script of host actions against a plug-in and collects the audio and parameter
 * values that result. A probe effect first supplies the factory bank; then each line is split into
 * words and handed to step, which acts on the currently selected numbered instance. Audio verbs go
 * through process, which cuts the input into blocks, and on to the block-level run, which calls
 * the plug-in. The first line that fails ends the replay and puts its number in the error.
 */
#include "tests/support/host_session.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

namespace testhost {

namespace {

// 16 programs of 140 bytes make the 2240 bytes that run checks for; program and factoryValue index
// into the bank relying on that check.
constexpr size_t kProgramSize = 140;
constexpr size_t kBankSize = 16 * kProgramSize;

// A word counts as a number only when strtod uses all of it: "1e3" gives 1000, while "12x" stops
// at the x and gives false.
bool number(const std::string& word, double& value) {
  if (word == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (word == "inf" || word == "-inf") {
    value = word[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return !word.empty() && end != nullptr && *end == 0;
}

class Replay {
 public:
  Replay(const PluginLibrary& library, const std::vector<float>& left, const std::vector<float>& right,
         const std::function<void(bool)>& audio)
      : library_(library), left_(left), right_(right), audio_(audio) {}

  SessionResult run(const std::string& text) {
    {
      Effect probe(library_.callMain());
      if (!probe) return failed(0, "the module's main gives no effect");
      factory_ = probe.chunk(false);
      if (factory_.size() != kBankSize) return failed(0, "the factory bank chunk is not 2240 bytes");
    }
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
      ++lineNumber;
      // Without a '#', find gives npos and substr keeps the whole line. Comment lines and blank
      // lines end up with no words and are skipped, but still count in lineNumber.
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      if (w.empty()) continue;
      if (!step(w)) return failed(lineNumber, error_.empty() ? "cannot do '" + line + "'" : error_);
    }
    // Nothing is created here: if the selected instance was closed or never used, parameters stays
    // empty.
    Effect* e = current(false);
    if (e != nullptr) {
      for (VstInt32 i = 0; i < 11; ++i) result_.parameters.push_back(e->getParameter(i));
    }
    return result_;
  }

 private:
  SessionResult failed(int line, const std::string& what) {
    result_.error = "line " + std::to_string(line) + ": " + what;
    return result_;
  }

  Effect* current(bool create) { return instance(current_, create); }
  // Looks up instance n and, if create is set, makes it on first use. An effect that fails to
  // start is not stored, so the map holds working instances only. The map keeps ownership; the
  // pointer is valid until close erases the entry.
  Effect* instance(int n, bool create) {
    auto it = instances_.find(n);
    if (it != instances_.end()) return it->second.get();
    if (!create) return nullptr;
    auto effect = std::make_unique<Effect>(library_.callMain());
    if (!*effect) return nullptr;
    return (instances_[n] = std::move(effect)).get();
  }

  std::vector<char> program(int p) const {
    return std::vector<char>(factory_.begin() + static_cast<std::ptrdiff_t>(kProgramSize * p),
                             factory_.begin() + static_cast<std::ptrdiff_t>(kProgramSize * (p + 1)));
  }
  float factoryValue(int p, int i) const {
    float v;
    // Parameter values start 32 bytes into a program: p = 2, i = 3 reads at 280 + 32 + 12 = 324.
    // memcpy is used because the bytes of a char vector need not be aligned for a float.
    std::memcpy(&v, factory_.data() + kProgramSize * p + 32 + 4 * i, sizeof v);
    return v;
  }

  // Carries out one script line. False means it could not be done; run then reports error_, or
  // quotes the line when error_ is empty.
  bool step(const std::vector<std::string>& w) {
    const std::string& verb = w[0];
    double a = 0.0, b = 0.0;
    const bool one = w.size() >= 2 && number(w[1], a);
    const bool two = one && w.size() >= 3 && number(w[2], b);
    if (verb == "instance" && one) {
      // Selecting a number creates nothing; the effect is made by the next verb that needs it.
      current_ = static_cast<int>(a);
      return true;
    }
    if (verb == "close") {
      instances_.erase(current_);
      return true;
    }
    // instance and close have returned by now, so neither creates an effect. After a close, the
    // next verb here gives the same number a fresh one.
    Effect* e = current(true);
    if (e == nullptr) {
      error_ = "the module's main gives no effect";
      return false;
    }
    if (verb == "open") return e->dispatch(effOpen), true;
    if (verb == "rate" && one) return e->dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(a)), true;
    if (verb == "block" && one) return e->dispatch(effSetBlockSize, 0, static_cast<VstIntPtr>(a)), true;
    if (verb == "mains" && one) return e->dispatch(effMainsChanged, 0, static_cast<VstIntPtr>(a)), true;
    if (verb == "start") return e->dispatch(effStartProcess), true;
    if (verb == "stop") return e->dispatch(effStopProcess), true;
    if (verb == "program" && one) return e->setProgram(static_cast<VstInt32>(a)), true;
    if (verb == "param" && two) return e->setParameter(static_cast<VstInt32>(a), static_cast<float>(b)), true;
    // The range check keeps factoryValue inside the bank, and NaN fails it too. The values go in
    // one setParameter call at a time, unlike "chunk program", which hands over the whole program
    // at once.
    if (verb == "params" && one && a >= 0 && a < 16) {
      for (int i = 0; i < 11; ++i) e->setParameter(i, factoryValue(static_cast<int>(a), i));
      return true;
    }
    if (verb == "chunk" && w.size() >= 2) {
      if (w[1] == "bank") return e->setChunk(factory_, false), true;
      // Full bank size with every byte 0xFF, so any float read from it is a NaN.
      if (w[1] == "garbage") return e->setChunk(std::vector<char>(kBankSize, static_cast<char>(0xFF)), false), true;
      // two is false here because w[1] is a word, so the program number is parsed from w[2].
      if (w[1] == "program" && w.size() >= 3 && number(w[2], b) && b >= 0 && b < 16) {
        return e->setChunk(program(static_cast<int>(b)), true), true;
      }
      return false;
    }
    if (verb == "query") return query(*e), true;
    // The words are block size, then frames. The output is not recorded, so an earlier render's
    // result stays, but its non-finite samples are still counted.
    if (verb == "play" && two) return process(*e, {}, static_cast<size_t>(a), static_cast<size_t>(b), false, false);
    if ((verb == "render" || verb == "accumulate") && one) {
      std::vector<Effect*> others;
      for (size_t k = 2; k < w.size(); ++k) {
        double n = 0.0;
        // Instances to render along must already exist; create is false, so a mistyped number is
        // an error rather than a new effect.
        Effect* other = number(w[k], n) ? instance(static_cast<int>(n), false) : nullptr;
        if (other == nullptr) {
          error_ = "no instance " + w[k] + " to render along";
          return false;
        }
        others.push_back(other);
      }
      return process(*e, others, static_cast<size_t>(a), left_.size(), true, verb == "accumulate");
    }
    return false;
  }

  // What hosts ask while scanning a plug-in.
  void query(Effect& e) {
    // The answers are dropped throughout; what matters is that the calls are made.
    for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString}) e.text(opcode);
    e.dispatch(effGetVendorVersion);
    e.dispatch(effGetPlugCategory);
    e.dispatch(effGetVstVersion);
    e.dispatch(effGetTailSize);
    e.dispatch(effGetProgram);
    e.programName();
    for (VstInt32 i = 0; i < 11; ++i) {
      e.getParameter(i);
      for (VstInt32 opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) e.text(opcode, i);
      e.dispatch(effCanBeAutomated, i);
    }
    for (VstInt32 p = 0; p < 16; ++p) e.text(effGetProgramNameIndexed, p);
    for (const char* can : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "bypass", "plugAsChannelInsert"}) {
      e.dispatch(effCanDo, 0, 0, const_cast<char*>(can));
    }
    e.chunk(false);
    e.chunk(true);
  }

  bool process(Effect& e, const std::vector<Effect*>& others, size_t block, size_t frames, bool record,
               bool accumulate) {
    // A zero block would never advance the loop below.
    if (block == 0) {
      error_ = "a block of no frames";
      return false;
    }
    // Limited by the left input alone, so right must hold at least as many frames.
    frames = std::min(frames, left_.size());
    std::vector<float> outL(frames, 0.0f), outR(frames, 0.0f), spareL(block), spareR(block);
    std::vector<float> inL(left_.begin(), left_.begin() + static_cast<std::ptrdiff_t>(frames));
    std::vector<float> inR(right_.begin(), right_.begin() + static_cast<std::ptrdiff_t>(frames));
    for (size_t at = 0; at < frames; at += block) {
      // The last block may be shorter: 100 frames in blocks of 48 run as 48, 48 and 4.
      const auto n = static_cast<VstInt32>(std::min(block, frames - at));
      float* ins[2] = {inL.data() + at, inR.data() + at};
      float* outs[2] = {outL.data() + at, outR.data() + at};
      run(e, ins, outs, n, accumulate);
      // The others take turns with e block by block, so state shared between instances would show
      // in e's output. Their own output goes to the spare buffers and is overwritten.
      for (Effect* other : others) {
        // Another instance processes the same block into buffers of its own.
        std::vector<float> l(inL.begin() + static_cast<std::ptrdiff_t>(at),
                             inL.begin() + static_cast<std::ptrdiff_t>(at) + n);
        std::vector<float> r(l);
        float* otherIns[2] = {l.data(), r.data()};
        float* otherOuts[2] = {spareL.data(), spareR.data()};
        run(*other, otherIns, otherOuts, n, false);
      }
    }
    if (record) {
      result_.left = std::move(outL);
      result_.right = std::move(outR);
    }
    return true;
  }

  void run(Effect& e, float** ins, float** outs, VstInt32 n, bool accumulate) {
    if (accumulate) {
      // process adds to what the buffers hold, so they are cleared first to leave only the
      // plug-in's output.
      std::fill(outs[0], outs[0] + n, 0.0f);
      std::fill(outs[1], outs[1] + n, 0.0f);
    }
    // The callback brackets the plug-in call alone, keeping the clearing above and the check below
    // outside what the caller measures.
    if (audio_) audio_(true);
    if (accumulate) {
      e.record()->process(e.record(), ins, outs, n);
    } else {
      e.record()->processReplacing(e.record(), ins, outs, n);
    }
    if (audio_) audio_(false);
    for (int c = 0; c < 2; ++c) {
      for (VstInt32 i = 0; i < n; ++i) {
        // Adds up over both channels, all blocks and all instances, including those rendered
        // along.
        if (!std::isfinite(outs[c][i])) ++result_.nonFinite;
      }
    }
  }

  // These references are not owned; the caller's objects must outlive the Replay.
  const PluginLibrary& library_;
  const std::vector<float>& left_;
  const std::vector<float>& right_;
  const std::function<void(bool)>& audio_;
  std::vector<char> factory_;
  std::map<int, std::unique_ptr<Effect>> instances_;
  int current_ = 0;
  std::string error_;
  SessionResult result_;
};

}  // namespace

SessionResult replaySession(const PluginLibrary& library, const std::string& text, const std::vector<float>& left,
                            const std::vector<float>& right, const std::function<void(bool)>& audio) {
  // The Replay is a temporary, so instances the script left open are destroyed before this
  // returns, while library still exists.
  return Replay(library, left, right, audio).run(text);
}

}  // namespace testhost
