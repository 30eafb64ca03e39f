#pragma once
// The exit statuses of every command-line program of the project
// (tonmark-render, tonmark-bank, tonmark-probe, tonmark-skin, tonmark), and
// the words their --help says them in.

namespace plugin {

inline constexpr int kExitOk = 0;
// What failed with this plug-in or these files: a program, parameter or
// skin that is not there, a file that cannot be read, written or used.
inline constexpr int kExitFailed = 1;
// A command line that can never work, whatever the plug-in and the files:
// an unknown option, a missing or malformed value, a wrong kind of file,
// too few or too many arguments.
inline constexpr int kExitUsage = 2;

inline constexpr const char* kExitStatusHelp =
    "Exit status: 0 done; 1 failed with this plug-in or these files (a program,\n"
    "parameter, skin or file that is not there or cannot be read, written or used);\n"
    "2 a command line that can never work (an unknown option, a missing or malformed\n"
    "value, a wrong kind of file, too few or too many arguments).\n";

}  // namespace plugin
