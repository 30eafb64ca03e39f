/*
 * Collects the messages and notes of skin loads and ties them to the object being read.
 * objectBegins fills current_ and objectEnds clears it; messages and notes arriving in between
 * copy their place from it. During a replay, messages go to a second list, which endReplay matches
 * against the end of the first to hand over the places.
 */
#include "tools/skin/diagnostics.h"

#include "platform/message_box.h"
#include "skin/xml_reader.h"

namespace skintool {

// Values are copied without escaping, so this is text for reading, not XML to parse again. An
// attribute without a value shows as empty quotes.
std::string elementText(const XmlNode& node) {
  std::string text = "<";
  text += node.name;
  for (const XmlAttribute* a = node.firstAttribute; a != nullptr; a = a->next) {
    text += ' ';
    text += a->name;
    text += "=\"";
    text += a->value != nullptr ? a->value : "";
    text += '"';
  }
  text += '>';
  return text;
}

const char* noteKindName(SkinNoteKind kind) {
  switch (kind) {
    case SkinNoteKind::SkinFile:
      return "skin-file";
    case SkinNoteKind::UnknownObject:
      return "unknown-object";
    case SkinNoteKind::Bitmap:
      return "bitmap";
    case SkinNoteKind::Constants:
      return "constants";
    case SkinNoteKind::ShiftedId:
      return "shifted-id";
    case SkinNoteKind::Wizard:
      return "wizard";
    case SkinNoteKind::Folder:
      return "folder";
    case SkinNoteKind::Strip:
      return "strip";
  }
  return "note";
}

// The sink calls a static function, so this travels along as the user pointer; the object must
// stay at its address while the sink is set.
Diagnostics::Diagnostics() : sink_(collect, this) {}

Diagnostics::~Diagnostics() = default;

void Diagnostics::collect(void* user, const char* title, const char* text) {
  auto* self = static_cast<Diagnostics*>(user);
  Message m{title, text, self->current_};
  if (self->replaying_) {
    self->replayed_.push_back(std::move(m));
  } else {
    self->messages.push_back(std::move(m));
  }
}

// Starts from an empty Place, so nothing of an earlier object remains when the element or path is
// null.
void Diagnostics::objectBegins(const SkinSite& site, const char* xmlPath) {
  current_ = Place{};
  current_.object = site.object;
  current_.line = site.line;
  if (site.element != nullptr) {
    current_.name = site.element->name;
    current_.element = elementText(*site.element);
  }
  current_.file = xmlPath != nullptr ? xmlPath : "";
}

void Diagnostics::objectEnds(const SkinSite&, int) { current_ = Place{}; }

void Diagnostics::note(const SkinNote& note) {
  Place place;
  // A note with object 0 gets no object even while one is being read. The line is the note's own
  // in both cases.
  if (note.site.object > 0) place = current_;
  place.line = note.site.line;
  std::string text = note.text;
  if (note.kind == SkinNoteKind::ShiftedId && parameterName) {
    text += ": it controls " + parameterName(note.idGot) + " instead of " + parameterName(note.idWritten);
  }
  addNote(note.kind, note.changesLook, text, place);
}

void Diagnostics::fileUsed(const char* path) {
  if (path == nullptr) return;
  for (const std::string& f : filesUsed) {
    if (f == path) return;
  }
  filesUsed.emplace_back(path);
}

// Kind and changesLook are not compared: of two notes with equal text, object and line, the first
// one's values stay.
void Diagnostics::addNote(SkinNoteKind kind, bool changesLook, const std::string& text, const Place& place) {
  for (const Note& n : notes) {
    if (n.text == text && n.place.object == place.object && n.place.line == place.line) return;
  }
  notes.push_back(Note{kind, changesLook, place, text});
}

// Only messages are diverted; notes and used files are still added as usual.
void Diagnostics::beginReplay() {
  replaying_ = true;
  replayed_.clear();
}

void Diagnostics::endReplay() {
  replaying_ = false;
  if (replayed_.size() > messages.size()) return;
  // With five messages collected and two replayed, first is 3, so messages 3 and 4 are compared.
  const std::size_t first = messages.size() - replayed_.size();
  for (std::size_t i = 0; i < replayed_.size(); ++i) {
    Message& m = messages[first + i];
    // Everything is compared before a place is changed, so a single difference leaves all places
    // as they were. The next beginReplay empties the list left behind.
    if (m.title != replayed_[i].title || m.text != replayed_[i].text) return;
  }
  for (std::size_t i = 0; i < replayed_.size(); ++i) messages[first + i].place = replayed_[i].place;
  replayed_.clear();
}

bool Diagnostics::changesLook() const {
  for (const Note& n : notes) {
    if (n.changesLook) return true;
  }
  return false;
}

}  // namespace skintool
