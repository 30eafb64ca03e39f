#pragma once
// tonmark-skin, for skin authors:
//
//   tonmark-skin check SKIN_FOLDER [--json]
//   tonmark-skin render SKIN_FOLDER -o editor.png [--set NAME=VALUE]... [--mouse X,Y] [--about N]
//
// Both load the folder they are given, whatever the stored skin choice
// says, with the folder's parent as the plug-in folder (so wizard files and
// the skin list resolve as in the plug-in), headlessly: no message box is
// shown, the messages are printed.
//
// check prints every message the two load passes showed, then one row per
// view of the frame in view order (class, tag, rectangle, value); under a
// menu, one row per entry, and under a wizard menu one row per preset with
// the parameters it sets ("preset 1 "Crunch": Distort=1 Boost=0.5"); --json
// prints {"size":[w,h],"messages":[{"title":..,"text":..}],
// "views":[{"class":..,"tag":..,"rect":[l,t,r,b],"value":..}]}, where a
// menu adds "entries":[..] and a wizard menu "presets":[{"name":..,
// "settings":[{"parameter":..,"value":..}]}].
// Exit status 0 without messages, 1 with messages, 2 when the skin cannot
// be loaded.
//
// The text form (check's, and render's on standard error) follows a message
// shown while an object was read with "  at object N of PATH: <element as
// written>", and ends the messages with "note: ..." lines for what the load
// passes over in silence: an element of no known type, a bitmap that is
// missing, outside the skin folder or not decodable, a knob strip that does
// not fit its rectangle, a CONSTANTS statement that fails (with the names
// not defined before it) or whose rest is dropped, the path a missing
// wizard source was looked for at, a file or plug-in folder given instead of
// a skin folder, and where a skin file that exists stops being well formed
// or what its first element is instead of GUI. Notes do not change the exit
// status; --json leaves both out.
//
// render sets the parameters given by name (without regard to case) or
// index, moves the mouse to X,Y so that the hint line shows the control
// under it, opens about box N (0 for the first about element) when asked,
// and writes the editor as the user sees it to a PNG file; the
// messages go to standard error. Exit status 0 when written, 2 otherwise.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/skin/output.h"

namespace skintool {

// Runs the tool with its arguments (without the program name), printing to
// out and err. Returns the exit status.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace skintool
