/*
 * Reads the command line, checks it and runs one of four commands. The whole line is parsed before
 * a command starts, so a malformed one returns the usage status without a skin being loaded.
 * Checking and drawing each build a session on the folder and judge it by the session's open flag
 * and its diagnostics, while the starter skin and the window are handed to their own functions.
 * Drawing works in a fixed order, whatever the order of the options: load, parameters, about box,
 * clicks, mouse, idle, picture, open menu, file.
 */
#include "tools/skin/skin_tool.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "gui/popup_menu_picture.h"
#include "plugin/amp_effect.h"
#include "plugin/exit_status.h"
#include "plugin/name_lookup.h"
#include "skin/meters.h"
#include "skin/skin_editor.h"
#include "skin/skin_names.h"
#include "tools/skin/output.h"
#include "tools/skin/png_file.h"
#include "tools/skin/session.h"
#include "tools/skin/preview.h"
#include "tools/skin/starter_skin.h"

namespace skintool {

namespace {

const char* kUsage =
    "usage: tonmark-skin check SKIN_FOLDER [--json]\n"
    "       tonmark-skin render SKIN_FOLDER -o editor.png [--set NAME=VALUE]... [--about N]\n"
    "                           [--choose N[,M]...]... [--click X,Y]... [--mouse X,Y] [--open X,Y]\n"
    "       tonmark-skin new SKIN_FOLDER\n"
    "       tonmark-skin preview SKIN_FOLDER\n";

// The last line is a heading: run() prints the parameter words right after this text, so new help
// belongs above it.
const char* kHelp =
    "\n"
    "check prints every message the skin's load shows and one row per view (class, tag,\n"
    "rectangle, value); --json prints the same as one JSON object. It fails (status 1)\n"
    "when the skin shows messages or cannot be loaded.\n"
    "render draws the editor to a PNG: --set sets a parameter (its index, its name or a\n"
    "word for it, any case; see below) to VALUE from 0 to 1, --about N shows about box N\n"
    "open, --click clicks at X,Y (in order), --choose picks entry N (then M of its sub-menu)\n"
    "in the next menu a click opens (a menu no --choose is left for is closed again), --mouse\n"
    "puts the mouse at X,Y for the hint line, --open X,Y draws the menu a click there opens,\n"
    "open (the picture grows where the menu reaches beyond the editor). The plug-in folder\n"
    "is SKIN_FOLDER's parent.\n"
    "new writes a small complete starter skin into SKIN_FOLDER (a new or empty folder),\n"
    "with a README.txt that explains its parts.\n"
    "preview shows the skin in a window with the plug-in behind it and loads it again\n"
    "whenever one of its files changes (or a file it reads from elsewhere, such as a\n"
    "wizard file); what each load says is printed and shown in a strip under the editor.\n"
    "\n"
    "Parameters, by index, name or any of the words after it:\n";

// Exit status 1 when the skin does not open, shows messages or a note says
// it will not look as written, else 0.
int check(const std::string& folder, bool json, std::FILE* out) {
  Session session(folder);
  if (json) {
    std::fputs(checkJson(session).c_str(), out);
  } else {
    printCheck(session, out);
  }
  // The report is already printed here, so a skin that did not open still shows why before the
  // status says it failed.
  if (!session.opened) return plugin::kExitFailed;
  // Notes alone fail the check only when one of them changes the look; with other notes the status
  // stays 0.
  return session.diagnostics.messages.empty() && !session.diagnostics.changesLook() ? plugin::kExitOk
                                                                                    : plugin::kExitFailed;
}

// The parameter a --set names: its index, its name or a word for it,
// without regard to case.
plugin::NameLookup findParameter(AudioEffect& effect, const std::string& name) {
  // The position in this list is the parameter's index, so the index found can go straight to
  // setParameter(). Leaving out a parameter would shift all those after it.
  std::vector<std::string> names;
  for (int32_t i = 0; i < effect.getNumParams(); ++i) {
    char text[256] = {};
    effect.getParameterName(i, text);
    names.push_back(text);
  }
  return plugin::findParameter(names, name);
}

// Filled by run() and read by render(). Clicks, settings and choices pile up in the order given;
// for the other options the last one given wins.
struct RenderOptions {
  std::string output;
  struct Setting {
    std::string name;
    // Kept beside the number so that an error can quote what was typed, "0.50" rather than 0.5.
    std::string text;  // the value as given
    float value;
  };
  std::vector<Setting> settings;
  // A flag is needed because every point, 0,0 included, is a possible position; hasOpen is there
  // for the same reason.
  bool hasMouse = false;
  CPoint mouse;
  // -1 means that none was asked for. parseCount() refuses negative numbers, so the command line
  // cannot produce it.
  int32_t about = -1;  // the about box to show open, by its number
  std::vector<CPoint> clicks;                // in order, after the settings and the about box
  // One inner vector is the path through one menu: "--choose 2,1" is stored as {2, 1}, entry 2 and
  // then entry 1 of its sub-menu.
  std::vector<std::vector<int32_t>> choices;  // for the menus the clicks open, in order
  bool hasOpen = false;
  CPoint open;  // the menu a click there opens is drawn open
};

// The screen an open menu is laid out for: one 1080 pixels high.
constexpr int32_t kScreenHeight = 1080;
// Around the editor, where an open menu reaches beyond it.
constexpr uint32_t kOutsideEditor = 0xFFFFFF;

// A settings file of a render's own in the system's temporary folder,
// removed with it: a skin chosen by a click is stored there, not in the
// user's store, so a render changes nothing the plug-in reads.
struct RenderSettings {
  RenderSettings() {
    std::error_code ignored;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path = (std::filesystem::temp_directory_path(ignored) / ("tonmark-skin-render-" + std::to_string(stamp))).string();
  }
  // The result is ignored because there may be no file: one is needed only when a click stores a
  // skin.
  ~RenderSettings() { std::remove(path.c_str()); }
  // A copy would hold the same path, and the first of the two destroyed would remove the file
  // under the other.
  RenderSettings(const RenderSettings&) = delete;
  RenderSettings& operator=(const RenderSettings&) = delete;
  std::string path;
};

int render(const std::string& folder, const RenderOptions& options, std::FILE* err) {
  // Must stand before the session: locals are destroyed in reverse order, so the session is gone
  // before its settings file is removed.
  const RenderSettings settings;
  Session session(folder, platform::SettingsStore(settings.path));
  // Printed before the test below, so that the messages of a failed load are seen too.
  printDiagnostics(session.diagnostics, err);
  CFrame* frame = session.frame();
  if (!session.opened || frame == nullptr) {
    std::fprintf(err, "tonmark-skin: the skin in %s cannot be loaded\n", folder.c_str());
    return plugin::kExitFailed;
  }
  for (const RenderOptions::Setting& setting : options.settings) {
    const std::string& name = setting.name;
    const std::string& text = setting.text;
    const plugin::NameLookup found = findParameter(*session.effect, name);
    if (found.status != plugin::NameLookup::Status::kFound) {
      std::vector<std::string> names;
      for (int32_t i = 0; i < session.effect->getNumParams(); ++i) names.push_back(session.parameterName(i));
      std::fprintf(err, "tonmark-skin: cannot set %s=%s: %s\n", name.c_str(), text.c_str(),
                   plugin::parameterLookupMessage(names, name, found).c_str());
      // The first name that is not found ends the render, before any picture is written.
      return plugin::kExitFailed;
    }
    session.effect->setParameter(found.index, setting.value);
  }
  if (options.about >= 0) {
    // Boxes count from 0: with an aboutCount of 2, numbers 0 and 1 pass and 2 is refused. The test
    // also guards the index into aboutViews.
    if (options.about >= session.editor->aboutCount) {
      std::fprintf(err, "tonmark-skin: the skin has no about box %d (it has %d)\n", options.about,
                   session.editor->aboutCount);
      return plugin::kExitFailed;
    }
    CView* box = session.editor->aboutViews[options.about];
    // The two classes open through different methods. A box of neither class stays as it is and
    // the render goes on.
    if (auto* about = dynamic_cast<AboutSplash*>(box)) {
      about->openPopup();
    } else if (auto* splash = dynamic_cast<CSplashScreen*>(box)) {
      splash->open();
    }
  }
  auto* backend = dynamic_cast<HeadlessBackend*>(frame->getBackend());
  // Clicks and drawing may show messages of their own (a skin chosen): those
  // only, after the load's.
  const size_t before = session.diagnostics.messages.size();
  // Without a headless backend the clicks, the mouse and the open menu are left out and the editor
  // is drawn as it stands.
  if (backend != nullptr) {
    // All paths are queued before the first click, since a menu takes its choice while the click
    // that opens it is being handled.
    for (const std::vector<int32_t>& choice : options.choices) backend->queueMenuChoice(choice);
    for (const CPoint& click : options.clicks) {
      backend->mouseDown(click);
      backend->mouseUp(click);
      // Gives the editor its turn after each click, so that the next one meets the state this one
      // left.
      session.editor->idle();
    }
    // Three --choose with clicks that open only two menus leave one path over. That is an error,
    // because the picture would not show what was asked for.
    if (backend->pendingMenuChoices() > 0) {
      std::fprintf(err, "tonmark-skin: %zu --choose left over: the clicks opened %zu menus for %zu choices\n",
                   backend->pendingMenuChoices(), backend->poppedMenus().size(), options.choices.size());
      return plugin::kExitFailed;
    }
    // Comes after the clicks, which carry positions of their own, so the hint line follows this
    // last point.
    if (options.hasMouse) backend->mouseMove(options.mouse);
  }
  // The first idle sets the hint line, the second draws it.
  session.editor->idle();
  session.editor->idle();
  PixelBuffer picture = frame->render();
  if (options.hasOpen && backend != nullptr) {
    // No choice is left: the click opens the menu, which the backend
    // records with the editor as it was while open, and closes it again.
    const size_t opened = backend->poppedMenus().size();
    backend->mouseDown(options.open);
    backend->mouseUp(options.open);
    // The backend adds a record for each menu that opens, so an unchanged count means that the
    // click opened none.
    if (backend->poppedMenus().size() == opened) {
      std::fprintf(err, "tonmark-skin: --open %d,%d: no menu opens there\n", options.open.x, options.open.y);
      return plugin::kExitFailed;
    }
    // The last record is the menu just opened; earlier ones come from the --click points. Its
    // picture replaces the one rendered above.
    const HeadlessBackend::PoppedMenu& menu = backend->poppedMenus().back();
    picture = pictureWithMenuOpen(menu.picture, menu.menu, menu.where, kScreenHeight, kOutsideEditor);
  }
  // Starts after the load's messages, which were printed at the top: with two of those, the first
  // one printed here has index 2.
  for (size_t i = before; i < session.diagnostics.messages.size(); ++i) {
    const Message& m = session.diagnostics.messages[i];
    std::fprintf(err, "message [%s] %s\n", m.title.c_str(), m.text.c_str());
  }
  if (!writePngFile(options.output, picture)) {
    std::fprintf(err, "tonmark-skin: cannot write %s\n", options.output.c_str());
    return plugin::kExitFailed;
  }
  return plugin::kExitOk;
}

bool parsePoint(const std::string& text, CPoint& point) {
  int x = 0;
  int y = 0;
  char tail = 0;
  // The extra %c catches trailing text: "12,34" converts two items and passes, "12,34x" converts
  // three and "12" only one. The point is written only on success; negative numbers are accepted.
  if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) != 2) return false;
  point = {x, y};
  return true;
}

// An entry path: N, or N,M,... into sub-menus; each from 0.
bool parsePath(const std::string& text, std::vector<int32_t>& path) {
  path.clear();
  std::size_t at = 0;
  while (true) {
    const std::size_t comma = text.find(',', at);
    const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    // Digits only, so a sign or a blank is refused, as is the empty part in "2,,1" or after the
    // comma of "3,". Six digits at most keep the number within 999999, so atoi cannot overflow.
    if (part.empty() || part.size() > 6 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    path.push_back(std::atoi(part.c_str()));
    if (comma == std::string::npos) return true;
    at = comma + 1;
  }
}

bool parseCount(const std::string& text, int32_t& count) {
  int n = 0;
  char tail = 0;
  // "2" converts one item and passes, "2x" converts two and fails. Negative numbers are refused
  // because -1 stands for no number in RenderOptions.
  if (std::sscanf(text.c_str(), "%d%c", &n, &tail) != 1 || n < 0) return false;
  count = n;
  return true;
}

}  // namespace

int run(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Help is looked for in all arguments first, so it wins over whatever else is wrong: "render
  // --help" prints it although the folder is missing.
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, out);
      std::fputs(kHelp, out);
      std::fputs(plugin::parameterWordsHelp("  ").c_str(), out);
      std::fputs("\n", out);
      std::fputs(plugin::kExitStatusHelp, out);
      return plugin::kExitOk;
    }
  }
  // What is wrong, then the usage.
  auto usage = [err](const std::string& what) {
    if (!what.empty()) std::fprintf(err, "tonmark-skin: %s\n", what.c_str());
    std::fputs(kUsage, err);
    return plugin::kExitUsage;
  };
  if (args.empty()) return usage("no command given");
  const std::string& command = args[0];
  // Tested before the folder, so a mistyped command given alone is reported as unknown and not as
  // lacking a folder.
  if (command != "check" && command != "render" && command != "new" && command != "preview") {
    return usage("unknown command '" + command + "'");
  }
  if (args.size() < 2) return usage(command + " needs a SKIN_FOLDER");
  const std::string& folder = args[1];
  if (command == "new") {
    if (args.size() > 2) return usage("new takes only a SKIN_FOLDER, not '" + args[2] + "'");
    return writeStarterSkin(folder, err);
  }
  if (command == "preview") {
    if (args.size() > 2) return usage("preview takes only a SKIN_FOLDER, not '" + args[2] + "'");
    return preview(folder, out, err);
  }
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
    // Tested once for all options that take a value, so the branches below may read the next
    // argument without a check of their own.
    if ((arg == "-o" || arg == "--set" || arg == "--about" || arg == "--mouse" || arg == "--click" ||
         arg == "--choose" || arg == "--open") &&
        !hasValue) {
      return usage(arg + " needs a value");
    }
    if (arg == "-o") {
      options.output = args[++i];
    } else if (arg == "--set") {
      const std::string& setting = args[++i];
      // The first '=' splits, so a name cannot contain one: "Tone=0.5" gives "Tone" and "0.5".
      const size_t eq = setting.find('=');
      if (eq == std::string::npos) return usage("--set takes NAME=VALUE, not '" + setting + "'");
      const std::string name = setting.substr(0, eq), text = setting.substr(eq + 1);
      char* end = nullptr;
      const double value = std::strtod(text.c_str(), &end);
      // The empty text needs its own test: strtod would return 0 with end at the terminator, and
      // "Tone=" would pass as 0. The range is written as a negated "inside" because every
      // comparison with NaN is false, so "nan" is refused too.
      if (text.empty() || end == nullptr || *end != 0 || !(value >= 0.0 && value <= 1.0)) {
        return usage("cannot set " + setting + ": the value must be a number from 0 to 1");
      }
      // Whether the name exists is found out in render(), as only a loaded session has the effect
      // to ask.
      options.settings.push_back({name, text, static_cast<float>(value)});
    } else if (arg == "--about") {
      // The index moves on only after the parse, so the error can still quote the value; the
      // branches below do the same.
      if (!parseCount(args[i + 1], options.about)) return usage("--about takes a number from 0, not '" + args[i + 1] + "'");
      ++i;
    } else if (arg == "--click") {
      CPoint click;
      if (!parsePoint(args[i + 1], click)) return usage("--click takes X,Y, not '" + args[i + 1] + "'");
      options.clicks.push_back(click);
      ++i;
    } else if (arg == "--choose") {
      std::vector<int32_t> path;
      if (!parsePath(args[i + 1], path)) {
        return usage("--choose takes an entry number from 0 (N,M for an entry of a sub-menu), not '" + args[i + 1] + "'");
      }
      options.choices.push_back(std::move(path));
      ++i;
    } else if (arg == "--open") {
      if (!parsePoint(args[i + 1], options.open)) return usage("--open takes X,Y, not '" + args[i + 1] + "'");
      options.hasOpen = true;
      ++i;
    } else if (arg == "--mouse") {
      if (!parsePoint(args[i + 1], options.mouse)) return usage("--mouse takes X,Y, not '" + args[i + 1] + "'");
      options.hasMouse = true;
      ++i;
    } else {
      return usage("render does not take '" + arg + "'");
    }
  }
  // Can only be tested after the loop, as -o may stand anywhere among the options.
  if (options.output.empty()) return usage("render needs -o FILE.png");
  return render(folder, options, err);
}

}  // namespace skintool
