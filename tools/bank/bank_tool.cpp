/*
 * Runs one conversion from a command line and returns the exit status. runBankTool reads the
 * arguments and refuses those that cannot work through usage() before it opens a file; later
 * failures go through fail() and return kExitFailed. The input, text or VST file, becomes one
 * vector of programs, which --program may cut down to a single one. That vector is then written as
 * text, or passed to toFxFile and saved. Messages go to err, so that out carries just the help or
 * the converted text.
 */
#include "tools/bank/bank_tool.h"

#include <cerrno>
#include <cstring>

#include "tools/bank/bank_convert.h"
#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"
#include "tools/common/input_file.h"
#include "plugin/exit_status.h"
#include "plugin/name_lookup.h"

namespace bank {

namespace {

enum class Form { Text, Bank, Program, Unknown };

Form formOf(const std::string& path) {
  if (path == "-") return Form::Text;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return Form::Unknown;
  std::string ext = path.substr(dot + 1);
  // Lowers ASCII letters by hand, so the result does not depend on the locale: .FXB and .fxb are
  // the same form.
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "txt") return Form::Text;
  if (ext == "fxb") return Form::Bank;
  if (ext == "fxp") return Form::Program;
  return Form::Unknown;
}

int fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tonmark-bank: %s\n", message.c_str());
  return plugin::kExitFailed;
}

// "cannot read PATH (reason)", with the reason the system gave when it gave one.
std::string cannot(const char* what, const std::string& path, int why) {
  std::string text = std::string("cannot ") + what + " " + path;
  if (why != 0) text += std::string(" (") + std::strerror(why) + ")";
  return text;
}

bool readText(const std::string& path, std::string& text) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  // Must be asked before fclose, after which f is no longer valid; a read error ends the loop just
  // as the end of the file does.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool writeText(const std::string& path, const std::string& text, std::FILE* out) {
  if (path == "-") return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Buffered bytes may reach the file only at the close, so its failure counts as well. The close
  // stands first in the condition so that it runs even after a failed write.
  return std::fclose(f) == 0 && ok;
}

const char* kUsage = "usage: tonmark-bank [--params] [--program N|NAME] INPUT OUTPUT\n";

const char* kHelp =
    "\n"
    "Converts Tonmark programs between readable text and VST bank and program files.\n"
    "INPUT and OUTPUT are .txt (readable programs), .fxb (a bank of 16 programs) or\n"
    ".fxp (one program); OUTPUT - writes the text to standard output. Any of the\n"
    "four file forms is read.\n"
    "\n"
    "  --params            write .fxb/.fxp as lists of parameter values (FxBk, FxCk)\n"
    "                      instead of the plug-in's own chunks (FBCh, FPCh): the\n"
    "                      plug-in keeps its own program names when it loads a list\n"
    "                      bank, and lists leave out the spare slots 11..26\n"
    "  --chunk             the chunks, which are the default now (accepted so older\n"
    "                      scripts keep working)\n"
    "  --program N|NAME    only this program of INPUT: its number, or its name (any\n"
    "                      case; a unique beginning is enough), e.g. for a .fxp\n"
    "  -h, --help          this text\n"
    "\n"
    "In the text each program is a [name] line and one line per parameter, NAME = VALUE.\n"
    "VALUE is the stored value from 0 to 1, or the value as the plug-in displays it\n"
    "(Distort = ON, Size = 12.01\", Comp.Thresold = -10.8 dB), which must be one the\n"
    "plug-in can show exactly. NAME is the parameter's name or any of the words after\n"
    "it (any case):\n";

// What was wrong, then the usage: a command line that can never work.
int usage(std::FILE* err, const std::string& what) {
  std::fprintf(err, "tonmark-bank: %s\n", what.c_str());
  std::fputs(kUsage, err);
  return plugin::kExitUsage;
}

std::string extensionOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: for my.dir/bank the result is empty, and
  // formMessage speaks of a file without an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

// Why a path is of no form the tool reads or writes.
std::string formMessage(const std::string& path, bool input) {
  const std::string ext = extensionOf(path);
  return "'" + path + "': tonmark-bank " + (input ? "reads" : "writes") + " .txt, .fxb or .fxp files, not " +
         (ext.empty() ? std::string("a file without an extension") : ext);
}

// --program's text: a number below 0 or nothing names no program anywhere.
bool programTextUsable(const std::string& text) {
  if (text.empty()) return false;
  // Refuses a minus followed by digits alone, such as -3; a lone - or -3b passes and is looked up
  // later.
  return !(text[0] == '-' && text.size() > 1 && text.find_first_not_of("0123456789", 1) == std::string::npos);
}

}  // namespace

int runBankTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool params = false;
  bool chunk = false;
  bool programGiven = false;
  std::string programText;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help is given as soon as the loop reaches it, so faults further along do not matter, while
    // one before it has already returned a usage error.
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, out);
      std::fputs(kHelp, out);
      std::fputs(plugin::parameterWordsHelp("  ").c_str(), out);
      std::fputs("\n", out);
      std::fputs(plugin::kExitStatusHelp, out);
      return plugin::kExitOk;
    }
    if (arg == "--chunk") {
      chunk = true;
    } else if (arg == "--params") {
      params = true;
    } else if (arg == "--program" || arg.rfind("--program=", 0) == 0) {
      if (arg == "--program") {
        if (i + 1 >= args.size()) return usage(err, "--program needs a program number or name");
        // Takes the next argument whatever it looks like, even one that starts with a dash, and
        // skips it in the loop. A repeated --program replaces the earlier one.
        programText = args[++i];
      } else {
        // 10 is the length of --program= with its equals sign; nothing after it gives an empty
        // text, which is refused below.
        programText = arg.substr(10);
      }
      if (!programTextUsable(programText)) {
        return usage(err, "--program takes a program number from 0 or a name, not '" + programText + "'");
      }
      programGiven = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage(err, "unknown option '" + arg + "'");
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.empty()) return usage(err, "no INPUT and OUTPUT given");
  if (paths.size() == 1) return usage(err, "an OUTPUT is missing after '" + paths[0] + "'");
  if (paths.size() > 2) {
    return usage(err, "one INPUT and one OUTPUT, not " + std::to_string(paths.size()) + " files");
  }
  const std::string& input = paths[0];
  const std::string& output = paths[1];
  // Has to come before the forms are judged: formOf takes - for text and would let it through as
  // an input file name.
  if (input == "-") return usage(err, "INPUT cannot be -: the programs are read from a file");
  const Form from = formOf(input), to = formOf(output);
  if (from == Form::Unknown) return usage(err, formMessage(input, true));
  if (to == Form::Unknown) return usage(err, formMessage(output, false));
  // chunk serves just these checks: without --params the output takes the chunk form anyway.
  if (params && chunk) return usage(err, "--params and --chunk are the two forms: give one");
  if (chunk && to == Form::Text) return usage(err, "--chunk is for .fxb and .fxp output, not text");
  if (params && to == Form::Text) return usage(err, "--params is for .fxb and .fxp output, not text");

  std::vector<Program> programs;
  std::string error, warning;
  if (!toolfiles::inputOpens(input, "input", error)) return fail(err, error);
  if (from == Form::Text) {
    std::string text;
    // Cleared so that a failure which sets no errno is not reported with the reason of some
    // earlier call.
    errno = 0;
    if (!readText(input, text)) return fail(err, cannot("read", input, errno));
    if (!parsePrograms(text, programs, error)) return fail(err, input + ": " + error);
  } else {
    fxfiles::FxFile file;
    if (!fxfiles::load(input, file, error)) return fail(err, error);  // the error names the file
    // Bank and program files share this path: file.kind, not the form taken from the extension,
    // decides how the programs are decoded.
    if (!fromFxFile(file, programs, error, warning)) return fail(err, input + ": " + error);
    if (!warning.empty()) std::fprintf(err, "tonmark-bank: %s: %s\n", input.c_str(), warning.c_str());
  }
  if (programGiven) {
    std::vector<std::string> names;
    for (const Program& p : programs) names.push_back(p.name);
    // names runs parallel to programs, so the index found serves for both. For a VST file the
    // value check has already covered each program, so a bad value in one fails the run even when
    // another is asked for.
    const plugin::NameLookup found = plugin::findProgram(names, programText);
    if (found.status != plugin::NameLookup::Status::kFound) {
      return fail(err, input + ": --program " + programText + ": " +
                           plugin::programLookupMessage(names, programText, found));
    }
    // The initialiser list copies the chosen program before the vector gives up its old elements.
    // One program is left, too few for a .fxb, which toFxFile then refuses.
    programs = {programs[static_cast<std::size_t>(found.index)]};
  }

  if (to == Form::Text) {
    errno = 0;
    if (!writeText(output, formatPrograms(programs), out)) return fail(err, cannot("write", output, errno));
    return plugin::kExitOk;
  }
  const fxfiles::Kind kind = to == Form::Bank
                                 ? (params ? fxfiles::Kind::BankParams : fxfiles::Kind::BankChunk)
                                 : (params ? fxfiles::Kind::ProgramParams : fxfiles::Kind::ProgramChunk);
  fxfiles::FxFile file;
  // toFxFile clears warning on entry, so that one printed after reading does not appear twice.
  if (!toFxFile(programs, kind, file, error, warning)) {
    if (to == Form::Program && programs.size() > 1) error += " (--program picks one)";
    return fail(err, input + ": " + error);
  }
  if (!warning.empty()) std::fprintf(err, "tonmark-bank: %s\n", warning.c_str());
  if (!fxfiles::save(output, file, error)) return fail(err, error);  // the error names the file
  return plugin::kExitOk;
}

}  // namespace bank
