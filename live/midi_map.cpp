/*
 * Turns text such as "toggle Distort" into actions and back, and keeps a table from controller
 * number to action. An assignment is split at its '=', its right side goes through
 * parseMidiAction, which resolves parameters with parameterByName, and the result lands in the
 * table through set. Failures come back as false with a message in error, and the table stays as
 * it was. Nothing here carries an action out; callers look one up with action().
 */
#include "live/midi_map.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "plugin/name_lookup.h"
#include "plugin/parameters.h"
#include "plugin/plugin_core.h"

namespace live {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

}  // namespace

// Symbols are compared first, so an exact symbol wins over whatever the wider name lookup would
// find. Any lookup status other than kFound gives -1.
int32_t parameterByName(const std::string& name) {
  const std::string wanted = lower(trim(name));
  for (int32_t i = 0; i < plugin::Core::kNumParameters; ++i) {
    if (lower(plugin::parameterSymbol(i)) == wanted) return i;
  }
  // The host names and the words people type ("drive", "threshold"); an
  // index is no name here.
  if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos) return -1;
  const plugin::NameLookup found = plugin::findParameter(plugin::hostParameterNames(), wanted);
  return found.status == plugin::NameLookup::Status::kFound ? found.index : -1;
}

// Builds the result in a local, so action is untouched on failure. The fixed phrases are tested
// before parameter names and therefore win over them.
bool parseMidiAction(const std::string& text, MidiAction& action, std::string& error) {
  const std::string t = lower(trim(text));
  MidiAction a;
  if (t == "next program") {
    a.kind = MidiAction::Kind::NextProgram;
  } else if (t == "previous program") {
    a.kind = MidiAction::Kind::PreviousProgram;
  } else if (t == "mute") {
    a.kind = MidiAction::Kind::Mute;
  } else if (t.rfind("toggle ", 0) == 0) {
    a.kind = MidiAction::Kind::ToggleParameter;
    // Skips the seven characters of "toggle "; further spaces are trimmed by parameterByName.
    a.parameter = parameterByName(t.substr(7));
  } else {
    a.kind = MidiAction::Kind::SetParameter;
    a.parameter = parameterByName(t);
  }
  if ((a.kind == MidiAction::Kind::SetParameter || a.kind == MidiAction::Kind::ToggleParameter) &&
      a.parameter < 0) {
    error.assign(1, '"');
    // Quotes the text as the user typed it, not the lowercased copy.
    error.append(trim(text));
    error += "\" is no action: a parameter name (Boost, Comp.Gain, ...), toggle <parameter>, next program, "
             "previous program or mute";
    return false;
  }
  action = a;
  return true;
}

std::string midiActionText(const MidiAction& action) {
  switch (action.kind) {
    case MidiAction::Kind::SetParameter: return plugin::parameterName(action.parameter);
    case MidiAction::Kind::ToggleParameter: {
      std::string text = "toggle ";
      text += plugin::parameterName(action.parameter);
      return text;
    }
    case MidiAction::Kind::NextProgram: return "next program";
    case MidiAction::Kind::PreviousProgram: return "previous program";
    case MidiAction::Kind::Mute: return "mute";
    case MidiAction::Kind::None: break;
  }
  return "nothing";
}

// The actions that concern no parameter carry -1, the same value a default MidiAction has, so that
// the defaulted == treats them as equal to parsed ones.
MidiMap MidiMap::defaults() {
  MidiMap map;
  map.set(80, {MidiAction::Kind::ToggleParameter, parameterByName("Distort")});
  map.set(81, {MidiAction::Kind::PreviousProgram, -1});
  map.set(82, {MidiAction::Kind::NextProgram, -1});
  map.set(83, {MidiAction::Kind::Mute, -1});
  map.set(7, {MidiAction::Kind::SetParameter, parameterByName("Comp.Gain")});
  map.set(11, {MidiAction::Kind::SetParameter, parameterByName("Boost")});
  map.set(1, {MidiAction::Kind::SetParameter, parameterByName("Tone")});
  return map;
}

// Keeps two rules for entries_: keys lie in 0..127, and no entry has kind None. A number outside
// the range is ignored silently.
void MidiMap::set(int32_t controller, const MidiAction& action) {
  if (controller < 0 || controller > 127) return;
  if (action.kind == MidiAction::Kind::None) {
    entries_.erase(controller);
  } else {
    entries_[controller] = action;
  }
}

void MidiMap::clear(int32_t controller) { entries_.erase(controller); }

// An unassigned controller yields a default action, of kind None.
MidiAction MidiMap::action(int32_t controller) const {
  auto it = entries_.find(controller);
  return it != entries_.end() ? it->second : MidiAction{};
}

// Lines come in ascending controller order, as std::map iterates.
std::vector<std::string> MidiMap::describe() const {
  std::vector<std::string> lines;
  for (const auto& [controller, action] : entries_) {
    char head[16];
    // With keys of at most three digits the head is 8 characters ("CC 80   "), well within the
    // buffer.
    std::snprintf(head, sizeof head, "CC %-4d ", static_cast<int>(controller));
    std::string line = head;
    line += midiActionText(action);
    lines.push_back(line);
  }
  return lines;
}

bool MidiMap::parseAssignment(const std::string& text, std::string& error) {
  const size_t eq = text.find('=');
  const std::string number = trim(text.substr(0, eq));
  char* end = nullptr;
  const long controller = std::strtol(number.c_str(), &end, 10);
  // The missing '=' must be caught before eq + 1 is used below, since npos + 1 wraps to 0. The end
  // check rejects "80x", and a number too large for long is clamped by strtol and so fails the
  // range check.
  if (eq == std::string::npos || number.empty() || *end != '\0' || controller < 0 || controller > 127) {
    error = "--cc ";
    error += text;
    error += ": expected N=ACTION with N a controller number 0..127";
    return false;
  }
  const std::string what = trim(text.substr(eq + 1));
  // Both "80=" and "80=none" remove the assignment of controller 80.
  if (lower(what) == "none" || what.empty()) {
    clear(static_cast<int32_t>(controller));
    return true;
  }
  MidiAction action;
  if (!parseMidiAction(what, action, error)) {
    // Puts the whole option in front of the parser's message, which is still needed while the new
    // text is built.
    std::string what2 = "--cc ";
    what2 += text;
    what2 += ": ";
    what2 += error;
    error = what2;
    return false;
  }
  set(static_cast<int32_t>(controller), action);
  return true;
}

}  // namespace live
