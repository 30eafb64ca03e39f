#pragma once
// tonmark, the program of its own: the command line, and the control loop
// that ties the plug-in core, the JACK engine, the tuner, the MIDI foot
// switches, the stored state and the window together.

#include <cstdio>
#include <string>
#include <vector>

namespace live {

// Runs the program with its command-line arguments (without the program
// name). Returns the exit status: 0 done, 1 failed, 2 wrong command line.
int runTonmark(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// The usage text that --help prints.
std::string usageText();

// Where the program finds the plug-in's data (default.fxb, the skin
// folders), ending in '/', or empty: $TONMARK_DATA_DIR, then beside the
// program in ../share/tonmark (an installation) and ../Tonmark (the build
// tree), then the installed plug-in in ~/.vst/Tonmark.
std::string findDataFolder();

}  // namespace live
