#pragma once
// What MIDI messages from foot switches and pedals do.
//
// Program Change n (0..15, any channel) selects program n. A Control Change
// does what the map says for its controller number:
//   <parameter>        the controller's value 0..127 sets the parameter 0..1
//                      (a parameter of two states, Distort, is on from 64)
//   toggle <parameter> each value from 64 up flips the parameter between
//                      off (0) and on (1); values below 64 do nothing, so a
//                      momentary switch toggles once per press
//   next program, previous program   (from 64 up; they wrap round)
//   mute               mutes or unmutes the output for silent tuning (from 64 up)
// Parameters are named as the plug-in names them ("Distort", "Comp.Gain")
// or by their symbols ("distort", "comp_gain"), without regard to case.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace live {

struct MidiAction {
  enum class Kind { None, SetParameter, ToggleParameter, NextProgram, PreviousProgram, Mute };
  Kind kind = Kind::None;
  int32_t parameter = -1;
  bool operator==(const MidiAction&) const = default;
};

// The index of a parameter by name or symbol, or -1.
int32_t parameterByName(const std::string& name);

// Parses an action ("toggle Distort", "Boost", "next program"); false
// with error set when it means nothing.
bool parseMidiAction(const std::string& text, MidiAction& action, std::string& error);
// The text form, as parseMidiAction reads it.
std::string midiActionText(const MidiAction& action);

class MidiMap {
 public:
  // The map a first start has.
  static MidiMap defaults();

  void set(int32_t controller, const MidiAction& action);
  void clear(int32_t controller);
  MidiAction action(int32_t controller) const;
  const std::map<int32_t, MidiAction>& entries() const { return entries_; }

  // "CC 80  toggle Distort" lines, for --help.
  std::vector<std::string> describe() const;

  // Parses "N=ACTION" (the --cc option); false with error set.
  bool parseAssignment(const std::string& text, std::string& error);

 private:
  std::map<int32_t, MidiAction> entries_;
};

}  // namespace live
