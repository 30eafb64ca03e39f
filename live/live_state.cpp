/*
 * Loads and saves the state that outlives a run: a text file of "key = value" lines and a binary
 * bank file beside it. Loading is lenient: a bad line or an unusable bank adds a note, and the
 * matching part of the state keeps what the caller passed in. Saving writes the text file first
 * and the bank second, and stops at the first failure with the reason in error. writeBankFile
 * stands apart from the folder logic, so the same bank format can be written to any path.
 */
#include "live/live_state.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/files.h"
#include "platform/settings.h"
#include "plugin/amp_effect.h"
#include "tools/common/fx_files.h"

namespace live {
namespace {

constexpr uint32_t kFxId = 0x61376636;  // the effect's unique ID
constexpr int32_t kFxVersion = 1000;

// The casts to unsigned char matter because isspace is undefined for negative char values, which
// bytes of UTF-8 names can be. A string of blanks gives an empty one, since a then runs up to b.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

std::string liveStateConfPath(const std::string& folder) { return folder + "tonmark-live.conf"; }
std::string liveStateBankPath(const std::string& folder) { return folder + "tonmark-live.fxb"; }

void loadLiveState(const std::string& folder, LiveState& state, std::vector<std::string>& notes) {
  // With no folder the state stays as it is and no note is made; saveLiveState treats the same
  // case as an error.
  if (folder.empty()) return;
  const std::string confPath = liveStateConfPath(folder);
  std::vector<char> bytes;
  if (platform::readWholeFile(confPath, bytes, 1024 * 1024)) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    int lineNumber = 0;
    // The cc lines gather here, apart from state.midiMap, so that a stored map replaces the
    // caller's map as a whole instead of being merged into it.
    MidiMap stored;
    bool midiStored = false;
    while (std::getline(in, line)) {
      ++lineNumber;
      const std::string t = trim(line);
      if (t.empty() || t[0] == '#') continue;
      const size_t eq = t.find('=');
      // The split is at the first '=', so a value may itself contain one. A line without '='
      // becomes a key with an empty value and is judged by the branches below.
      const std::string key = eq == std::string::npos ? t : trim(t.substr(0, eq));
      const std::string value = eq == std::string::npos ? "" : trim(t.substr(eq + 1));
      auto note = [&](const std::string& what) {
        notes.push_back(confPath + ":" + std::to_string(lineNumber) + ": " + what + " (line skipped)");
      };
      if (key == "program") {
        char* end = nullptr;
        const long p = std::strtol(value.c_str(), &end, 10);
        // An empty value needs its own test, because strtol then stops at the terminator just as
        // it does after a complete number. "12x" fails on *end, and "16" and "-1" fail on the
        // range.
        if (value.empty() || *end != '\0' || p < 0 || p > 15) {
          note("program " + value + " is not 0..15");
        } else {
          state.program = static_cast<int32_t>(p);
        }
      } else if (key == "connections") {
        state.connectionsRemembered = value == "remembered";
      } else if (key == "connect") {
        // Only the first space separates the two ports, so the other client's port name may
        // contain spaces: "input_L My Synth:out 1" gives "input_L" and "My Synth:out 1".
        const size_t space = value.find(' ');
        if (space == std::string::npos) {
          note("expected connect = <our port> <other port>");
        } else {
          state.connections.push_back({value.substr(0, space), trim(value.substr(space + 1))});
        }
      } else if (key == "midi") {
        midiStored = value == "stored";
      } else if (key.rfind("cc ", 0) == 0) {
        // Rebuilt without blanks around the '=': a key of "cc 64" with value X is parsed as
        // "64=X".
        std::string error;
        if (!stored.parseAssignment(trim(key.substr(3)) + "=" + value, error)) note(error);
      } else {
        note("unknown setting \"" + key + "\"");
      }
    }
    // Decided after the loop, so the "midi = stored" line may stand before or after the cc lines.
    if (midiStored) state.midiMap = stored;
  }

  const std::string bankPath = liveStateBankPath(folder);
  if (platform::fileExists(bankPath)) {
    fxfiles::FxFile file;
    std::string error;
    if (!fxfiles::load(bankPath, file, error)) {
      notes.push_back(bankPath + ": " + error + " (the programs of default.fxb are used)");
    } else if (file.kind != fxfiles::Kind::BankChunk || file.chunk.size() != static_cast<size_t>(AmpEffect::kBankChunkSize)) {
      notes.push_back(bankPath + ": not a bank chunk of Tonmark's sixteen programs (the programs of default.fxb are used)");
    } else {
      state.bank = file.chunk;
    }
  }
}

bool writeBankFile(const std::string& path, const std::vector<uint8_t>& chunk, int32_t program, std::string& error) {
  fxfiles::FxFile file;
  file.kind = fxfiles::Kind::BankChunk;
  file.formatVersion = 2;
  file.fxID = kFxId;
  file.fxVersion = kFxVersion;
  file.numPrograms = 16;
  file.chunk = chunk;
  file.setCurrentProgram(program);
  std::vector<uint8_t> bytes;
  // The whole file is built in memory first, so a failed serialize leaves the file at path as it
  // was.
  if (!fxfiles::serialize(file, bytes, error)) return false;
  if (!platform::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()))) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// A false return can come after the text file was already replaced, because the bank is written
// last.
bool saveLiveState(const std::string& folder, const LiveState& state, std::string& error) {
  if (folder.empty()) {
    error = "no settings folder (HOME is not set)";
    return false;
  }
  std::ostringstream out;
  out << "# The state of tonmark, rewritten by the program as it runs.\n";
  out << "program = " << state.program << "\n";
  // While nothing is remembered neither kind of line is written, so the next load leaves the flag
  // at its default.
  if (state.connectionsRemembered) {
    out << "connections = remembered\n";
    for (const PortConnection& c : state.connections) out << "connect = " << c.ours << " " << c.theirs << "\n";
  }
  out << "midi = stored\n";
  for (const auto& [controller, action] : state.midiMap.entries()) {
    out << "cc " << controller << " = " << midiActionText(action) << "\n";
  }
  if (!platform::writeFileAtomically(liveStateConfPath(folder), out.str())) {
    error = "cannot write " + liveStateConfPath(folder);
    return false;
  }
  // An empty bank means there is none to store, and a bank file already on disk is left alone.
  if (!state.bank.empty() && !writeBankFile(liveStateBankPath(folder), state.bank, state.program, error)) return false;
  return true;
}

}  // namespace live
