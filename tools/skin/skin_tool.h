#pragma once
// tonmark-skin, for skin authors:
//
//   tonmark-skin check SKIN_FOLDER [--json]
//   tonmark-skin render SKIN_FOLDER -o editor.png [--set NAME=VALUE]... [--about N]
//                       [--choose N[,M]...]... [--click X,Y]... [--mouse X,Y] [--open X,Y]
//   tonmark-skin new SKIN_FOLDER
//   tonmark-skin preview SKIN_FOLDER
//
// preview (preview.h) shows the skin in a window and reloads it on changes
// until the window is closed; exit status 0, 1 when it cannot open.
//
// new writes the starter skin (starter_skin.h) into a new or empty folder;
// exit status 0 when written, 1 otherwise.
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
// prints {"size":[w,h],"messages":[{"title":..,"text":..,"object":..,
// "line":..,"element":..}],"notes":[{"kind":..,"text":..,"object":..,
// "line":..,"element":..,"changesLook":..}],"views":[{"class":..,"tag":..,
// "rect":[l,t,r,b],"value":..}]} (object, line and element null where there
// is none), where a menu adds "entries":[..] and a wizard menu
// "presets":[{"name":..,"settings":[{"parameter":..,"value":..}]}].
// Exit status 0 without messages and notes, 1 with messages, with a note
// that means the skin will not look as written, or when the skin cannot be
// loaded. Every command exits with 2 for a command line that can never
// work (plugin/exit_status.h).
//
// The text form (check's, and render's on standard error) follows a message
// shown while an object was read with "  at object N, line L, of PATH:
// <element as written>", and ends with "note: ..." lines, each once, for
// what the loads report (skin/load_report.h) and what the tool finds
// itself: a knob strip that does not fit its rectangle, a file or plug-in
// folder given instead of a skin folder.
//
// The parts: session.h (the plug-in on one folder), diagnostics.h (what the
// loads show and report), output.h (the formats); this file holds the
// commands.
//
// render sets the parameters given by index, name or a word for one
// (plugin/name_lookup.h, without regard to case), opens about box N (0 for
// the first about element) when asked, clicks at each --click point in
// order (a menu a click opens takes the next --choose path, or is closed
// again without a choice when none is left), moves the mouse to X,Y so that
// the hint line shows the control under it, and writes the editor as the
// user sees it to a PNG file, with the menu a click at the --open point
// opens drawn open (gui/popup_menu_picture.h; the picture grows where the
// menu reaches beyond the editor); the messages go to standard error (those the
// clicks show, such as a skin chosen, too). A skin chosen by a click is
// stored in a settings file of the render's own, removed after it: a render
// changes nothing the plug-in reads. Exit status 0 when written, 1 when the
// skin, a parameter or an about box is not there, a --choose is left that no
// menu took, no menu opens at the --open point, or the file cannot be
// written.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/skin/output.h"

namespace skintool {

// Runs the tool with its arguments (without the program name), printing to
// out and err. Returns the exit status.
int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace skintool
