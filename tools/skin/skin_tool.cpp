#include "tools/skin/skin_tool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ampeditor/amp_views.h"
#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "gui/toolkit.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/module_path.h"
#include "plugin/amp_effect.h"
#include "skin/displays.h"
#include "skin/bmp_decoder.h"
#include "skin/meters.h"
#include "skin/skin_editor.h"
#include "skin/skin_expression.h"
#include "skin/skin_loader.h"
#include "skin/skin_names.h"
#include "skin/tags.h"
#include "skin/xml_reader.h"
#include "skin/wizards.h"
#include "tools/skin/png_file.h"

namespace skintool {

namespace {

struct Message {
  std::string title;
  std::string text;
  std::string where;  // the object the load was reading when it was shown; empty outside objects
};

bool endsWithBmp(const char* text) {
  const size_t n = std::strlen(text);
  if (n < 4) return false;
  std::string tail(text + n - 4);
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return tail == ".bmp";
}

// The element as written, attributes in order: <knob x="1" id="GAIN +">.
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

// What the tool learns while a skin loads: the messages, the object each was
// shown for, and notes on what the load passes over in silence (a bitmap
// that is missing or cannot be decoded).
struct LoadTrace {
  std::vector<Message>* messages = nullptr;
  std::string skinFolder;  // ends with the separator
  std::string object;
  const XmlNode* node = nullptr;  // the element being read, while it is
  int number = 0;                 // and its number
  std::vector<std::string> notes;
  std::vector<std::string> bitmapsChecked;

  // The names in the expression of a statement (behind its "=") that are no
  // constant yet: "KNOB, PAD".
  static std::string undefinedNames(const SkinExpression& constants, const std::string& statement) {
    const size_t eq = statement.find('=');
    const std::string expression = eq == std::string::npos ? statement : statement.substr(eq + 1);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    std::string names;
    std::vector<std::string> seen;
    for (size_t i = 0; i < expression.size();) {
      if (!letter(expression[i])) {
        ++i;
        continue;
      }
      const size_t begin = i;
      while (i < expression.size() && (letter(expression[i]) || (expression[i] >= '0' && expression[i] <= '9'))) ++i;
      const std::string name = expression.substr(begin, i - begin);
      double ignored = 0;
      if (!constants.lookupConstant(name.c_str(), ignored) && std::find(seen.begin(), seen.end(), name) == seen.end()) {
        seen.push_back(name);
        names += names.empty() ? "" : ", ";
        names += name;
      }
    }
    return names;
  }

  // The statements of a CONSTANTS element that fail or are cut short,
  // evaluated as the load does (statements end at commas and line ends; one
  // without "=" takes the value after the last), so that "Expression parser
  // error" gets a place and a dropped rest is seen.
  void explainConstants(int number, const XmlNode& node) {
    if (node.text == nullptr) return;
    const std::string text = node.text;
    const auto separator = [](char c) { return c == ',' || c == '\r' || c == '\n'; };
    SkinExpression constants;
    double last = 0;
    for (size_t p = 0;;) {
      while (p < text.size() && (separator(text[p]) || text[p] == ' ' || text[p] == '\t')) ++p;
      if (p >= text.size()) break;
      const size_t begin = p;
      while (p < text.size() && !separator(text[p])) ++p;
      const std::string statement = text.substr(begin, p - begin);
      std::string source = statement;
      if (statement.find('=') == std::string::npos) {
        const double next = std::clamp(std::trunc(last + 1), -2147483648.0, 2147483647.0);
        source += " = " + std::to_string(static_cast<int32_t>(next));
      }
      int position = 0;
      double value = 0;
      std::string why;
      if (statement.size() > static_cast<size_t>(kMaxConstantsStatement)) {
        why = "is longer than " + std::to_string(kMaxConstantsStatement) + " characters";
      } else if (!constants.evaluateStatement(source.c_str(), position, value)) {
        why = "cannot be evaluated";
        const std::string undefined = undefinedNames(constants, statement);
        if (!undefined.empty()) why += ": " + undefined + " not defined before it";
      } else {
        last = value;
        // The evaluator stops at the first character that is no operator;
        // what follows is dropped without a word.
        const size_t rest = source.find_first_not_of(" \t", static_cast<size_t>(position));
        if (rest == std::string::npos || rest >= statement.size()) continue;
        why = "ends at \"" + statement.substr(rest) + "\", which is ignored";
      }
      std::string line = "object ";
      line += std::to_string(number);
      line += " <";
      line += node.name;
      line += ">: the statement \"";
      line += statement;
      line += "\" ";
      line += why;
      note(line);
    }
  }

  void note(const std::string& text) {
    for (const std::string& n : notes) {
      if (n == text) return;
    }
    notes.push_back(text);
  }

  void checkBitmap(int number, const XmlNode& node, const char* name) {
    for (const std::string& seen : bitmapsChecked) {
      if (seen == name) return;
    }
    bitmapsChecked.emplace_back(name);
    std::string prefix = "object ";
    prefix += std::to_string(number);
    prefix += " <";
    prefix += node.name;
    prefix += ">: bitmap '";
    prefix += name;
    prefix += "' ";
    if (!platform::isContainedRelativePath(name)) {
      note(prefix + "lies outside the skin folder and is not read");
      return;
    }
    const std::string path = skinFolder + platform::nativeRelativePath(name);
    std::vector<char> data;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    const platform::ReadStatus read =
        platform::readFile(path, data, kMaxBitmapFileBytes, platform::ReadMode::Binary, platform::realFolderPath(skinFolder));
    if (read == platform::ReadStatus::Missing) {
      note(prefix + "is missing: there is no file " + path);
    } else if (read != platform::ReadStatus::Ok) {
      note(prefix + platform::readStatusText(read) + ": " + path);
    } else if (!decodeBmp(reinterpret_cast<const uint8_t*>(data.data()), data.size(), width, height, pixels)) {
      note(prefix + "is not a bitmap the skin can decode: " + path);
    }
  }
};

// Where a wizard's source was looked for: under the plug-in folder, not the
// skin folder, which surprises authors of a copied skin.
std::string malformedNote(const std::string& path);

void explainWizardSource(LoadTrace& trace, bool found) {
  for (const XmlAttribute* a = trace.node->firstAttribute; a != nullptr; a = a->next) {
    std::string name = a->name;
    for (char& c : name) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (name != "source" || a->value == nullptr) continue;
    char path[kMaxWizardPath + 1];
    std::string text = "object " + std::to_string(trace.number) + " <" + trace.node->name + ">: source '" + a->value + "' ";
    if (found) {
      if (!wizardSourcePath(a->value, path)) continue;
      const std::string why = malformedNote(path);
      if (!why.empty()) trace.note(why);
      continue;
    }
    if (!wizardSourcePath(a->value, path)) {
      text += "is no relative name inside the plug-in folder (or the path is too long)";
    } else {
      text += "is looked for from the plug-in folder: there is no file ";
      text += path;
    }
    trace.note(text);
  }
}

void collect(void* user, const char* title, const char* text) {
  auto* trace = static_cast<LoadTrace*>(user);
  trace->messages->push_back({title, text, trace->object});
  if (trace->node != nullptr && std::strcmp(text, "Source file for wizard not found") == 0) {
    explainWizardSource(*trace, false);
  } else if (trace->node != nullptr && std::strcmp(text, "Error reading wizard file") == 0) {
    explainWizardSource(*trace, true);
  }
}

void observeObject(void* user, int number, const XmlNode* node, const char* xmlPath, int result) {
  auto* trace = static_cast<LoadTrace*>(user);
  trace->node = result == kSkinObjectPending ? node : nullptr;
  trace->number = number;
  if (node == nullptr) {
    trace->object.clear();
    return;
  }
  std::string type = node->name;
  for (char& c : type) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (result != kSkinObjectPending && type == "CONSTANTS") {
    trace->explainConstants(number, *node);
  }
  if (result == -1) {
    std::string text = "object ";
    text += std::to_string(number);
    text += " <";
    text += node->name;
    text += "> is no object type of the skin and was skipped";
    trace->note(text);
  }
  if (result != kSkinObjectPending) return;
  trace->object = "object " + std::to_string(number) + " of " + xmlPath + ": " + elementText(*node);
  for (const XmlAttribute* a = node->firstAttribute; a != nullptr; a = a->next) {
    if (a->value != nullptr && endsWithBmp(a->value)) trace->checkBitmap(number, *node, a->value);
  }
}

// The line of text[position], counted from 1.
int lineAt(const std::vector<char>& text, size_t position) {
  int line = 1;
  for (size_t i = 0; i < position && i < text.size(); ++i) line += text[i] == '\n' ? 1 : 0;
  return line;
}

// The element a skin file starts with, when it is not GUI.
std::string rootNote(const std::string& path) {
  std::vector<char> text;
  if (!platform::readWholeFile(path, text, kMaxXmlFileBytes, platform::ReadMode::Text)) return path;
  text.push_back('\0');
  XmlNode* root = parseXmlText(text.data());
  std::string note = path;
  note += ": the first element is <";
  note += root != nullptr ? root->name : "?";
  note += ">; a skin file holds one <GUI> element with the objects inside";
  freeXmlTree(root);
  return note;
}

// Why a skin file that exists does not parse: the first child of its root
// element that is not well formed, or the root itself.
std::string malformedNote(const std::string& path) {
  std::vector<char> text;
  if (!platform::readWholeFile(path, text, kMaxXmlFileBytes, platform::ReadMode::Text)) {
    return path + " cannot be read or is larger than " + std::to_string(kMaxXmlFileBytes) + " bytes";
  }
  text.push_back('\0');
  const char* t = text.data();
  const size_t size = text.size() - 1;
  size_t p = 0;
  while (p < size && t[p] != '<') ++p;
  if (p == size) return path + " holds no element";
  const size_t root = p;
  // The element must be the first thing in the file, after blanks only.
  for (size_t i = 0; i < root; ++i) {
    if (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r') continue;
    if (std::strncmp(t + i, "\xEF\xBB\xBF", 3) == 0) {
      return path + " starts with a UTF-8 byte order mark, which the skin reader does not accept: save it without one";
    }
    return path + ": line " + std::to_string(lineAt(text, i)) + ": text before the first element";
  }
  // The end of the root's opening tag, quoted values skipped.
  bool quoted = false;
  while (p < size && (quoted || t[p] != '>')) quoted = t[p++] == '"' ? !quoted : quoted;
  const std::string start = path + ": line ";
  if (p == size) return start + std::to_string(lineAt(text, root)) + ": the first element's opening tag is not closed";
  if (t[p - 1] == '/') return "";  // an empty root parses
  ++p;
  while (p < size) {
    while (p < size && t[p] != '<') ++p;
    if (p == size) break;
    if (t[p + 1] == '/') {
      return start + std::to_string(lineAt(text, p)) +
             ": this closing tag does not close the first element, or something after it is not well formed";
    }
    XmlNode* node = nullptr;
    const long next = parseElement(t, static_cast<long>(p), &node);
    if (next < 0) {
      size_t end = p;
      while (end < size && t[end] != '\n' && end - p < 60) ++end;
      return start + std::to_string(lineAt(text, p)) + ": this element is not well formed or not closed: " +
             std::string(t + p, end - p);
    }
    freeXmlTree(node);
    p = static_cast<size_t>(next);
  }
  return start + std::to_string(lineAt(text, root)) + ": the first element is never closed";
}

VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

const char* kUsage =
    "usage: tonmark-skin check SKIN_FOLDER [--json]\n"
    "       tonmark-skin render SKIN_FOLDER -o editor.png [--set NAME=VALUE]... [--mouse X,Y] [--about N]\n";

const char* kHelp =
    "\n"
    "check prints every message the skin's load shows and one row per view (class, tag,\n"
    "rectangle, value); --json prints the same as one JSON object. Exit status 0 without\n"
    "messages, 1 with messages, 2 when the skin cannot be loaded or the command line is wrong.\n"
    "render draws the editor to a PNG: --set sets a parameter (name in any case, or index)\n"
    "to VALUE from 0 to 1, --mouse puts the mouse at X,Y for the hint line, --about N shows\n"
    "about box N open. The plug-in folder is SKIN_FOLDER's parent.\n";

bool isSeparator(char c) { return c == '/' || c == platform::pathSeparator(); }

// The plug-in and its editor on one skin folder, headless, with every
// message collected. Everything is undone at destruction.
class Session {
 public:
  explicit Session(const std::string& folder) {
    skinFolder_ = folder;
    while (skinFolder_.size() > 1 && isSeparator(skinFolder_.back())) skinFolder_.pop_back();
    const size_t cut = skinFolder_.find_last_of(std::string("/") + platform::pathSeparator());
    pluginFolder_ = cut == std::string::npos ? std::string(".") : skinFolder_.substr(0, cut);
    if (pluginFolder_.empty()) pluginFolder_ = skinFolder_.substr(0, 1);
    pluginFolder_ += platform::pathSeparator();
    skinFolder_ += platform::pathSeparator();

    trace.messages = &messages;
    trace.skinFolder = skinFolder_;
    platform::setMessageSink(collect, &trace);
    setSkinObjectObserver(observeObject, &trace);
    platform::setModuleFolderOverride(pluginFolder_);
    SkinEditor::setSkinFolderOverride(skinFolder_.c_str());
    effect = new AmpEffect(hostCallback);
    editor = dynamic_cast<SkinEditor*>(effect->getEditor());
    opened = editor != nullptr && platform::folderExists(skinFolder_) && editor->open(nullptr);
    for (const Message& m : messages) {
      if (m.title == "XML error") trace.note(rootNote(skinFolder_ + "skin.xml"));
      if (m.title != "Missing file") continue;
      std::vector<char> ignored;
      const platform::ReadStatus read = platform::readFile(m.text, ignored, kMaxXmlFileBytes, platform::ReadMode::Text,
                                                           platform::realFolderPath(skinFolder_));
      if (read != platform::ReadStatus::Ok && read != platform::ReadStatus::Missing) {
        trace.note(m.text + " " + platform::readStatusText(read));
      } else if (!platform::fileExists(m.text)) {
        trace.note("there is no file " + m.text);
        noteSkinFolders(folder);
      } else {
        const std::string why = malformedNote(m.text);
        if (!why.empty()) trace.note(why);
      }
    }
    if (opened) noteFrameStrips();
  }
  ~Session() {
    delete effect;
    setSkinObjectObserver(nullptr, nullptr);
    SkinEditor::setSkinFolderOverride("");
    platform::setModuleFolderOverride("");
    platform::setMessageSink(nullptr, nullptr);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  CFrame* frame() const { return editor != nullptr ? editor->getFrame() : nullptr; }

  // The folder given is no skin folder: a file, or a plug-in folder that
  // holds skin folders.
  void noteSkinFolders(const std::string& given) {
    if (platform::fileExists(given)) {
      trace.note(given + " is a file: give the skin folder that holds skin.xml");
      return;
    }
    std::string skins;
    for (const std::string& entry : platform::listFolder(skinFolder_)) {
      if (!platform::fileExists(skinFolder_ + entry + platform::pathSeparator() + "skin.xml")) continue;
      skins += skins.empty() ? "" : ", ";
      skins += entry;
    }
    if (!skins.empty()) trace.note(given + " holds the skin folders " + skins + ": give one of them");
  }

  // A knob's strip of frames that does not fit its rectangle: it draws cut
  // off or out of step, and the load says nothing.
  void noteFrameStrips() {
    CFrame* f = frame();
    for (int32_t i = 0; f != nullptr && i < f->getNbViews(); ++i) {
      const auto* knob = dynamic_cast<const CAnimKnob*>(f->getView(i));
      const CBitmap* strip = knob != nullptr ? knob->getHandle() : nullptr;
      if (strip == nullptr || strip->getHeight() <= 0) continue;
      const CRect& r = knob->getViewSize();
      if (r.height() <= 0 || (strip->getWidth() == r.width() && strip->getHeight() % r.height() == 0)) continue;
      char text[320];
      std::snprintf(text, sizeof(text),
                    "the CAnimKnob with tag %d (rect %d %d %d %d) has a %d x %d strip: frames %d wide and %d high "
                    "need a width of %d and a height that is a multiple of %d (it shows %d frames)",
                    knob->getTag(), r.left, r.top, r.right, r.bottom, strip->getWidth(), strip->getHeight(),
                    r.width(), r.height(), r.width(), r.height(), knob->getSubPixmaps());
      trace.note(text);
    }
  }

  std::vector<Message> messages;
  LoadTrace trace;
  AmpEffect* effect = nullptr;
  SkinEditor* editor = nullptr;
  bool opened = false;

 private:
  std::string skinFolder_;
  std::string pluginFolder_;
};

// The messages from the first on, each with the object it was shown for,
// then (when printing from the start) the notes.
void printMessages(const Session& session, size_t first, std::FILE* out) {
  for (size_t i = first; i < session.messages.size(); ++i) {
    const Message& m = session.messages[i];
    std::fprintf(out, "message [%s] %s\n", m.title.c_str(), m.text.c_str());
    if (!m.where.empty()) std::fprintf(out, "  at %s\n", m.where.c_str());
  }
  if (first > 0) return;
  for (const std::string& n : session.trace.notes) std::fprintf(out, "note: %s\n", n.c_str());
}

std::string number(double value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%.9g", value);
  return text;
}

// The wizard number of a menu of the build, or -1 for another view.
int32_t wizardNumber(const SkinEditor& editor, const CView* view) {
  const auto* menu = dynamic_cast<const COptionMenu*>(view);
  if (menu == nullptr) return -1;
  const int32_t w = menu->getTag() - kWizardFirstTag;
  return w >= 0 && w < editor.wizardCount ? w : -1;
}

std::string parameterName(AudioEffect& effect, int32_t index) {
  if (index < 0 || index >= effect.getNumParams()) {
    std::string ignored = "#";
    ignored += std::to_string(index);
    ignored += " (ignored)";
    return ignored;
  }
  char name[256] = {};
  effect.getParameterName(index, name);
  return name;
}

// The settings of preset p of wizard w, in table order.
std::vector<const WizardEntry*> presetSettings(const SkinEditor& editor, int32_t w, int32_t p) {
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
    if (w < 0) {
      const COptionMenu* sub = menu->getSubMenu(i);
      std::fprintf(out, "  entry %d %s", i, jsonString(text).c_str());
      if (sub != nullptr) {
        std::fprintf(out, " -> menu tag %d:", sub->getTag());
        for (int32_t j = 0; j < sub->getNbEntries(); ++j) std::fprintf(out, " %s", jsonString(sub->getEntryText(j)).c_str());
      }
      std::fputs("\n", out);
      continue;
    }
    std::fprintf(out, "  preset %d %s:", i, jsonString(text).c_str());
    for (const WizardEntry* e : presetSettings(*session.editor, w, i)) {
      std::fprintf(out, " %s=%s", parameterName(*session.effect, e->parameter).c_str(), number(e->value).c_str());
    }
    std::fputs("\n", out);
  }
}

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

int check(const std::string& folder, bool json, std::FILE* out) {
  Session session(folder);
  CFrame* frame = session.frame();
  const CRect size = frame != nullptr ? frame->getViewSize() : CRect{};
  if (json) {
    std::string text = "{\"size\":[" + std::to_string(size.width()) + "," + std::to_string(size.height()) + "]";
    text += ",\"messages\":[";
    for (size_t i = 0; i < session.messages.size(); ++i) {
      if (i > 0) text += ",";
      text += "{\"title\":" + jsonString(session.messages[i].title) +
              ",\"text\":" + jsonString(session.messages[i].text) + "}";
    }
    text += "],\"views\":[";
    for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
      const CView* view = frame->getView(i);
      const auto* control = dynamic_cast<const CControl*>(view);
      const CRect& r = view->getViewSize();
      if (i > 0) text += ",";
      text += "{\"class\":" + jsonString(viewClassName(view));
      text += ",\"tag\":" + (control != nullptr ? std::to_string(control->getTag()) : std::string("null"));
      text += ",\"rect\":[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
              "," + std::to_string(r.bottom) + "]";
      text += ",\"value\":" + (control != nullptr ? number(control->getValue()) : std::string("null"));
      if (const auto* menu = dynamic_cast<const COptionMenu*>(view)) text += menuJson(session, menu);
      text += "}";
    }
    text += "]}\n";
    std::fputs(text.c_str(), out);
  } else {
    std::fprintf(out, "size %d x %d\n", size.width(), size.height());
    printMessages(session, 0, out);
    for (int32_t i = 0; frame != nullptr && i < frame->getNbViews(); ++i) {
      const CView* view = frame->getView(i);
      const auto* control = dynamic_cast<const CControl*>(view);
      const CRect& r = view->getViewSize();
      std::fprintf(out, "%-18s tag %-5s rect %d %d %d %d  value %s\n", viewClassName(view).c_str(),
                   control != nullptr ? std::to_string(control->getTag()).c_str() : "-", r.left, r.top, r.right,
                   r.bottom, control != nullptr ? number(control->getValue()).c_str() : "-");
      if (const auto* menu = dynamic_cast<const COptionMenu*>(view)) printMenu(session, menu, out);
    }
  }
  if (!session.opened) return 2;
  return session.messages.empty() ? 0 : 1;
}

// The parameter a --set names: its index, or its name without regard to
// case. -1 when there is none.
int32_t parameterIndex(AudioEffect& effect, const std::string& name) {
  char* end = nullptr;
  const long index = std::strtol(name.c_str(), &end, 10);
  if (!name.empty() && end != nullptr && *end == 0) {
    return index >= 0 && index < effect.getNumParams() ? static_cast<int32_t>(index) : -1;
  }
  for (int32_t i = 0; i < effect.getNumParams(); ++i) {
    char text[256] = {};
    effect.getParameterName(i, text);
    if (sameSkinName(text, name.c_str())) return i;
  }
  return -1;
}

struct RenderOptions {
  std::string output;
  std::vector<std::pair<std::string, std::string>> settings;
  bool hasMouse = false;
  CPoint mouse;
  int32_t about = -1;  // the about box to show open, by its number
};

int render(const std::string& folder, const RenderOptions& options, std::FILE* err) {
  Session session(folder);
  printMessages(session, 0, err);
  CFrame* frame = session.frame();
  if (!session.opened || frame == nullptr) {
    std::fprintf(err, "tonmark-skin: the skin in %s cannot be loaded\n", folder.c_str());
    return 2;
  }
  for (const auto& [name, text] : options.settings) {
    const int32_t index = parameterIndex(*session.effect, name);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (index < 0) {
      std::string names;
      for (int32_t i = 0; i < session.effect->getNumParams(); ++i) {
        names += i > 0 ? ", " : "";
        names += parameterName(*session.effect, i);
      }
      std::fprintf(err, "tonmark-skin: cannot set %s=%s: no parameter '%s'; the parameters are %s (or 0..%d)\n",
                   name.c_str(), text.c_str(), name.c_str(), names.c_str(), session.effect->getNumParams() - 1);
      return 2;
    }
    if (text.empty() || end == nullptr || *end != 0 || !(value >= 0.0 && value <= 1.0)) {
      std::fprintf(err, "tonmark-skin: cannot set %s=%s: the value must be a number from 0 to 1\n", name.c_str(),
                   text.c_str());
      return 2;
    }
    session.effect->setParameter(index, static_cast<float>(value));
  }
  if (options.about >= 0) {
    if (options.about >= session.editor->aboutCount) {
      std::fprintf(err, "tonmark-skin: the skin has no about box %d (it has %d)\n", options.about,
                   session.editor->aboutCount);
      return 2;
    }
    CView* box = session.editor->aboutViews[options.about];
    if (auto* about = dynamic_cast<AboutSplash*>(box)) {
      about->openPopup();
    } else if (auto* splash = dynamic_cast<CSplashScreen*>(box)) {
      splash->open();
    }
  }
  if (options.hasMouse) {
    if (auto* backend = dynamic_cast<HeadlessBackend*>(frame->getBackend())) backend->mouseMove(options.mouse);
  }
  // The first idle sets the hint line, the second draws it.
  session.editor->idle();
  session.editor->idle();
  const size_t before = session.messages.size();
  const PixelBuffer& picture = frame->render();
  printMessages(session, before, err);
  if (!writePngFile(options.output, picture)) {
    std::fprintf(err, "tonmark-skin: cannot write %s\n", options.output.c_str());
    return 2;
  }
  return 0;
}

bool parsePoint(const std::string& text, CPoint& point) {
  int x = 0;
  int y = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) != 2) return false;
  point = {x, y};
  return true;
}

bool parseCount(const std::string& text, int32_t& count) {
  int n = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d%c", &n, &tail) != 1 || n < 0) return false;
  count = n;
  return true;
}

}  // namespace

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is none (a
// stray continuation byte, an overlong form, a surrogate, a cut-off end).
size_t utf8Length(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size() || byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < n; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return n;
}

}  // namespace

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

int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, out);
      std::fputs(kHelp, out);
      return 0;
    }
  }
  // What is wrong, then the usage.
  auto usage = [err](const std::string& what) {
    if (!what.empty()) std::fprintf(err, "tonmark-skin: %s\n", what.c_str());
    std::fputs(kUsage, err);
    return 2;
  };
  if (args.empty()) return usage("");
  const std::string& command = args[0];
  if (command != "check" && command != "render") return usage("unknown command '" + command + "'");
  if (args.size() < 2) return usage(command + " needs a SKIN_FOLDER");
  const std::string& folder = args[1];
  if (command == "check") {
    bool json = false;
    for (size_t i = 2; i < args.size(); ++i) {
      if (args[i] != "--json") return usage("check takes only --json, not '" + args[i] + "'");
      json = true;
    }
    return check(folder, json, out);
  }
  RenderOptions options;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if ((arg == "-o" || arg == "--set" || arg == "--about" || arg == "--mouse") && !hasValue) {
      return usage(arg + " needs a value");
    }
    if (arg == "-o") {
      options.output = args[++i];
    } else if (arg == "--set") {
      const std::string& setting = args[++i];
      const size_t eq = setting.find('=');
      if (eq == std::string::npos) return usage("--set takes NAME=VALUE, not '" + setting + "'");
      options.settings.emplace_back(setting.substr(0, eq), setting.substr(eq + 1));
    } else if (arg == "--about") {
      if (!parseCount(args[i + 1], options.about)) return usage("--about takes a number from 0, not '" + args[i + 1] + "'");
      ++i;
    } else if (arg == "--mouse") {
      if (!parsePoint(args[i + 1], options.mouse)) return usage("--mouse takes X,Y, not '" + args[i + 1] + "'");
      options.hasMouse = true;
      ++i;
    } else {
      return usage("render does not take '" + arg + "'");
    }
  }
  if (options.output.empty()) return usage("render needs -o FILE.png");
  return render(folder, options, err);
}

}  // namespace skintool
