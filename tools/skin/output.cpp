/*
 * Turns a session into a report, as lines of text or as JSON. printCheck and checkJson go through
 * the same diagnostics and frame views and share the helpers for class names, numbers and wizard
 * presets, so a change to one report usually belongs in the other too. The JSON is joined by hand:
 * some helpers return fragments that begin with a comma and fit only inside an object already
 * open. Without a frame both reports still give a size and the diagnostics, but no views.
 */
#include "tools/skin/output.h"

#include <cstdint>
#include <vector>

#include "ampeditor/amp_views.h"
#include "gui/cframe.h"
#include "gui/toolkit.h"
#include "skin/displays.h"
#include "skin/meters.h"
#include "skin/skin_editor.h"
#include "skin/wizards.h"
#include "tools/skin/diagnostics.h"
#include "tools/skin/session.h"

namespace skintool {

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is none (a
// stray continuation byte, an overlong form, a surrogate, a cut-off end).
size_t utf8Length(const std::string& text, size_t i) {
  // Plain char may be signed, and a byte such as 0xC3 would then be negative and fail the range
  // tests.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    // After 0xE0 a second byte below 0xA0 would be overlong; after 0xED one above 0x9F would
    // encode a surrogate.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    // After 0xF0 a second byte below 0x90 would be overlong; after 0xF4 one above 0x8F would pass
    // U+10FFFF, the last code point.
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // n is at least 2 here, and the length is tested first, so the second byte is read only when the
  // whole sequence lies inside the text.
  if (i + n > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

// Nine significant digits are enough to get a 32-bit float back exactly, and %g drops trailing
// zeros, so 0.5 prints as 0.5.
std::string number(double value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.9g", value);
  return text;
}

// The wizard number of a menu of the build, or -1 for another view.
int32_t wizardNumber(const SkinEditor& editor, const CView* view) {
  // A null view ends here too, since dynamic_cast of a null pointer gives null.
  const auto* menu = dynamic_cast<const COptionMenu*>(view);
  if (menu == nullptr) return -1;
  // Wizard menus carry consecutive tags: with wizardCount 3, the tags kWizardFirstTag to
  // kWizardFirstTag + 2 give 0 to 2, and other tags give -1.
  const int32_t w = menu->getTag() - kWizardFirstTag;
  return w >= 0 && w < editor.wizardCount ? w : -1;
}

// The settings of preset p of wizard w, in table order.
std::vector<const WizardEntry*> presetSettings(const SkinEditor& editor, int32_t w, int32_t p) {
  // The pointers lead into editor.wizardEntries, so they hold only while that list is unchanged.
  std::vector<const WizardEntry*> out;
  for (const WizardEntry& e : editor.wizardEntries) {
    if (e.wizard == w && e.preset == p) out.push_back(&e);
  }
  return out;
}

// The rows under a menu: its entries, or for a wizard menu its presets with
// the parameters each sets.
void printMenu(const Session& session, const COptionMenu* menu, std::FILE* out) {
  const int32_t w = wizardNumber(*session.editor, menu);
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    const char* text = menu->getEntryText(i);
    // Ordinary menus list their entries and finish with continue; the rest of the loop is for
    // wizard menus, where the entry index is also the preset number.
    if (w < 0) {
      const COptionMenu* sub = menu->getSubMenu(i);
      std::fprintf(out, "  entry %d %s", i, jsonString(text).c_str());
      if (sub != nullptr) {
        // Submenus are shown one level deep, on the row of the entry that opens them.
        std::fprintf(out, " -> menu tag %d:", sub->getTag());
        for (int32_t j = 0; j < sub->getNbEntries(); ++j) std::fprintf(out, " %s", jsonString(sub->getEntryText(j)).c_str());
      }
      std::fputs("\n", out);
      continue;
    }
    std::fprintf(out, "  preset %d %s:", i, jsonString(text).c_str());
    for (const WizardEntry* e : presetSettings(*session.editor, w, i)) {
      std::fprintf(out, " %s=%s", session.parameterName(e->parameter).c_str(), number(e->value).c_str());
    }
    std::fputs("\n", out);
  }
}

// Returns fields with a leading comma, to be added to the view's object. "entries" is there for
// every menu, "presets" only for a wizard menu.
std::string menuJson(const Session& session, const COptionMenu* menu) {
  const int32_t w = wizardNumber(*session.editor, menu);
  std::string text = ",\"entries\":[";
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    if (i > 0) text += ",";
    text += jsonString(menu->getEntryText(i));
  }
  text += "]";
  if (w < 0) return text;
  text += ",\"presets\":[";
  for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
    if (i > 0) text += ",";
    text += "{\"name\":";
    text += jsonString(menu->getEntryText(i));
    text += ",\"settings\":[";
    bool first = true;
    for (const WizardEntry* e : presetSettings(*session.editor, w, i)) {
      if (!first) text += ",";
      first = false;
      // The JSON gives the parameter's index, while printMenu shows its name.
      text += "{\"parameter\":";
      text += std::to_string(e->parameter);
      text += ",\"value\":";
      text += number(e->value);
      text += "}";
    }
    text += "]}";
  }
  return text + "]";
}


// Also a fragment with a leading comma. Object and line count from 1, so 0 means unknown and
// becomes null, as does an empty element.
std::string placeJson(const Place& place) {
  std::string text = ",\"object\":" + (place.object > 0 ? std::to_string(place.object) : std::string("null"));
  text += ",\"line\":" + (place.line > 0 ? std::to_string(place.line) : std::string("null"));
  text += ",\"element\":" + (place.element.empty() ? std::string("null") : jsonString(place.element));
  return text;
}

}  // namespace

// The result includes the surrounding quotes. The text report uses it as well, which keeps line
// breaks in menu texts from splitting a row.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    char escaped[8];
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
          out += escaped;
        } else if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (const size_t n = utf8Length(text, i); n > 0) {
          out.append(text, i, n);
          // The loop itself adds the last step.
          i += n - 1;
        } else {
          // Not UTF-8: skin files written in an 8-bit code page; the byte
          // reads as the Latin-1 character, so the JSON stays valid.
          std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
          out += escaped;
        }
    }
  }
  return out + "\"";
}

// The first match wins, so a new class must stand above the classes it derives from, or it is
// reported under a base's name. A class not listed here appears as the nearest listed base.
std::string viewClassName(const CView* view) {
  if (view == nullptr) return "none";
  // Most derived first.
  if (dynamic_cast<const SpeakerView*>(view)) return "SpeakerView";
  if (dynamic_cast<const CompDispView*>(view)) return "CompDispView";
  if (dynamic_cast<const AutoValueDisplay*>(view)) return "AutoValueDisplay";
  if (dynamic_cast<const TextDisplay*>(view)) return "TextDisplay";
  if (dynamic_cast<const COptionMenu*>(view)) return "COptionMenu";
  if (dynamic_cast<const CParamDisplay*>(view)) return "CParamDisplay";
  if (dynamic_cast<const AboutSplash*>(view)) return "AboutSplash";
  if (dynamic_cast<const CSplashScreen*>(view)) return "CSplashScreen";
  if (dynamic_cast<const CVuMeter*>(view)) return "CVuMeter";
  if (dynamic_cast<const CAnimKnob*>(view)) return "CAnimKnob";
  if (dynamic_cast<const CKnob*>(view)) return "CKnob";
  if (dynamic_cast<const CSlider*>(view)) return "CSlider";
  if (dynamic_cast<const COnOffButton*>(view)) return "COnOffButton";
  if (dynamic_cast<const CVerticalSwitch*>(view)) return "CVerticalSwitch";
  if (dynamic_cast<const CHorizontalSwitch*>(view)) return "CHorizontalSwitch";
  if (dynamic_cast<const CKickButton*>(view)) return "CKickButton";
  if (dynamic_cast<const CControl*>(view)) return "CControl";
  return "CView";
}

// Texts that begin with "is " continue the object's name as a sentence; others follow a colon.
// rfind with position 0 can match only at the start, which makes it a prefix test.
std::string noteText(const Note& note) {
  const Place& p = note.place;
  std::string where;
  if (p.object > 0) {
    where = "object " + std::to_string(p.object) + " <" + p.name + ">";
    if (p.line > 0) where += " (line " + std::to_string(p.line) + ")";
  }
  // Outside objects the text names its file and line itself.
  if (where.empty()) return note.text;
  // "object 2 <knbo> is no object type ...", "object 3 <onoff>: bitmap ..."
  return where + (note.text.rfind("is ", 0) == 0 ? " " : ": ") + note.text;
}

// A message gives one line, or two when it belongs to an object. All messages come before the
// notes, each group in the order collected.
std::vector<std::string> diagnosticLines(const Diagnostics& diagnostics) {
  std::vector<std::string> lines;
  for (const Message& m : diagnostics.messages) {
    lines.push_back("message [" + m.title + "] " + m.text);
    const Place& p = m.place;
    if (p.object == 0) continue;
    std::string at = "  at object " + std::to_string(p.object);
    if (p.line > 0) at += ", line " + std::to_string(p.line) + ",";
    lines.push_back(at + " of " + p.file + ": " + p.element);
  }
  for (const Note& n : diagnostics.notes) lines.push_back("note: " + noteText(n));
  return lines;
}

void printDiagnostics(const Diagnostics& diagnostics, std::FILE* out) {
  // The line goes through %s because text from a skin may contain percent signs.
  for (const std::string& line : diagnosticLines(diagnostics)) std::fprintf(out, "%s\n", line.c_str());
}

void printCheck(const Session& session, std::FILE* out) {
  CFrame* frame = session.frame();
  const CRect size = frame != nullptr ? frame->getViewSize() : CRect{};
  std::fprintf(out, "size %d x %d\n", size.width(), size.height());
  printDiagnostics(session.diagnostics, out);
  // The null test is part of the loop condition, so a missing frame simply lists no views.
  for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
    const CView* view = frame->getView(i);
    const auto* control = dynamic_cast<const CControl*>(view);
    const CRect& r = view->getViewSize();
    // Views that are no controls have neither tag nor value and show a dash. The temporary strings
    // behind c_str() live until the call has finished.
    std::fprintf(out, "%-18s tag %-5s rect %d %d %d %d  value %s\n", viewClassName(view).c_str(),
                 control != nullptr ? std::to_string(control->getTag()).c_str() : "-", r.left, r.top, r.right, r.bottom,
                 control != nullptr ? number(control->getValue()).c_str() : "-");
    if (const auto* menu = dynamic_cast<const COptionMenu*>(view)) printMenu(session, menu, out);
  }
}

// Builds one JSON object on a single line, ended by a newline. The fields keep a fixed order:
// size, messages, notes, views.
std::string checkJson(const Session& session) {
  CFrame* frame = session.frame();
  const CRect size = frame != nullptr ? frame->getViewSize() : CRect{};
  const Diagnostics& d = session.diagnostics;
  std::string text = "{\"size\":[" + std::to_string(size.width()) + "," + std::to_string(size.height()) + "]";
  text += ",\"messages\":[";
  for (size_t i = 0; i < d.messages.size(); ++i) {
    if (i > 0) text += ",";
    // placeJson brings its own leading comma, so none is written before it here or in the notes.
    text += "{\"title\":" + jsonString(d.messages[i].title) + ",\"text\":" + jsonString(d.messages[i].text) +
            placeJson(d.messages[i].place) + "}";
  }
  text += "],\"notes\":[";
  for (size_t i = 0; i < d.notes.size(); ++i) {
    const Note& n = d.notes[i];
    if (i > 0) text += ",";
    text += "{\"kind\":" + jsonString(noteKindName(n.kind)) + ",\"text\":" + jsonString(n.text) + placeJson(n.place) +
            ",\"changesLook\":" + (n.changesLook ? "true" : "false") + "}";
  }
  text += "],\"views\":[";
  for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
    const CView* view = frame->getView(i);
    const auto* control = dynamic_cast<const CControl*>(view);
    const CRect& r = view->getViewSize();
    if (i > 0) text += ",";
    // The view's object stays open until its last field, so that menuJson can add the entries
    // before the closing brace.
    text += "{\"class\":" + jsonString(viewClassName(view));
    text += ",\"tag\":" + (control != nullptr ? std::to_string(control->getTag()) : std::string("null"));
    text += ",\"rect\":[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
            std::to_string(r.bottom) + "]";
    text += ",\"value\":" + (control != nullptr ? number(control->getValue()) : std::string("null"));
    if (const auto* menu = dynamic_cast<const COptionMenu*>(view)) text += menuJson(session, menu);
    text += "}";
  }
  return text + "]}\n";
}

}  // namespace skintool
