/*
 * Checks the command line, loads one VST 2 plug-in and prints what it reports about itself.
 * runProbe settles on a path, opens the library, calls its exported main with the host callback
 * and wraps the returned effect in a PluginInstance, which printReport then queries and runs for
 * one block. Each failure ends the run with a message on err and its own exit status. The effect's
 * code lives in the library, so the instance has to be destroyed while the library is still open.
 */
#include "tools/probe/probe_app.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "plugin/exit_status.h"
#include "tools/common/input_file.h"
#include "tools/common/vst_host.h"
#include "vst/aeffect.h"

namespace probe {
namespace {

// The plug-in calls this back, possibly while main is still building the effect. Only the version
// query gets a real answer; 0 for every other opcode tells the plug-in that the host does nothing
// for it.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2300 : 0;
}

// Reads the ID from its highest byte down, so 0x41424344 gives "ABCD". Bytes outside 32 to 126
// become '?', which keeps control characters out of the report.
std::string fourChars(VstInt32 id) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// Joins the names of the set bits in table order. A bit missing from the table adds nothing, so
// the caller prints the raw number as well; 0 gives an empty string.
std::string flagNames(VstInt32 flags) {
  struct Flag {
    VstInt32 bit;
    const char* name;
  };
  const Flag known[] = {{effFlagsHasEditor, "has editor"},
                        {effFlagsCanMono, "can mono"},
                        {effFlagsCanReplacing, "can process replacing"},
                        {effFlagsProgramChunks, "programs are chunks"},
                        {effFlagsIsSynth, "is synth"},
                        {effFlagsNoSoundInStop, "no sound in stop"}};
  std::string s;
  for (const Flag& f : known) {
    if (flags & f.bit) s += (s.empty() ? "" : ", ") + std::string(f.name);
  }
  return s;
}

// The plug-in built here, else an installed one: /usr/bin beside
// /usr/lib/vst (the package), ~/.local/bin beside ~/.vst (scripts/install.sh).
std::string defaultPluginPath() {
  const std::string name = std::string("Tonmark") + platform::libraryFileSuffix();
  const std::string built = std::string(TONMARK_PLUGIN_DIR "/") + name;
  if (platform::fileExists(built)) return built;
  const std::string here = platform::moduleFolder();
  // With an empty folder the paths below would start at the file system root, so the installed
  // places are skipped.
  if (!here.empty()) {
    for (const char* folder : {"/../lib/vst/Tonmark/", "/../../.vst/Tonmark/"}) {
      const std::string installed = here + folder + name;
      if (platform::fileExists(installed)) return installed;
    }
  }
  // Nothing was found: the build path is returned anyway, so the later error message names a
  // definite file.
  return built;
}

void printReport(std::FILE* out, const std::string& path, vsthost::PluginInstance& e) {
  std::fprintf(out, "Plug-in      %s\n", path.c_str());
  std::fprintf(out, "Effect       %s\n", e.effectName().c_str());
  std::fprintf(out, "Product      %s\n", e.productString().c_str());
  std::fprintf(out, "Vendor       %s, version %d\n", e.vendorString().c_str(), e.vendorVersion());
  std::fprintf(out, "VST version  %d\n", e.vstVersion());
  std::fprintf(out, "Category     %d\n", e.category());
  const auto id = static_cast<VstInt32>(e.uniqueId());
  std::fprintf(out, "Unique ID    0x%08X '%s'\n", static_cast<unsigned>(id), fourChars(id).c_str());
  std::fprintf(out, "Version      %d\n", static_cast<int>(e.version()));
  std::fprintf(out, "Inputs       %d, outputs %d\n", e.numInputs(), e.numOutputs());
  std::fprintf(out, "Flags        %d (%s)\n", static_cast<int>(e.flags()), flagNames(e.flags()).c_str());
  std::fprintf(out, "Programs     %d, parameters %d\n", e.numPrograms(), e.numParams());

  // The parameters and programs are listed before the test block runs, so processing cannot affect
  // the values shown.
  std::fprintf(out, "\nParameters\n");
  for (int i = 0; i < e.numParams(); ++i) {
    const std::string display = e.parameterDisplay(i);
    const std::string label = e.parameterLabel(i);
    std::fprintf(out, "  %2d  %-14s %8.4f  %s%s%s\n", i, e.parameterName(i).c_str(),
                 static_cast<double>(e.parameter(i)), display.c_str(), label.empty() ? "" : " ", label.c_str());
  }

  std::fprintf(out, "\nPrograms\n");
  for (int p = 0; p < e.numPrograms(); ++p) {
    const std::string name = e.programNameIndexed(p);
    std::fprintf(out, "  %2d  %s\n", p, name.empty() ? "(no name)" : name.c_str());
  }

  // One block of a 110 Hz tone at 44100 Hz through the current program.
  constexpr int kFrames = 4410;
  std::vector<float> in(kFrames), left(kFrames), right(kFrames);
  // 4410 frames are a tenth of a second, exactly 11 cycles of 110 Hz. The amplitude of 0.5 is the
  // -6 dBFS named in the report, and both inputs share this one buffer.
  for (int i = 0; i < kFrames; ++i) {
    in[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 110.0 * i / 44100.0));
  }
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  // Rate and block size are set while the effect is still suspended, so it can prepare for them
  // before resume.
  e.setSampleRate(44100.0f);
  e.setBlockSize(kFrames);
  e.resume();
  e.process(inputs, outputs, kFrames);
  e.suspend();
  double peak = 0.0;
  // The peak is taken from the left output alone, as an absolute value, so negative swings count
  // too.
  for (float v : left) peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
  std::fprintf(out, "\nTest block   %d frames of 110 Hz at -6 dBFS, output peak %.4f\n", kFrames, peak);
}

}  // namespace

int runProbe(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  static const char* const kUsage = "usage: tonmark-probe [PLUGIN_LIBRARY]\n";
  const std::string first = args.empty() ? "" : args[0];
  // Help is tested before the other checks, so "--help" followed by extra arguments still succeeds
  // and prints to out.
  if (first == "-h" || first == "--help") {
    std::fputs(kUsage, out);
    std::fputs("  Loads the plug-in (default: the one built here) as a host does and prints what it\n"
               "  announces.\n\n",
               out);
    std::fputs(plugin::kExitStatusHelp, out);
    return plugin::kExitOk;
  }
  // What was wrong, then the usage.
  std::string wrong;
  for (const std::string& a : args) {
    // Only the first unknown option is kept for the message. A lone "-" has size 1 and passes as a
    // path.
    if (a.size() > 1 && a[0] == '-' && wrong.empty()) wrong = "unknown option '" + a + "'";
  }
  // An unknown option takes precedence over the count. Two plain paths give "one PLUGIN_LIBRARY,
  // not 2 arguments".
  if (wrong.empty() && args.size() > 1) {
    wrong = "one PLUGIN_LIBRARY, not " + std::to_string(args.size()) + " arguments";
  }
  if (!wrong.empty()) {
    std::fprintf(err, "tonmark-probe: %s\n%s", wrong.c_str(), kUsage);
    return plugin::kExitUsage;
  }
  const std::string path = !args.empty() ? args[0] : defaultPluginPath();
  std::string error;
  if (!toolfiles::inputOpens(path, "the plug-in", error)) {
    std::fprintf(err, "tonmark-probe: %s\n", error.c_str());
    return plugin::kExitFailed;
  }
  vsthost::PluginLibrary library;
  if (!library.open(path, error)) {
    std::fprintf(err, "tonmark-probe: cannot load %s: %s\n", path.c_str(), error.c_str());
    return plugin::kExitFailed;
  }
  using MainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);
  auto entry = reinterpret_cast<MainProc>(library.symbol("main"));
  if (entry == nullptr) {
    std::fprintf(err, "tonmark-probe: %s exports no main\n", path.c_str());
    return plugin::kExitFailed;
  }
  AEffect* e = entry(host);
  // The magic number is checked before anything is called through e, because a main that is no VST
  // entry point could return any pointer.
  if (e == nullptr || e->magic != kEffectMagic) {
    std::fprintf(err, "tonmark-probe: main gave no effect\n");
    return plugin::kExitFailed;
  }
  // Opened, reported, closed (which deletes the effect) before the library
  // goes.
  auto instance = std::make_unique<vsthost::PluginInstance>(e);
  printReport(out, path, *instance);
  instance.reset();
  return plugin::kExitOk;
}

}  // namespace probe
