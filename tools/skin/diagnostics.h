#pragma once
// What the loads of one tool session show and report: every message with
// the object it was shown for, and every note (skin/load_report.h), each
// with its place (object number, line, element as written). The tool's own
// findings (a folder that is no skin folder, a knob strip that does not fit)
// join them as notes.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "skin/load_report.h"

struct XmlNode;

namespace skintool {

// Where in skin.xml: nothing of it for a place outside objects.
struct Place {
  int object = 0;       // from 1; 0 outside objects
  int line = 0;         // from 1; 0 when not known
  std::string name;     // the element's name as written
  std::string element;  // the element as written, attributes in order
  std::string file;     // the skin file
};

struct Message {
  std::string title;
  std::string text;
  Place place;
};

struct Note {
  SkinNoteKind kind = SkinNoteKind::SkinFile;
  bool changesLook = true;
  Place place;
  std::string text;
};

// The element as written, attributes in order: <knob x="1" id="GAIN +">.
std::string elementText(const XmlNode& node);

// The name of a note's kind in the JSON form: "bitmap", "constants", ...
const char* noteKindName(SkinNoteKind kind);

class Diagnostics : public SkinLoadReporter {
 public:
  // Collects every message shown from now on (the process's message sink)
  // until destroyed; then the sink set before is in place again.
  Diagnostics();
  ~Diagnostics() override;
  Diagnostics(const Diagnostics&) = delete;
  Diagnostics& operator=(const Diagnostics&) = delete;

  // SkinLoadReporter
  void objectBegins(const SkinSite& site, const char* xmlPath) override;
  void objectEnds(const SkinSite& site, int result) override;
  void note(const SkinNote& note) override;
  void fileUsed(const char* path) override;

  // A finding of the tool's own; the same text at the same place is kept once.
  void addNote(SkinNoteKind kind, bool changesLook, const std::string& text, const Place& place = Place());

  // Gives the places of a load that ran before the reporter could be passed
  // in (the size pass the editor runs when it is made): the messages of the
  // load run again now are not kept; the same messages at the end of those
  // collected so far take their places.
  void beginReplay();
  void endReplay();

  // The parameter name of an index, for notes on controls that moved.
  std::function<std::string(int)> parameterName;

  // Whether a note says the skin will not look or work as written.
  bool changesLook() const;

  std::vector<Message> messages;
  std::vector<Note> notes;
  // The files the loads read or looked for besides skin.xml, each once.
  std::vector<std::string> filesUsed;

 private:
  static void collect(void* user, const char* title, const char* text);

  Place current_;  // the object being read, while one is
  bool replaying_ = false;
  std::vector<Message> replayed_;
  // Last, so that no message reaches the fields above once they go.
  platform::ScopedMessageSink sink_;
};

}  // namespace skintool
