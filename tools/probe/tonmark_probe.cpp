// tonmark-probe [plug-in file]
// Loads the built plug-in as a host does and prints what it announces: its
// names and versions, the AEffect record, the parameters and the programs,
// and the level of one short test block.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/files.h"
#include "platform/module_path.h"
#include "vst/aeffect.h"

namespace {

// Handed to the plug-in's main as its way to call the host. It answers the version query with 2300
// and all else with 0, so the plug-in can count on no host service.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2300 : 0;
}

// Fills in the arguments an opcode does not use with zeros, so calls name only what matters. The
// meaning of index, value, ptr and opt depends on the opcode.
VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                   float opt = 0.0f) {
  return e->dispatcher(e, opcode, index, value, ptr, opt);
}

// Fetches a string by letting the plug-in write into a local buffer. The index picks the parameter
// or program for opcodes that need one.
std::string text(AEffect* e, VstInt32 opcode, VstInt32 index = 0) {
  // Zeroed first, so an opcode the plug-in ignores gives an empty string instead of stray bytes;
  // the "(no name)" case below relies on that.
  char buffer[256] = {};
  dispatch(e, opcode, index, 0, buffer);
  // Ends the string inside the buffer even if the plug-in filled all 256 bytes without a
  // terminator.
  buffer[sizeof buffer - 1] = 0;
  return buffer;
}

// Goes from the top byte to the lowest: 0x54657374 gives "Test". Anything outside printable ASCII
// shows as '?', so the result is 4 characters long whatever the ID.
std::string fourChars(VstInt32 id) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
    s += (c >= 32 && c < 127) ? c : '?';
  }
  return s;
}

// Lists set bits in the order of the table, with ", " between names. Unlisted bits leave no trace
// here, which is why the number is printed beside the names.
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

}  // namespace

// The plug-in built here, else an installed one: /usr/bin beside
// /usr/lib/vst (the package), ~/.local/bin beside ~/.vst (scripts/install.sh).
static std::string defaultPluginPath() {
  const std::string name = std::string("Tonmark") + platform::libraryFileSuffix();
  const std::string built = std::string(TONMARK_PLUGIN_DIR "/") + name;
  if (platform::fileExists(built)) return built;
  const std::string here = platform::moduleFolder();
  // An unknown module folder would turn the relative parts into paths from the root, so only the
  // build path is left then.
  if (!here.empty()) {
    for (const char* folder : {"/../lib/vst/Tonmark/", "/../../.vst/Tonmark/"}) {
      const std::string installed = here + folder + name;
      if (platform::fileExists(installed)) return installed;
    }
  }
  // Returned although no such file exists, so that the load error below shows where the plug-in
  // was expected.
  return built;
}

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  // Help, a second argument and an unknown option all end here. A lone "-" is no option and goes
  // on as a path.
  if (first == "-h" || first == "--help" || argc > 2 || (first.size() > 1 && first[0] == '-')) {
    std::fputs("usage: tonmark-probe [PLUGIN_LIBRARY]\n"
               "  Loads the plug-in (default: the one built here) as a host does and prints what it\n"
               "  announces. Exit status: 0 done, 1 failed, 2 wrong command line.\n",
               first == "-h" || first == "--help" ? stdout : stderr);
    // Stream and status follow the same test: "--help" writes to stdout and returns 0, while "-x"
    // or two paths write to stderr and return 2.
    return first == "-h" || first == "--help" ? 0 : 2;
  }
  std::string path = argc > 1 ? argv[1] : defaultPluginPath();
  std::string error;
  void* library = platform::loadLibrary(path, &error);
  if (library == nullptr) {
    std::fprintf(stderr, "tonmark-probe: cannot load %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  using MainProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);
  auto entry = reinterpret_cast<MainProc>(platform::librarySymbol(library, "main"));
  if (entry == nullptr) {
    std::fprintf(stderr, "tonmark-probe: %s exports no main\n", path.c_str());
    return 1;
  }
  AEffect* e = entry(host);
  // Null is tested first, then the magic number, before any function pointer in the record is
  // used.
  if (e == nullptr || e->magic != kEffectMagic) {
    std::fprintf(stderr, "tonmark-probe: main gave no effect\n");
    return 1;
  }

  std::printf("Plug-in      %s\n", path.c_str());
  std::printf("Effect       %s\n", text(e, effGetEffectName).c_str());
  std::printf("Product      %s\n", text(e, effGetProductString).c_str());
  // The dispatcher returns a pointer-sized integer, so results are cast to int to match %d on
  // 64-bit systems.
  std::printf("Vendor       %s, version %d\n", text(e, effGetVendorString).c_str(),
              static_cast<int>(dispatch(e, effGetVendorVersion)));
  std::printf("VST version  %d\n", static_cast<int>(dispatch(e, effGetVstVersion)));
  std::printf("Category     %d\n", static_cast<int>(dispatch(e, effGetPlugCategory)));
  std::printf("Unique ID    0x%08X '%s'\n", static_cast<unsigned>(e->uniqueID), fourChars(e->uniqueID).c_str());
  std::printf("Version      %d\n", static_cast<int>(e->version));
  std::printf("Inputs       %d, outputs %d\n", static_cast<int>(e->numInputs), static_cast<int>(e->numOutputs));
  std::printf("Flags        %d (%s)\n", static_cast<int>(e->flags), flagNames(e->flags).c_str());
  std::printf("Programs     %d, parameters %d\n", static_cast<int>(e->numPrograms),
              static_cast<int>(e->numParams));

  std::printf("\nParameters\n");
  for (VstInt32 i = 0; i < e->numParams; ++i) {
    std::string display = text(e, effGetParamDisplay, i);
    std::string label = text(e, effGetParamLabel, i);
    // The value is printed as the raw parameter number, then as the plug-in's own text. The blank
    // before the label appears only if there is a label.
    std::printf("  %2d  %-14s %8.4f  %s%s%s\n", static_cast<int>(i), text(e, effGetParamName, i).c_str(),
                static_cast<double>(e->getParameter(e, i)), display.c_str(), label.empty() ? "" : " ",
                label.c_str());
  }

  std::printf("\nPrograms\n");
  for (VstInt32 p = 0; p < e->numPrograms; ++p) {
    std::string name = text(e, effGetProgramNameIndexed, p);
    std::printf("  %2d  %s\n", static_cast<int>(p), name.empty() ? "(no name)" : name.c_str());
  }

  // One block of a 110 Hz tone at 44100 Hz through the current program.
  constexpr VstInt32 kFrames = 4410;
  std::vector<float> in(kFrames), left(kFrames), right(kFrames);
  // 4410 frames at 44100 Hz last 0.1 s and hold 11 whole cycles. A peak of 0.5 is about -6 dBFS.
  for (VstInt32 i = 0; i < kFrames; ++i) {
    in[i] = 0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 110.0 * i / 44100.0));
  }
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {left.data(), right.data()};
  dispatch(e, effOpen);
  // The rate travels in the float argument and the block size in value. Both are sent while
  // processing is off; effMainsChanged with 1 then switches it on, and with 0 off again after the
  // block.
  dispatch(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
  dispatch(e, effSetBlockSize, 0, kFrames);
  dispatch(e, effMainsChanged, 0, 1);
  e->processReplacing(e, inputs, outputs, kFrames);
  dispatch(e, effMainsChanged, 0, 0);
  double peak = 0.0;
  // Only the left output is measured; the right one exists because the effect is given two output
  // buffers.
  for (float v : left) peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
  std::printf("\nTest block   %d frames of 110 Hz at -6 dBFS, output peak %.4f\n", static_cast<int>(kFrames), peak);

  // effClose makes the effect release itself, so e must not be used afterwards. It has to come
  // before freeLibrary, since the dispatcher's code is in that library.
  dispatch(e, effClose);
  platform::freeLibrary(library);
  return 0;
}
