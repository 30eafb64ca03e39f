#pragma once
// tonmark-probe [PLUGIN_LIBRARY]: loads a VST 2 plug-in (by default the one
// built here) as a host does and prints what it announces: its names and
// versions, the AEffect record and its flags, the parameters and the
// programs, and the level of one short test block. tonmark-render --list
// shows the parameters and programs as a user sets them; this shows the
// record a host reads. The whole program lives here so tests can run it
// in-process.

#include <cstdio>
#include <string>
#include <vector>

namespace probe {

// Runs the program with its arguments (without the program name); the
// report goes to out, messages to err. Exit status: plugin/exit_status.h.
int runProbe(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace probe
