#pragma once
// What the program keeps between runs, in the per-user settings folder
// beside SkinName (platform::SettingsStore::folder()):
//   tonmark-live.fxb   the sixteen programs, as a bank chunk file ("FBCh",
//                      the form the plug-in reads as its default bank)
//   tonmark-live.conf  the current program, the port connections and the
//                      MIDI map, one "key = value" a line
// Both are replaced atomically. The skin is SkinName itself, shared with
// the plug-in.

#include <cstdint>
#include <string>
#include <vector>

#include "live/midi_map.h"

namespace live {

// One connection of a port of ours ("input_L") to a port of another client.
struct PortConnection {
  std::string ours;
  std::string theirs;
  bool operator==(const PortConnection&) const = default;
};

struct LiveState {
  int32_t program = 0;
  // False until connections were stored once: a first start connects to
  // the system's ports.
  bool connectionsRemembered = false;
  std::vector<PortConnection> connections;
  MidiMap midiMap = MidiMap::defaults();
  // The bank chunk of the sixteen programs; empty when none was stored.
  std::vector<uint8_t> bank;
};

std::string liveStateConfPath(const std::string& folder);
std::string liveStateBankPath(const std::string& folder);

// Reads what is there (missing files leave the defaults). Lines that mean
// nothing are reported in notes and skipped.
void loadLiveState(const std::string& folder, LiveState& state, std::vector<std::string>& notes);

// Writes both files; false with error set.
bool saveLiveState(const std::string& folder, const LiveState& state, std::string& error);

// A bank chunk as a bank file ("FBCh") of the effect, with the current
// program in the file's header: what the strip's "Save bank" writes.
bool writeBankFile(const std::string& path, const std::vector<uint8_t>& chunk, int32_t program, std::string& error);

}  // namespace live
