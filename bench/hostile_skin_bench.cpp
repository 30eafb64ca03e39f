// The worst skin folders under each of the skin engine's caps, built in a
// scratch plug-in folder and opened the way a host opens the editor (the
// size pass at construction, then a build pass):
//   build/release/bench/hostile_skin_bench
// Each case is a file just below a cap: skin.xml holds at most
// kMaxXmlFileBytes (4 MiB), so do wizard files; bitmaps at most
// kMaxBitmapFileBytes and the load kMaxLoadPixels. Every case should open in
// well under a second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "skin/xml_reader.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

constexpr std::size_t kCap = kMaxXmlFileBytes - 4096;

// A 1-by-1 24-bit bitmap.
std::string tinyBitmap() {
  std::string b = "BM";
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&b](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  put32(58); put32(0); put32(54);
  put32(40); put32(1); put32(1); put16(1); put16(24); put32(0); put32(4); put32(0); put32(0); put32(0); put32(0);
  b += std::string(4, '\x40');
  return b;
}

// An RLE8 bitmap of 16384 x 4095 in runs of 255 pixels: half a megabyte
// for 64 M pixels.
std::string hugeRleBitmap() {
  std::string b = "BM";
  auto put32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&b](uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  };
  const uint32_t width = 16384, height = 4095;  // with the background, just within the budget
  std::string data;
  for (uint32_t row = 0; row < height; ++row) {
    for (int run = 0; run < 64; ++run) data += std::string("\xFF\x01", 2);  // 255 pixels of colour 1
    data += std::string("\x00\x00", 2);
  }
  data += std::string("\x00\x01", 2);
  const uint32_t offset = 14 + 40 + 256 * 4;
  put32(offset + static_cast<uint32_t>(data.size())); put32(0); put32(offset);
  put32(40); put32(width); put32(height); put16(1); put16(8); put32(1); put32(static_cast<uint32_t>(data.size()));
  put32(0); put32(0); put32(256); put32(0);
  for (int i = 0; i < 256; ++i) put32(static_cast<uint32_t>(i * 0x010101));
  return b + data;
}

class Folder {
 public:
  explicit Folder(const std::string& name) {
    root_ = std::filesystem::temp_directory_path() / ("tonmark_hostile_bench_" + name);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "skin");
    write("skin/back.bmp", tinyBitmap());
  }
  ~Folder() { std::filesystem::remove_all(root_); }
  void write(const std::string& relative, const std::string& bytes) {
    std::filesystem::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << bytes;
  }
  std::string plugin() const { return root_.string() + platform::pathSeparator(); }

 private:
  std::filesystem::path root_;
};

// Opens the editor on the folder's skin once per iteration; reports the
// size of skin.xml and the messages a load showed.
void openSkin(benchmark::State& state, const std::string& name, const std::function<void(Folder&)>& make) {
  Folder folder(name);
  make(folder);
  static int messages = 0;
  messages = 0;
  // TONMARK_BENCH_MESSAGES=1 prints the first messages of a case.
  platform::setMessageSink(
      [](void*, const char* title, const char* text) {
        if (++messages <= 3 && std::getenv("TONMARK_BENCH_MESSAGES") != nullptr) std::fprintf(stderr, "%s: %s\n", title, text);
      },
      nullptr);
  const platform::PluginPlaces places(folder.plugin(), platform::SettingsStore(folder.plugin() + "settings"));
  for (auto _ : state) {
    messages = 0;
    AmpEffect* effect = new AmpEffect(host, createAmpEditor, places);
    auto* editor = dynamic_cast<SkinEditor*>(effect->getEditor());
    if (editor == nullptr || !editor->open(nullptr)) {
      delete effect;
      state.SkipWithError("the skin does not open");
      break;
    }
    editor->close();
    delete effect;
  }
  state.counters["skin_xml_bytes"] = static_cast<double>(std::filesystem::file_size(folder.plugin() + "skin/skin.xml"));
  state.counters["messages"] = messages;
  platform::setMessageSink(nullptr, nullptr);
}

const char* kHead = "<GUI><background filename=\"back.bmp\"/>\n";

// Distinct names, as many as fit: every definition is new.
void ManyConstants(benchmark::State& state) {
  openSkin(state, "constants", [](Folder& f) {
    std::string xml = kHead;
    xml += "<CONSTANTS>\n";
    for (int i = 0; xml.size() < kCap; ++i) {
      xml += 'N';
      xml += std::to_string(i);
      xml += '\n';
    }
    xml += "</CONSTANTS>\n<knob x=\"N1\" y=\"N2\" w=\"N3\" h=\"N4\" id=\"0\" bitmap_handle=\"back.bmp\"/></GUI>\n";
    f.write("skin/skin.xml", xml);
  });
}
BENCHMARK(ManyConstants)->Unit(benchmark::kMillisecond);

// Each statement reads the one before: one look-up per definition.
void ConstantChain(benchmark::State& state) {
  openSkin(state, "chain", [](Folder& f) {
    std::string xml = kHead;
    xml += "<CONSTANTS>\nC0 = 1\n";
    for (int i = 1; xml.size() < kCap; ++i) {
      xml += 'C';
      xml += std::to_string(i);
      xml += "=C";
      xml += std::to_string(i - 1);
      xml += "+1\n";
    }
    xml += "</CONSTANTS></GUI>\n";
    f.write("skin/skin.xml", xml);
  });
}
BENCHMARK(ConstantChain)->Unit(benchmark::kMillisecond);

// A wizard file at the cap (1024 presets of many settings) named by as many
// wizards as the case, and by as many wizards as skin.xml holds.
void wizardSkin(Folder& f, int wizards) {
  std::string presets = "<settings>\n";
  for (int p = 0; presets.size() < kCap; ++p) {
    presets += "<PRESET name=\"preset " + std::to_string(p) + "\">";
    for (int s = 0; s < 40; ++s) presets += "<SET param=\"" + std::to_string(s % 11) + "\" value=\"0.5\"/>";
    presets += "</PRESET>\n";
  }
  presets += "</settings>\n";
  f.write("skin/presets.xml", presets);
  std::string xml = kHead;
  for (int w = 0; w < wizards && xml.size() < kCap; ++w) {
    xml += "<wizard x=\"0\" y=\"0\" w=\"1\" h=\"1\" source=\"skin\\presets.xml\"/>\n";
  }
  xml += "</GUI>\n";
  f.write("skin/skin.xml", xml);
}

void WizardFile300(benchmark::State& state) {
  openSkin(state, "wizard300", [](Folder& f) { wizardSkin(f, 300); });
}
BENCHMARK(WizardFile300)->Unit(benchmark::kMillisecond);

void WizardFileEveryWizard(benchmark::State& state) {
  openSkin(state, "wizardmax", [](Folder& f) { wizardSkin(f, 1 << 30); });
}
BENCHMARK(WizardFileEveryWizard)->Unit(benchmark::kMillisecond);

// A few kilobytes that claim 64 M pixels, under four names, and four copies.
void HugeBitmaps(benchmark::State& state) {
  openSkin(state, "bitmaps", [](Folder& f) {
    const std::string huge = hugeRleBitmap();
    std::string xml = kHead;
    for (const char* name : {"a.bmp", "./a.bmp", "././a.bmp", "./././a.bmp", "b.bmp", "c.bmp", "d.bmp"}) {
      xml += std::string("<knob x=\"0\" y=\"0\" w=\"1\" h=\"1\" id=\"0\" bitmap_handle=\"") + name + "\"/>\n";
    }
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp"}) f.write(std::string("skin/") + name, huge);
    xml += "</GUI>\n";
    f.write("skin/skin.xml", xml);
  });
}
BENCHMARK(HugeBitmaps)->Unit(benchmark::kMillisecond);

// As many small objects as skin.xml holds.
void ManyObjects(benchmark::State& state) {
  openSkin(state, "objects", [](Folder& f) {
    std::string xml = kHead;
    while (xml.size() < kCap) xml += "<knob x=\"1\" y=\"2\" w=\"3\" h=\"4\" id=\"5\" bitmap_handle=\"back.bmp\"/>\n";
    xml += "</GUI>\n";
    f.write("skin/skin.xml", xml);
  });
}
BENCHMARK(ManyObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
