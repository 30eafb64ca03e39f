#include "tools/bank/bank_tool.h"

#include <cerrno>
#include <cstring>

#include "tools/bank/bank_convert.h"
#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"

namespace bank {

namespace {

enum class Form { Text, Bank, Program, Unknown };

Form formOf(const std::string& path) {
  if (path == "-") return Form::Text;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos) return Form::Unknown;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "txt") return Form::Text;
  if (ext == "fxb") return Form::Bank;
  if (ext == "fxp") return Form::Program;
  return Form::Unknown;
}

int fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "tonmark-bank: %s\n", message.c_str());
  return 1;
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
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool writeText(const std::string& path, const std::string& text, std::FILE* out) {
  if (path == "-") return std::fwrite(text.data(), 1, text.size(), out) == text.size();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

const char* kUsage =
    "usage: tonmark-bank [--chunk] INPUT OUTPUT\n"
    "  INPUT and OUTPUT are .txt (readable programs), .fxb (bank) or .fxp (program);\n"
    "  OUTPUT - writes text to standard output. --chunk writes .fxb/.fxp as chunks.\n"
    "  Exit status: 0 done, 1 failed, 2 wrong command line.\n";

int usage(std::FILE* err) {
  std::fputs(kUsage, err);
  return 2;
}

}  // namespace

int runBankTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool chunk = false;
  std::vector<std::string> paths;
  for (const std::string& arg : args) {
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, out);
      return 0;
    }
    if (arg == "--chunk") {
      chunk = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage(err);
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 2) return usage(err);
  const std::string& input = paths[0];
  const std::string& output = paths[1];
  const Form from = formOf(input), to = formOf(output);
  if (from == Form::Unknown || to == Form::Unknown || input == "-") return usage(err);
  if (chunk && to == Form::Text) {
    std::fputs("tonmark-bank: --chunk is for .fxb and .fxp output, not text\n", err);
    return usage(err);
  }

  std::vector<Program> programs;
  std::string error, warning;
  if (from == Form::Text) {
    std::string text;
    errno = 0;
    if (!readText(input, text)) return fail(err, cannot("read", input, errno));
    if (!parsePrograms(text, programs, error)) return fail(err, input + ": " + error);
  } else {
    fxfiles::FxFile file;
    if (!fxfiles::load(input, file, error)) return fail(err, error);  // the error names the file
    if (!fromFxFile(file, programs, error, warning)) return fail(err, input + ": " + error);
    if (!warning.empty()) std::fprintf(err, "tonmark-bank: %s: %s\n", input.c_str(), warning.c_str());
  }

  if (to == Form::Text) {
    errno = 0;
    if (!writeText(output, formatPrograms(programs), out)) return fail(err, cannot("write", output, errno));
    return 0;
  }
  const fxfiles::Kind kind = to == Form::Bank
                                 ? (chunk ? fxfiles::Kind::BankChunk : fxfiles::Kind::BankParams)
                                 : (chunk ? fxfiles::Kind::ProgramChunk : fxfiles::Kind::ProgramParams);
  fxfiles::FxFile file;
  if (!toFxFile(programs, kind, file, error, warning)) return fail(err, input + ": " + error);
  if (!warning.empty()) std::fprintf(err, "tonmark-bank: %s\n", warning.c_str());
  if (!fxfiles::save(output, file, error)) return fail(err, error);  // the error names the file
  return 0;
}

}  // namespace bank
