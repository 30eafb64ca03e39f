#pragma once
// The tool's output formats: the text form (check's standard output,
// render's standard error) and check's JSON form.

#include <cstdio>
#include <string>
#include <vector>

class CView;

namespace skintool {

class Diagnostics;
class Session;
struct Note;

// The text as a JSON string, quotes included.
std::string jsonString(const std::string& text);

// The class name of a view as skin authors know it.
std::string viewClassName(const CView* view);

// A note as one line of text, its place first: "object 3 <onoff> (line 4):
// bitmap 'gone.bmp' is missing: ...".
std::string noteText(const Note& note);

// Every message, each followed by the object it was shown for, then every
// note, in the text form: one line each (without its line end), and printed.
std::vector<std::string> diagnosticLines(const Diagnostics& diagnostics);
void printDiagnostics(const Diagnostics& diagnostics, std::FILE* out);

// check's text form: the size, the diagnostics, one row per view (and rows
// for menu entries and wizard presets).
void printCheck(const Session& session, std::FILE* out);

// check's JSON form: {"size":[w,h],"messages":[..],"notes":[..],"views":[..]}.
std::string checkJson(const Session& session);

}  // namespace skintool
