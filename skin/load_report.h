#pragma once
// What a skin load sees, for whoever asks (the author's tool, tests): each
// object as it is read, and notes on what the load passes over in silence
// (an element of no known type, a bitmap that is missing or cannot be
// decoded, a CONSTANTS statement that fails, ...). The plug-in passes no
// reporter; then nothing is gathered and nothing costs.

#include <string>

struct XmlNode;

// Where in the skin file something was seen.
struct SkinSite {
  int object = 0;                    // number among the children of GUI, from 1; 0 outside objects
  const XmlNode* element = nullptr;  // the object's element; valid during the call only
  int line = 0;                      // from 1; 0 when not known
};

enum class SkinNoteKind {
  SkinFile,       // skin.xml cannot be read or parsed, or its first element is not GUI
  UnknownObject,  // an element of no known type, skipped
  Bitmap,         // a bitmap that is missing, no regular file, outside the folder, undecodable, over budget
  Constants,      // a CONSTANTS statement that fails or whose rest is dropped
  ShiftedId,      // a control whose id moved because a numbered constant before it failed
  Wizard,         // where a wizard source was looked for, why a wizard file does not parse
  Folder,         // the folder given is no skin folder (the tool's own)
  Strip,          // a knob strip that does not fit its knob (the tool's own)
};

struct SkinNote {
  SkinNoteKind kind = SkinNoteKind::SkinFile;
  // The skin will not look or work as written (an invisible knob, a control
  // on another parameter, an object skipped).
  bool changesLook = true;
  SkinSite site;
  std::string text;  // a sentence without the place
  // ShiftedId: the id the control got and the one the numbering as written
  // gives it.
  int idGot = 0;
  int idWritten = 0;
};

class SkinLoadReporter {
 public:
  virtual ~SkinLoadReporter() = default;
  // An object is handed to the factory (sizePass: only the backgrounds are).
  virtual void objectBegins(const SkinSite& site, const char* xmlPath) {
    (void)site;
    (void)xmlPath;
  }
  // The factory's answer: 1 made, 0 failed after its message, -1 unknown type.
  virtual void objectEnds(const SkinSite& site, int result) {
    (void)site;
    (void)result;
  }
  virtual void note(const SkinNote& note) = 0;
  // A file the load reads or looks for besides skin.xml (a bitmap, a wizard
  // source), as a path with its folder, whether it is there or not: what
  // an author's tool watches. Only names the load would read are told.
  virtual void fileUsed(const char* path) { (void)path; }
  // The load is over (whether or not it read the file).
  virtual void loadEnds() {}
};
