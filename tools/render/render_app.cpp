/*
 * Turns a command line into one run of a plug-in: listing it, rendering one file, or rendering a
 * file per program. runRender parses the arguments into Options and hands them to a Renderer,
 * which reads the bank, preset and input before it loads the library and creates an effect. setUp
 * then configures the effect, and renderToFile sends the input through it block by block into a
 * writer and a level meter. Errors travel back as an optional Failure, empty on success, and
 * runRender alone prints the message and picks the exit status.
 */
#include "tools/render/render_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "plugin/name_lookup.h"
#include "tools/common/fx_files.h"
#include "tools/common/input_file.h"
#include "tools/render/audio_file.h"
#include "tools/render/demo_inputs.h"
#include "tools/render/demo_riff.h"
#include "tools/render/render_loop.h"

namespace render {

namespace {

// The largest size --block accepts; the error message for a wrong size quotes it.
constexpr int kMaxBlock = 65536;

// synopsis cuts this text at its first blank line, so keep that line directly after the usage
// forms. The order of settings in the last paragraph is the one Renderer::prepare follows, so
// change the two together.
const char* const kUsage =
    "usage: tonmark-render [INPUT | --demo NAME] [-o OUTPUT] [options]\n"
    "       tonmark-render [INPUT | --demo NAME] --all-programs OUTPUT_DIR [options]\n"
    "       tonmark-render --list [options]\n"
    "\n"
    "Renders INPUT (any file libsndfile reads) through the plug-in, as a host\n"
    "would. Without INPUT it renders a built-in input (mono, 44100 Hz):\n"
    "  riff                    power chords and a pentatonic line, peaks at\n"
    "                          -6 dBFS (the default)\n"
    "  pluck                   a picked clean DI line, arpeggios and a melody,\n"
    "                          brighter, peaks at -12 dBFS\n"
    "\n"
    "  --demo NAME             the built-in input to render (riff or pluck)\n"
    "  -o, --output FILE       output file; the format follows the extension\n"
    "                          (default: INPUT's name with -render.wav, demo.wav\n"
    "                          for the riff, demo-NAME.wav for another input)\n"
    "  --all-programs DIR      render through every program to DIR/NN-name.wav\n"
    "                          and print each one's levels and their spread\n"
    "  --list                  print the plug-in's parameters and programs\n"
    "  --plugin PATH           another VST 2 effect library (default: Tonmark)\n"
    "  --program N|NAME        program to render with: its number, or its name\n"
    "                          (any case; a unique beginning is enough)\n"
    "  --bank FILE.fxb         load a bank first\n"
    "  --preset FILE.fxp       load a program into the current program\n"
    "  --set NAME=VALUE        set a parameter by index, by name or by a word for\n"
    "                          it (any case, see below), VALUE from 0 to 1;\n"
    "                          repeatable\n"
    "  --block N               block size in samples (default 512)\n"
    "  --bits 16|24|32         integer PCM output (default 32-bit float)\n"
    "  --tail SECONDS          render this much silence after the input\n"
    "  -h, --help              this text\n"
    "\n"
    "Settings are made before the effect is switched on, in this order: --bank,\n"
    "--program, --preset, then each --set.\n";

// The usage lines, shown after what was wrong with a command line.
std::string synopsis() {
  const std::string text = kUsage;
  // The + 1 keeps the newline that ends the last usage form and drops the blank line after it.
  return text.substr(0, text.find("\n\n") + 1);
}

std::string helpText() {
  return std::string(kUsage) + "\nTonmark's parameters, by index, name or any of the words after it (any case;\n"
         "another plug-in's by index or name):\n" +
         plugin::parameterWordsHelp("  ") + "\n" + plugin::kExitStatusHelp;
}

// What parseArgs found. An empty string or an empty optional means the option was not given, and
// the later checks for conflicting options rely on that.
struct Options {
  std::string input;
  std::string output;
  std::string plugin;
  std::string bank;
  std::string preset;
  std::string allProgramsDir;
  // Either empty or a name findDemoInput knows, since parseArgs turns down the rest.
  std::string demo;
  std::optional<std::string> program;  // a number or a name, resolved on the effect
  std::vector<std::string> sets;
  int block = 512;
  // 0 stands for no --bits, which gives the default float output; otherwise 16, 24 or 32.
  int bits = 0;
  double tail = 0.0;
  bool list = false;
  bool help = false;
};

// Why a command ended: the message goes to err with the program's name.
struct Failure {
  // Becomes the exit status of runRender. kExitUsage also makes it print the synopsis after the
  // message.
  int status;
  std::string message;
};

std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  // Text of nothing but blanks gives an empty string. Past this line a character to keep exists,
  // so the search from the end finds one too.
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

bool parseInt(const std::string& text, long lo, long hi, long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would make a good number look wrong.
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  // The whole text has to be the number: "512x" stops at the x and is refused. value is written
  // only on success, so a caller's default survives a refusal.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool parseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Refuses trailing text as parseInt does, and also "nan", "inf" and numbers too large for a
  // double, which strtod returns as infinity.
  if (*end != '\0' || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// Walks the arguments once and stops at the first wrong one, then checks which options exclude
// each other. That second step waits for the end of the loop so that the order of options on the
// command line does not matter. A repeated option replaces its earlier value, except --set, which
// collects them.
std::optional<Failure> parseArgs(const std::vector<std::string>& args, Options& o) {
  auto usage = [](const std::string& text) { return Failure{kExitUsage, text + " (see --help)"}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0) {
      // Splits at the first '=', so "--set=Gain=0.5" gives the option "--set" and the value
      // "Gain=0.5". Only arguments with two dashes are split; "-o=x.wav" ends up as an unknown
      // option.
      const std::size_t eq = arg.find('=');
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg = arg.substr(0, eq);
        hasValue = true;
      }
    }
    // Fetches the option's value, either the part after '=' or the next argument. In the second
    // case it moves i on, so the loop does not read the value again as an argument of its own. The
    // next argument is taken even if it begins with a dash.
    auto take = [&](std::string& into) -> std::optional<Failure> {
      if (!hasValue) {
        if (i + 1 >= args.size()) return usage(arg + " needs a value");
        value = args[++i];
      }
      into = value;
      return std::nullopt;
    };
    std::string text;
    std::optional<Failure> f;
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if (arg == "--list") {
      o.list = true;
    } else if (arg == "-o" || arg == "--output") {
      f = take(o.output);
    } else if (arg == "--plugin") {
      f = take(o.plugin);
    } else if (arg == "--bank") {
      f = take(o.bank);
    } else if (arg == "--preset") {
      f = take(o.preset);
    } else if (arg == "--all-programs") {
      f = take(o.allProgramsDir);
    } else if (arg == "--demo") {
      // The name is looked up only if take succeeded; otherwise its "needs a value" failure stays
      // in f. The checks of the other options below are built the same way.
      if (!(f = take(o.demo)) && !findDemoInput(o.demo)) {
        f = usage("--demo takes " + demoInputNames() + ", not '" + o.demo + "'");
      }
    } else if (arg == "--set") {
      if (!(f = take(text))) o.sets.push_back(text);
    } else if (arg == "--program") {
      // A number below 0 or no text names a program of no plug-in.
      if (!(f = take(text)) && (trim(text).empty() || (trim(text)[0] == '-' && trim(text).size() > 1 &&
                                                       trim(text).find_first_not_of("0123456789", 1) == std::string::npos))) {
        // "-5" is refused here because only digits follow the dash. "-Lead" and a lone "-" pass as
        // names and are looked up later on the effect.
        f = usage("--program takes a program number from 0 or a name, not '" + text + "'");
      }
      o.program = text;
    } else if (arg == "--block") {
      long v = 0;
      if (!(f = take(text)) && !parseInt(text, 1, kMaxBlock, v)) {
        f = usage("--block takes a size from 1 to " + std::to_string(kMaxBlock) + ", not '" + text + "'");
      }
      // After a refusal v is still 0, but the return at the end of this loop pass keeps that value
      // from being used.
      o.block = int(v);
    } else if (arg == "--bits") {
      long v = 0;
      // The range and the multiple of 8 together leave just 16, 24 and 32; 20, for instance, lies
      // in the range but fails the division.
      if (!(f = take(text)) && (!parseInt(text, 16, 32, v) || v % 8 != 0)) {
        f = usage("--bits takes 16, 24 or 32, not '" + text + "'");
      }
      o.bits = int(v);
    } else if (arg == "--tail") {
      double v = 0;
      if (!(f = take(text)) && (!parseNumber(text, v) || v < 0 || v > 3600)) {
        f = usage("--tail takes seconds from 0 to 3600, not '" + text + "'");
      }
      o.tail = v;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short to get here and counts as an input name.
      f = usage("unknown option '" + arg + "'");
    } else if (o.input.empty()) {
      o.input = arg;
    } else {
      f = usage("more than one input file ('" + o.input + "' and '" + arg + "')");
    }
    if (f) return f;
  }
  if (!o.demo.empty() && !o.input.empty()) {
    return usage("--demo plays a built-in input; it takes no input file ('" + o.input + "')");
  }
  // The mode is not stored anywhere as such: run takes --list first, then tests allProgramsDir.
  // Combinations that would make this choice ambiguous are refused here.
  if (o.list && (!o.output.empty() || !o.allProgramsDir.empty())) {
    return usage("--list prints the plug-in and renders nothing; it takes no --output or --all-programs");
  }
  if (!o.allProgramsDir.empty()) {
    if (!o.output.empty()) return usage("--all-programs writes its own files; it takes no --output");
    // Each program is selected in turn by renderAllPrograms, so a single choice of program has no
    // meaning there.
    if (o.program) return usage("--all-programs renders every program; it takes no --program");
    if (!o.preset.empty()) return usage("--all-programs cannot be combined with --preset");
  }
  return std::nullopt;
}

// Adds an s for each number but 1: "1 channel", "2 channels", "0 inputs".
std::string countOf(int n, const char* thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

// How the file's channels reach the effect's inputs (see processAudio).
std::string channelRouting(int fileChannels, int inputs, const std::string& source) {
  // One channel into two inputs reads "1 channel of the file into 2 inputs (it feeds every
  // input)".
  std::string text = countOf(fileChannels, "channel") + " of " + source + " into " + countOf(inputs, "input");
  if (inputs == 0 || fileChannels == inputs) return text;
  if (fileChannels < inputs) return text + (fileChannels == 1 ? " (it feeds every input)" : " (the last repeated)");
  // Channels are counted from 1 and the first ones are kept. With 2 inputs, a file of 3 channels
  // gives "(channel 3 left out)" and one of 6 gives "(channels 3 to 6 left out)".
  return text + (fileChannels == inputs + 1 ? " (channel " : " (channels ") + std::to_string(inputs + 1) +
         (fileChannels == inputs + 1 ? "" : " to " + std::to_string(fileChannels)) + " left out)";
}


// Shows an ID both as its four characters and in hex, so that IDs with unprintable characters can
// still be told apart in a message.
std::string idText(uint32_t id) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", id);
  std::string text = "'";
  text += fxfiles::fourCCText(id);
  text += "' (";
  text += hex;
  text += ")";
  return text;
}

// One --set after its name has been looked up. prepare applies these in command-line order, so a
// later setting of the same parameter wins.
struct ParameterSetting {
  int index;
  float value;
};

// --set NAME=VALUE against the effect's parameter names.
std::optional<Failure> resolveSets(PluginInstance& effect, const std::vector<std::string>& sets,
                                   std::vector<ParameterSetting>& out) {
  for (const std::string& set : sets) {
    // Splits at the last '=', so a parameter name may itself contain one: "A=B=0.5" sets "A=B" to
    // 0.5.
    const std::size_t eq = set.rfind('=');
    if (eq == std::string::npos) return Failure{kExitUsage, "--set " + set + ": expected NAME=VALUE"};
    const std::string name = trim(set.substr(0, eq));
    const std::string valueText = trim(set.substr(eq + 1));
    if (name.empty()) return Failure{kExitUsage, "--set " + set + ": expected NAME=VALUE"};
    std::vector<std::string> names;
    for (int i = 0; i < effect.numParams(); ++i) names.push_back(effect.parameterName(i));
    const plugin::NameLookup found = plugin::findParameter(names, name);
    if (found.status != plugin::NameLookup::Status::kFound) {
      // A name the plug-in does not have is a failed run and not a wrong command line, since it
      // depends on the plug-in loaded. The status differs from the checks around it for that
      // reason.
      return Failure{kExitFailed, "--set " + set + ": " + plugin::parameterLookupMessage(names, name, found)};
    }
    const int index = found.index;
    double value = 0;
    if (!parseNumber(valueText, value)) {
      return Failure{kExitUsage, "--set " + set + ": the value must be a number from 0 to 1"};
    }
    // Like a value that is no number, one outside 0..1 is wrong whatever the
    // plug-in: a wrong command line.
    if (value < 0.0 || value > 1.0) return Failure{kExitUsage, "--set " + set + ": value outside 0..1"};
    out.push_back({index, float(value)});
  }
  return std::nullopt;
}

// Has to run before applyBank or applyPreset, which do not look at the ID or at chunk support
// themselves.
std::optional<Failure> checkFxFile(PluginInstance& effect, const fxfiles::FxFile& file, const std::string& path) {
  if (file.fxID != effect.uniqueId()) {
    return Failure{kExitFailed, "'" + path + "' belongs to another plug-in: its ID is " + idText(file.fxID) +
                                    ", this plug-in's is " + idText(effect.uniqueId())};
  }
  if (fxfiles::isChunk(file.kind) && !effect.programsAreChunks()) {
    return Failure{kExitFailed, "'" + path + "' holds a chunk, but this plug-in does not take chunks"};
  }
  return std::nullopt;
}

// Writes into whichever program is current, so callers select the program first.
void applyProgramRecord(PluginInstance& effect, const fxfiles::FxProgram& p) {
  effect.setProgramName(p.name);
  // The shorter of the two lists decides. Values beyond the effect's parameters are ignored, and
  // parameters the record does not reach keep their values.
  const std::size_t n = std::min(p.values.size(), std::size_t(effect.numParams()));
  for (std::size_t j = 0; j < n; ++j) effect.setParameter(int(j), p.values[j]);
}

void applyBank(PluginInstance& effect, const fxfiles::FxFile& bank) {
  if (bank.kind == fxfiles::Kind::BankChunk) {
    // false marks the chunk as a whole bank; applyPreset passes true for a single program.
    effect.setChunk(bank.chunk, false);
    return;
  }
  // The loop below has to select each program in order to write to it, so the selection from
  // before is noted here and put back afterwards.
  const int previous = effect.program();
  const std::size_t n = std::min(bank.programs.size(), std::size_t(effect.numPrograms()));
  for (std::size_t i = 0; i < n; ++i) {
    effect.setProgram(int(i));
    applyProgramRecord(effect, bank.programs[i]);
  }
  int current = previous;
  // The bank's own current program is used only from format version 2 on and only if the effect
  // has a program of that number. Otherwise the earlier selection returns.
  if (bank.formatVersion >= 2 && bank.currentProgram() >= 0 && bank.currentProgram() < effect.numPrograms()) {
    current = bank.currentProgram();
  }
  effect.setProgram(current);
}

void applyPreset(PluginInstance& effect, const fxfiles::FxFile& preset) {
  if (preset.kind == fxfiles::Kind::ProgramChunk) {
    effect.setChunk(preset.programs[0].chunk, true);
  } else {
    applyProgramRecord(effect, preset.programs[0]);
  }
}

// Linear amplitudes, with 1.0 as full scale; dbText converts them for display.
struct Levels {
  double peak = 0.0;
  double rms = 0.0;
};

// Peak and RMS over everything added.
class LevelMeter {
 public:
  // May be called once per block, as the sums carry over between calls. count is a number of
  // samples, not frames, so all channels share one peak and one RMS.
  void add(const float* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const double s = samples[i];
      peak_ = std::max(peak_, std::fabs(s));
      sum_ += s * s;
    }
    count_ += count;
  }
  // With nothing added the RMS is 0 and not a division by zero; dbText then shows "-inf".
  Levels levels() const { return {peak_, count_ > 0 ? std::sqrt(sum_ / double(count_)) : 0.0}; }

 private:
  double peak_ = 0.0;
  double sum_ = 0.0;
  std::size_t count_ = 0;
};

Levels measure(const std::vector<float>& samples) {
  LevelMeter meter;
  meter.add(samples.data(), samples.size());
  return meter.levels();
}

std::string dbText(double level) {
  // Written as a negated comparison so that NaN, too, gives "-inf" and does not reach the
  // logarithm. A level of 0.5 gives "-6.0".
  if (!(level > 0.0)) return "-inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 20.0 * std::log10(level));
  return text;
}

std::string fixed(double v, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// A program name as part of a file name: letters, digits, '-', '_' and '.',
// everything else as '_'.
std::string fileNamePart(const std::string& name) {
  std::string out;
  for (char c : trim(name)) {
    const unsigned char u = static_cast<unsigned char>(c);
    // isalnum is undefined for negative values, which a plain char can hold for letters outside
    // ASCII; hence the conversion. "Clean/Lead 2" becomes "Clean_Lead_2".
    out += std::isalnum(u) || c == '-' || c == '_' || c == '.' ? c : '_';
  }
  while (!out.empty() && out.back() == '.') out.pop_back();
  // An empty name, or one made up of dots alone, would leave nothing between the number and the
  // extension.
  return out.empty() ? "program" : out;
}

// Draws one line on err over and over, by returning to its start with '\r'. shown_ is the
// percentage on screen, or -1 while there is no bar.
class ProgressBar {
 public:
  ProgressBar(std::ostream& err, bool enabled, std::string label)
      : err_(err), enabled_(enabled), label_(std::move(label)) {}
  // Clears the bar on early returns as well, so that an error message starts on a clean line.
  ~ProgressBar() { done(); }
  void update(std::size_t done, std::size_t total) {
    // A total of 0 has to leave here, before the division below.
    if (!enabled_ || total == 0) return;
    const int percent = int(done * 100 / total);
    // Blocks can arrive far more often than the percentage changes; redrawing only on a new whole
    // number limits the output to about a hundred lines' worth.
    if (percent == shown_) return;
    shown_ = percent;
    const int filled = percent * kWidth / 100;
    err_ << '\r' << label_ << " [" << std::string(std::size_t(filled), '#')
         << std::string(std::size_t(kWidth - filled), '.') << "] " << std::setw(3) << percent << '%' << std::flush;
  }
  void done() {
    if (!enabled_ || shown_ < 0) return;
    // Overwrites the bar with blanks. The 8 covers what surrounds the label and the bar: " [" and
    // "] " take 2 each, the number 3 and the percent sign 1. Change it along with the text update
    // prints.
    err_ << '\r' << std::string(label_.size() + kWidth + 8, ' ') << '\r' << std::flush;
    shown_ = -1;
  }

 private:
  static constexpr int kWidth = 40;
  std::ostream& err_;
  bool enabled_;
  std::string label_;
  int shown_ = -1;
};

// text, padded with spaces to width (never cut).
std::string padded(const std::string& text, int width) {
  return text.size() >= std::size_t(width) ? text : text + std::string(std::size_t(width) - text.size(), ' ');
}

// The tool's one report formatter: fields under a label column, levels in
// their peak and RMS columns, and the rows of the program table.
class Report {
 public:
  explicit Report(std::ostream& out) : out_(out) {}

  // label, after indent spaces, padded to the value column; then value.
  void field(const std::string& label, const std::string& value, int indent = 0) {
    // The indent is taken off the padding, so values line up at column 12 whatever the indent. A
    // label that is too long pushes its value to the right.
    out_ << std::string(std::size_t(indent), ' ') << padded(label, kLabelColumn - indent) << value << '\n';
  }
  // The header over levelColumns, after a first column of width first.
  void levelsHeader(const std::string& first, int width) {
    // Leaves the line open: renderOne ends it at once, renderAllPrograms first adds a heading for
    // the file column.
    out_ << padded(first, width) << columns("peak dBFS", "RMS dBFS");
  }
  // A row: the first column of width first, then the levels, then rest.
  void levelsRow(const std::string& first, int width, const Levels& l, const std::string& rest = "") {
    out_ << padded(first, width) << columns(dbText(l.peak), dbText(l.rms)) << rest << '\n';
  }
  std::ostream& out() { return out_; }

  static constexpr int kLabelColumn = 12;

 private:
  static std::string columns(const std::string& peak, const std::string& rms) {
    std::ostringstream text;
    // Header and rows share these widths, which keeps the figures below their headings.
    text << std::setw(9) << peak << "  " << std::setw(8) << rms;
    return text.str();
  }

  std::ostream& out_;
};

// One run of the tool: the files it reads, the plug-in it loads, then one
// of its three modes.
class Renderer {
 public:
  // Keeps references to the options and both streams, so they have to outlive the Renderer.
  Renderer(const Options& o, std::ostream& out, std::ostream& err, bool progress)
      : o_(o), report_(out), err_(err), progress_(progress) {}

  std::optional<Failure> run();

 private:
  std::optional<Failure> loadFxFiles();
  std::optional<Failure> loadInput();
  std::optional<Failure> setUp(PluginInstance& effect, std::optional<int> program);
  std::optional<Failure> prepare(PluginInstance& effect, std::optional<int> program);
  // The program --program names, among the effect's programs after --bank.
  std::optional<Failure> resolveProgram(PluginInstance& effect, std::optional<int>& program);

  // The modes.
  std::optional<Failure> list(PluginInstance& effect);
  std::optional<Failure> renderOne(std::unique_ptr<PluginInstance> effect);
  std::optional<Failure> renderAllPrograms(std::unique_ptr<PluginInstance> effect);

  struct Rendered {
    Levels levels;
    double audioSeconds = 0;
    double processSeconds = 0;
  };
  // The input and its tail through effect into the file at path.
  std::optional<Failure> renderToFile(PluginInstance& effect, const std::string& path, const std::string& label,
                                      Rendered& result);

  const Options& o_;
  Report report_;
  std::ostream& err_;
  bool progress_;
  // Effects live in local variables of run and the functions it calls, so they are gone before
  // this member is destroyed with the Renderer.
  PluginLibrary library_;
  std::optional<fxfiles::FxFile> bank_;
  std::optional<fxfiles::FxFile> preset_;
  std::vector<ParameterSetting> sets_;
  // Tells that sets_ is filled. resolveSets appends, so a second call would store each setting
  // twice.
  bool setsResolved_ = false;
  // Read once and used again for each program's render. Its sample rate is also the one the effect
  // and the output files get.
  AudioBuffer input_;
  std::string inputText_;
  Levels inLevels_;
  std::size_t tailFrames_ = 0;
};

// Settings are made while the effect is off, before it is switched on, as a
// host restores a project: bank, program, preset, then single parameters.
std::optional<Failure> Renderer::resolveProgram(PluginInstance& effect, std::optional<int>& program) {
  // A program passed in by the caller wins. That is how renderAllPrograms makes its choice, while
  // the other modes pass none and leave it to --program.
  if (program || !o_.program) return std::nullopt;
  std::vector<std::string> names;
  // Read from the effect and not kept, because a bank applied just before may have renamed the
  // programs.
  for (int p = 0; p < effect.numPrograms(); ++p) names.push_back(effect.programNameIndexed(p));
  const plugin::NameLookup found = plugin::findProgram(names, *o_.program);
  if (found.status != plugin::NameLookup::Status::kFound) {
    return Failure{kExitFailed, "--program " + *o_.program + ": " + plugin::programLookupMessage(names, *o_.program, found)};
  }
  program = found.index;
  return std::nullopt;
}

std::optional<Failure> Renderer::prepare(PluginInstance& effect, std::optional<int> program) {
  // Each step can overwrite the one before, so the order counts. A bank replaces programs and may
  // change the selection, the preset goes into the program then selected, and single parameters
  // come last so that they hold.
  if (bank_) {
    if (auto f = checkFxFile(effect, *bank_, o_.bank)) return f;
    applyBank(effect, *bank_);
  }
  if (auto f = resolveProgram(effect, program)) return f;
  if (program) effect.setProgram(*program);
  if (preset_) {
    if (auto f = checkFxFile(effect, *preset_, o_.preset)) return f;
    applyPreset(effect, *preset_);
  }
  // Done for the first effect only. Later ones in an --all-programs run come from the same library
  // and reuse the indices found here.
  if (!setsResolved_) {
    if (auto f = resolveSets(effect, o_.sets, sets_)) return f;
    setsResolved_ = true;
  }
  for (const ParameterSetting& s : sets_) effect.setParameter(s.index, s.value);
  return std::nullopt;
}

std::optional<Failure> Renderer::setUp(PluginInstance& effect, std::optional<int> program) {
  // The effect learns rate and block size before any setting is made. Switching it on is not done
  // here.
  effect.setSampleRate(float(input_.sampleRate));
  effect.setBlockSize(o_.block);
  return prepare(effect, program);
}

std::optional<Failure> Renderer::loadFxFiles() {
  std::string error;
  for (auto [path, slot, wantBank] : {std::tuple{&o_.bank, &bank_, true}, std::tuple{&o_.preset, &preset_, false}}) {
    // Without a path the slot stays empty, and prepare skips that step.
    if (path->empty()) continue;
    fxfiles::FxFile file;
    if (!toolfiles::inputOpens(*path, wantBank ? "the bank" : "the preset", error)) return Failure{kExitFailed, error};
    if (!fxfiles::load(*path, file, error)) return Failure{kExitFailed, error};
    // Goes by the kind found inside the file, not by its extension, so a renamed file is still
    // recognised. applyBank and applyPreset rely on getting the right kind.
    if (fxfiles::isBank(file.kind) != wantBank) {
      return Failure{kExitFailed, "'" + *path + "' is a " + fxfiles::kindText(file.kind) + " file; " +
                                      (wantBank ? "--bank takes a bank (.fxb)" : "--preset takes a program (.fxp)")};
    }
    *slot = std::move(file);
  }
  return std::nullopt;
}

// The input file, or a built-in input (the riff unless --demo names
// another); --list without an input reads none.
std::optional<Failure> Renderer::loadInput() {
  // --list without an input file returns on the next line, yet setUp still needs a sample rate for
  // the effect.
  input_.sampleRate = kDemoSampleRate;
  if (o_.list && o_.input.empty()) return std::nullopt;
  if (o_.input.empty()) {
    // The lookup cannot fail here, since parseArgs accepted only names it finds.
    const DemoInput& demo = o_.demo.empty() ? demoInputs().front() : *findDemoInput(o_.demo);
    input_.sampleRate = kDemoSampleRate;
    input_.channels = 1;
    input_.samples = demo.samples();
    inputText_ = std::string("demo ") + demo.name;
    return std::nullopt;
  }
  std::string error;
  if (!toolfiles::inputOpens(o_.input, "input", error)) return Failure{kExitFailed, error};
  if (!readAudioFile(o_.input, input_, error)) return Failure{kExitFailed, error};
  inputText_ = o_.input;
  return std::nullopt;
}

std::optional<Failure> Renderer::list(PluginInstance& effect) {
  // Settings are applied before printing, so the values and names shown are those after --bank,
  // --program, --preset and --set.
  if (auto f = setUp(effect, std::nullopt)) return f;
  report_.field("plug-in", library_.path());
  report_.field("effect", effect.effectName());
  report_.field("product", effect.productString());
  report_.field("vendor", effect.vendorString() + ", version " + std::to_string(effect.vendorVersion()));
  report_.field("unique ID", idText(effect.uniqueId()));
  report_.field("channels", std::to_string(effect.numInputs()) + " in, " + std::to_string(effect.numOutputs()) + " out");
  report_.field("programs", std::to_string(effect.numPrograms()) + (effect.programsAreChunks() ? ", kept as chunks" : ""));
  std::ostream& out = report_.out();
  out << "\nparameters (" << effect.numParams() << ")\n";
  out << "  #  name                  value     display         label\n";
  for (int i = 0; i < effect.numParams(); ++i) {
    // left and right stay in force on a stream until changed, unlike setw. Each row therefore ends
    // with right, or the next row's number would move to the left.
    out << std::setw(3) << i << "  " << std::left << std::setw(20) << effect.parameterName(i) << "  "
        << std::right << std::setw(8) << fixed(effect.parameter(i), 4) << "  " << std::left << std::setw(14)
        << effect.parameterDisplay(i) << "  " << effect.parameterLabel(i) << std::right << '\n';
  }
  out << "\nprograms (current " << effect.program() << ")\n";
  for (int p = 0; p < effect.numPrograms(); ++p) {
    out << std::setw(3) << p << "  " << effect.programNameIndexed(p) << '\n';
  }
  return std::nullopt;
}

// Streams the rendered blocks into the file, so a long render needs no
// room for its whole output.
std::optional<Failure> Renderer::renderToFile(PluginInstance& effect, const std::string& path, const std::string& label,
                                              Rendered& result) {
  std::string error;
  AudioWriter writer;
  // The file gets one channel per effect output, whatever the input has.
  if (!writer.open(path, effect.numOutputs(), input_.sampleRate, o_.bits, error)) return Failure{kExitFailed, error};
  LevelMeter meter;
  std::size_t frames = 0;
  const std::size_t channels = std::size_t(effect.numOutputs());
  ProgressBar bar(err_, progress_, label);
  processAudio(
      effect, input_, o_.block, tailFrames_,
      [&](const float* block, std::size_t n) {
        // n counts frames, and each frame holds one sample per channel. The meter needs samples,
        // whereas the duration is worked out from frames.
        meter.add(block, n * channels);
        frames += n;
        return writer.write(block, n);
      },
      result.processSeconds, [&bar](std::size_t done, std::size_t total) { bar.update(done, total); });
  // Removes the bar before anything else is printed.
  bar.done();
  // Write errors come to light here: the callback above only returns the writer's result to
  // processAudio, and the message is fetched from finish.
  if (!writer.finish(error)) return Failure{kExitFailed, error};
  result.levels = meter.levels();
  result.audioSeconds = double(frames) / input_.sampleRate;
  return std::nullopt;
}

// Takes over the effect and checks the output path and format before any settings are made, so
// that a bad choice ends the run before the rendering starts.
std::optional<Failure> Renderer::renderOne(std::unique_ptr<PluginInstance> effect) {
  std::string error;
  std::string formatText;
  std::string output = o_.output;
  if (output.empty()) {
    if (!o_.input.empty()) {
      // stem drops the folder and the extension: "takes/solo.flac" gives "solo-render.wav" in the
      // current folder.
      output = std::filesystem::path(o_.input).stem().string() + "-render.wav";
    } else {
      // Naming the default input with --demo gives the same file name as leaving the option out;
      // "pluck" gives "demo-pluck.wav".
      output = o_.demo.empty() || o_.demo == demoInputs().front().name ? "demo.wav" : "demo-" + o_.demo + ".wav";
    }
  }
  // The result never takes the place of its source: a take rendered onto
  // itself would be lost.
  std::error_code ec;
  if (std::filesystem::is_directory(output, ec)) {
    return Failure{kExitFailed, "cannot write '" + output + "': it is a folder"};
  }
  // Compares the files themselves, so a link or another spelling of the path is noticed too. If
  // the output does not exist yet, the call with ec returns false and throws nothing.
  if (!o_.input.empty() && std::filesystem::equivalent(o_.input, output, ec)) {
    return Failure{kExitFailed, "the output '" + output + "' is the input file; choose another with -o"};
  }
  if (!checkOutputFormat(output, o_.bits, effect->numOutputs(), input_.sampleRate, formatText, error)) {
    return Failure{kExitFailed, error};
  }
  if (auto f = setUp(*effect, std::nullopt)) return f;
  // Read before rendering because the effect is destroyed before the report is printed.
  const int program = effect->program();
  const std::string programName = effect->programName();
  const int channels = effect->numOutputs();
  const std::string routing =
      channelRouting(input_.channels, effect->numInputs(), o_.input.empty() ? "the " + inputText_ : std::string("the file"));
  Rendered r;
  if (auto f = renderToFile(*effect, output, "rendering", r)) return f;
  // Ends the effect's life once the file is written; nothing below may use it.
  effect.reset();
  const double duration = r.audioSeconds;
  const double seconds = r.processSeconds;
  report_.out() << inputText_ << " -> " << output << '\n';
  report_.field("plug-in", library_.path(), 2);
  report_.field("program", std::to_string(program) + " \"" + programName + "\"", 2);
  report_.field("format", formatText + ", " + countOf(channels, "channel") + ", " + std::to_string(input_.sampleRate) +
                              " Hz, block " + std::to_string(o_.block),
                2);
  report_.field("channels", routing, 2);
  // Frames too, so that a file shorter than a hundredth of a second does
  // not read as empty.
  report_.field("duration",
                fixed(duration, 2) + " s, " + std::to_string(input_.frames() + tailFrames_) + " frames (tail " +
                    fixed(o_.tail, 2) + " s)",
                2);
  report_.levelsHeader("", Report::kLabelColumn);
  report_.out() << '\n';
  report_.levelsRow("  input", Report::kLabelColumn, inLevels_);
  report_.levelsRow("  output", Report::kLabelColumn, r.levels);
  report_.field("realtime",
                (duration > 0 && seconds > 0 ? fixed(duration / seconds, 1) + "x" : std::string("-")) +
                    " (audio seconds per second of processing)",
                2);
  return std::nullopt;
}

// Every program, each through a freshly created effect so no state carries
// over from one render to the next.
std::optional<Failure> Renderer::renderAllPrograms(std::unique_ptr<PluginInstance> effect) {
  std::string error;
  std::string formatText;
  std::error_code ec;
  std::filesystem::create_directories(o_.allProgramsDir, ec);
  // The result of create_directories is not looked at; what counts is whether the folder is there
  // afterwards, including one that existed before.
  if (!platform::folderExists(o_.allProgramsDir)) {
    return Failure{kExitFailed, "cannot create the folder '" + o_.allProgramsDir + "'"};
  }
  const int count = effect->numPrograms();
  // Also protects the average at the end, which divides by count.
  if (count == 0) return Failure{kExitFailed, "the plug-in has no programs"};
  // Numbers start at 0, so 100 programs end at 99 and still fit two digits.
  const int digits = count > 100 ? 3 : 2;
  report_.out() << inputText_ << " through " << count << " programs of " << library_.path() << " -> "
                << o_.allProgramsDir << '\n';
  // The first column is the number, two spaces and a name padded to 24, the same width as in the
  // program rows below.
  report_.levelsRow("input", digits + 2 + 24, inLevels_);
  report_.levelsHeader(padded("#", digits + 2) + "program", digits + 2 + 24);
  report_.out() << "  file\n";
  double audioSeconds = 0, processSeconds = 0;
  // Where the programs' levels end up: the quietest and loudest RMS and the
  // highest peak, each with the program's number and name.
  struct Extreme {
    double level = 0;
    std::string program;
  };
  Extreme quietest, loudest, highestPeak;
  for (int p = 0; p < count; ++p) {
    // The effect handed in serves program 0. It is reset at the end of each pass, so from program
    // 1 on a new one is created here.
    if (!effect) effect = library_.createInstance(error);
    if (!effect) return Failure{kExitFailed, error};
    if (auto f = setUp(*effect, p)) return f;
    const std::string name = effect->programName();
    char number[16];
    std::snprintf(number, sizeof number, "%0*d", digits, p);
    // The number keeps files apart when two programs have the same name or names that fileNamePart
    // makes equal.
    const std::string file = std::string(number) + "-" + fileNamePart(name) + ".wav";
    const std::string path = (std::filesystem::path(o_.allProgramsDir) / file).string();
    // Once is enough, as extension, bits and sample rate are the same for each file. The call also
    // fills formatText for the last line of the report.
    if (p == 0 && !checkOutputFormat(path, o_.bits, effect->numOutputs(), input_.sampleRate, formatText, error)) {
      return Failure{kExitFailed, error};
    }
    Rendered r;
    if (auto f = renderToFile(*effect, path, std::string(number) + " " + name, r)) return f;
    effect.reset();
    audioSeconds += r.audioSeconds;
    processSeconds += r.processSeconds;
    report_.levelsRow(std::string(number) + "  " + padded(name, 24), digits + 2 + 24, r.levels, "  " + file);
    const std::string program = std::string(number) + " \"" + trim(name) + "\"";
    // The first program sets all three extremes, since their starting level of 0 would otherwise
    // count as the quietest. The strict comparisons keep the earlier program on a tie.
    if (p == 0 || r.levels.rms < quietest.level) quietest = {r.levels.rms, program};
    if (p == 0 || r.levels.rms > loudest.level) loudest = {r.levels.rms, program};
    if (p == 0 || r.levels.peak > highestPeak.level) highestPeak = {r.levels.peak, program};
  }
  const std::string spread =
      quietest.level > 0 ? fixed(20.0 * std::log10(loudest.level / quietest.level), 1) : std::string("inf");
  report_.field("spread", spread + " dB RMS, from " + quietest.program + " (" + dbText(quietest.level) + " dBFS) to " +
                                  loudest.program + " (" + dbText(loudest.level) + " dBFS)",
                2);
  report_.field("peak", "at most " + dbText(highestPeak.level) + " dBFS (" + highestPeak.program + ")", 2);
  report_.out() << "  " << formatText << ", " << fixed(audioSeconds / count, 2) << " s each, realtime "
                << (processSeconds > 0 ? fixed(audioSeconds / processSeconds, 1) + "x" : std::string("-")) << '\n';
  return std::nullopt;
}

std::optional<Failure> Renderer::run() {
  const std::string pluginPath = o_.plugin.empty() ? defaultPluginPath() : o_.plugin;
  if (pluginPath.empty()) {
    return Failure{kExitFailed, "no Tonmark plug-in found beside tonmark-render; name one with --plugin PATH"};
  }
  // Files named on the command line are read before the library is loaded, so a wrong path is
  // reported without starting the plug-in.
  if (auto f = loadFxFiles()) return f;
  if (auto f = loadInput()) return f;
  std::string error;
  if (!library_.load(pluginPath, error)) return Failure{kExitFailed, error};
  std::unique_ptr<PluginInstance> effect = library_.createInstance(error);
  if (!effect) return Failure{kExitFailed, error};
  // Comes before the check for outputs, so a plug-in without any can still be listed.
  if (o_.list) return list(*effect);
  if (effect->numOutputs() == 0) return Failure{kExitFailed, "the plug-in has no audio outputs"};
  // Needs the sample rate loadInput has set: 1.5 s at 44100 Hz are 66150 frames.
  tailFrames_ = std::size_t(std::llround(o_.tail * input_.sampleRate));
  inLevels_ = measure(input_.samples);
  if (o_.allProgramsDir.empty()) return renderOne(std::move(effect));
  return renderAllPrograms(std::move(effect));
}

}  // namespace

// Builds a list of places relative to the folder of the running program and returns the first that
// holds the library, so the order is the order of preference. An empty result means none was
// found, which run reports.
std::string defaultPluginPath() {
  const std::string name = std::string("Tonmark") + platform::libraryFileSuffix();
  const std::string here = platform::moduleFolder();
  std::vector<std::string> candidates;
  // If the folder is unknown, these relative places are skipped and only the build folder, when
  // compiled in, is left to try.
  if (!here.empty()) {
    const std::filesystem::path dir(here);
    candidates.push_back((dir / name).string());
    candidates.push_back((dir / "Tonmark" / name).string());
    candidates.push_back((dir / ".." / "Tonmark" / name).string());
    // Installed: /usr/bin beside /usr/lib/vst (the package), ~/.local/bin
    // beside ~/.vst (scripts/install.sh).
    candidates.push_back((dir / ".." / "lib" / "vst" / "Tonmark" / name).string());
    candidates.push_back((dir / ".." / ".." / ".vst" / "Tonmark" / name).string());
  }
#ifdef TONMARK_BUILD_PLUGIN_DIR
  candidates.push_back((std::filesystem::path(TONMARK_BUILD_PLUGIN_DIR) / name).string());
#endif
  for (const std::string& c : candidates) {
    // Takes the ".." parts out of the path for display: "/usr/bin/../lib/vst" becomes
    // "/usr/lib/vst".
    if (platform::fileExists(c)) return std::filesystem::path(c).lexically_normal().string();
  }
  return {};
}

int runRender(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool progress) {
  Options options;
  std::optional<Failure> failure = parseArgs(args, options);
  // A parse failure goes first, so --help together with a wrong option gives the error and not the
  // help text.
  if (!failure && options.help) {
    out << helpText();
    return kExitOk;
  }
  if (!failure) {
    // The Renderer lives only within this block, so its library member is destroyed before the
    // message is printed. The failure holds its own copy of the text and outlasts it.
    Renderer renderer(options, out, err, progress);
    failure = renderer.run();
  }
  if (failure) {
    err << "tonmark-render: " << failure->message << '\n';
    // The usage lines help only when the command line was wrong; after a failed run they would
    // bury the message.
    if (failure->status == kExitUsage) err << synopsis();
    return failure->status;
  }
  return kExitOk;
}

}  // namespace render
