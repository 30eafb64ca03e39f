#pragma once
// tonmark-render: renders audio through a VST 2 effect as a host would. The
// whole program lives here so tests can run it in-process; main() only
// passes the command line and the standard streams.

#include <iosfwd>
#include <string>
#include <vector>

#include "plugin/exit_status.h"

namespace render {

// Exit statuses: the rule of every tool (plugin/exit_status.h).
constexpr int kExitOk = plugin::kExitOk;
constexpr int kExitFailed = plugin::kExitFailed;  // failed with this plug-in or these files
constexpr int kExitUsage = plugin::kExitUsage;    // a command line that can never work

// Runs the program with its arguments (without the program name). Results
// and summaries go to out, messages to err; progress draws a progress bar on
// err (only when err is a terminal).
int runRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress);

// The plug-in loaded without --plugin: Tonmark built beside this program.
// Empty when there is none.
std::string defaultPluginPath();

}  // namespace render
