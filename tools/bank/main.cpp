// tonmark-bank: converts Tonmark programs between the readable text form and
// VST bank (.fxb) and program (.fxp) files.
//
//   tonmark-bank [--chunk] INPUT OUTPUT
//
// The forms are chosen by the file extensions: .txt (the readable form),
// .fxb (a bank of 16 programs) or .fxp (one program). OUTPUT "-" writes the
// text to standard output. Banks and programs are written as lists of
// parameter values ("FxBk", "FxCk"), or with --chunk as the plug-in's own
// chunks ("FBCh", "FPCh"), which keep the program names for the plug-in's
// default bank and every slot of the records. Any of the four forms is read.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/bank/bank_convert.h"
#include "tools/bank/program_text.h"
#include "tools/common/fx_files.h"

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

int fail(const std::string& message) {
  std::fprintf(stderr, "tonmark-bank: %s\n", message.c_str());
  return 1;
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

bool writeText(const std::string& path, const std::string& text) {
  if (path == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

int usage() {
  std::fprintf(stderr,
               "usage: tonmark-bank [--chunk] INPUT OUTPUT\n"
               "  INPUT and OUTPUT are .txt (readable programs), .fxb (bank) or .fxp (program);\n"
               "  OUTPUT - writes text to standard output. --chunk writes .fxb/.fxp as chunks.\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool chunk = false;
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--chunk") == 0) {
      chunk = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      return usage();
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (paths.size() != 2) return usage();
  const std::string& input = paths[0];
  const std::string& output = paths[1];
  const Form in = formOf(input), out = formOf(output);
  if (in == Form::Unknown || out == Form::Unknown || input == "-") return usage();

  std::vector<bank::Program> programs;
  std::string error, warning;
  if (in == Form::Text) {
    std::string text;
    if (!readText(input, text)) return fail(std::string("cannot read ") + input);
    if (!bank::parsePrograms(text, programs, error)) return fail(input + ": " + error);
  } else {
    fxfiles::FxFile file;
    if (!fxfiles::load(input, file, error)) return fail(input + ": " + error);
    if (!bank::fromFxFile(file, programs, error, warning)) return fail(input + ": " + error);
    if (!warning.empty()) std::fprintf(stderr, "tonmark-bank: %s: %s\n", input.c_str(), warning.c_str());
  }

  if (out == Form::Text) {
    if (!writeText(output, bank::formatPrograms(programs))) return fail(std::string("cannot write ") + output);
    return 0;
  }
  const fxfiles::Kind kind = out == Form::Bank
                                 ? (chunk ? fxfiles::Kind::BankChunk : fxfiles::Kind::BankParams)
                                 : (chunk ? fxfiles::Kind::ProgramChunk : fxfiles::Kind::ProgramParams);
  fxfiles::FxFile file;
  if (!bank::toFxFile(programs, kind, file, error, warning)) return fail(input + ": " + error);
  if (!warning.empty()) std::fprintf(stderr, "tonmark-bank: %s\n", warning.c_str());
  if (!fxfiles::save(output, file, error)) return fail(output + ": " + error);
  return 0;
}
