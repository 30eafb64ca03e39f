// Any text as a skin file: the amplifier editor opens on it (or refuses
// it), draws it, follows a refresh of every parameter and a few mouse
// gestures, and closes, without touching memory it does not own. The skin
// folder holds a few small bitmaps the skin may name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ampeditor/amp_editor.h"
#include "gui/cframe.h"
#include "gui/headless_backend.h"
#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "vst/audio_effect_x.h"

namespace {

class FuzzEffect : public AudioEffectX {
 public:
  FuzzEffect() : AudioEffectX(nullptr, 1, 11) {}
  void setParameter(VstInt32 index, float value) override {
    if (index >= 0 && index < 11) values[index] = value;
    // Forwarded even when the index is out of range, so the editor has to cope with indices that
    // the effect itself ignores.
    if (editor != nullptr) editor->setParameter(index, value);
  }
  float getParameter(VstInt32 index) override { return index >= 0 && index < 11 ? values[index] : 0.0f; }
  float values[11] = {0.5f, 1.0f, 0.0f, 0.25f, 0.75f, 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.6f};
};

void writeBmp(const std::string& path, int32_t width, int32_t height, uint32_t rgb) {
  // Bitmap rows are padded to a multiple of four bytes: one pixel takes 3 bytes and gets a row of
  // 4, while 12 pixels fill 36 exactly.
  const uint32_t row = static_cast<uint32_t>((width * 3 + 3) & ~3);
  std::vector<uint8_t> out(54, 0);
  // Stores header fields with the lowest byte first, as the bitmap format requires.
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, 54 + row * static_cast<uint32_t>(height), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<uint32_t>(width), 4);
  put(22, static_cast<uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (int32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < row; ++x) {
      const int channel = static_cast<int>(x % 3);
      // The shift by channel writes blue, then green, then red, and the padding bytes are zero.
      out.push_back(x < static_cast<uint32_t>(width) * 3 ? static_cast<uint8_t>(rgb >> (8 * channel)) : 0);
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()),
                                              static_cast<std::streamsize>(out.size()));
}

// Built once and kept for the whole run: the bitmaps, effect and editor are shared by all inputs,
// and only the skin file is rewritten. Parameter values therefore carry over from one input to the
// next.
struct Setup {
  std::string skinFile;
  FuzzEffect* effect = nullptr;
  AmpEditor* editor = nullptr;

  Setup() {
    platform::setMessageSink([](void*, const char*, const char*) {}, nullptr);
    // The build's scratch folder when the test command runs the target, so
    // that two builds fuzzing at once never share the skin.
    const char* scratch = std::getenv("TEST_TMPDIR");
    const std::filesystem::path plugin =
        (scratch != nullptr && *scratch != '\0' ? std::filesystem::path(scratch)
                                                 : std::filesystem::temp_directory_path()) /
        "tonmark_skin_editor_fuzz";
    const std::filesystem::path skin = plugin / "skin";
    std::filesystem::create_directories(skin);
    const std::string folder = skin.string() + "/";
    writeBmp(folder + "a.bmp", 64, 48, 0x336699);
    writeBmp(folder + "b.bmp", 12, 40, 0x00FF00);
    writeBmp(folder + "c.bmp", 1, 1, 0xFFFFFF);
    skinFile = folder + "skin.xml";
    // A minimal skin stands in place before the editor is constructed.
    std::ofstream(skinFile) << "<GUI/>";
    effect = new FuzzEffect;
    editor = new AmpEditor(effect, platform::PluginPlaces(plugin.string(), platform::SettingsStore((plugin / "settings").string())));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Setup setup;
  // Opening truncates the file, so a shorter input leaves no tail of the last one. The temporary
  // stream closes at the end of the statement, which puts the bytes on disk before the editor
  // opens the skin.
  std::ofstream(setup.skinFile, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                        static_cast<std::streamsize>(size));
  AmpEditor& editor = *setup.editor;
  if (editor.open(nullptr)) {
    CFrame* frame = editor.getFrame();
    frame->render();
    // An index below the range is not stored but still reaches the editor.
    setup.effect->setParameter(-1, 0.0f);
    setup.effect->setParameter(3, 0.9f);
    // The gestures need the headless backend; with another one they are skipped and the rest still
    // runs.
    if (auto* backend = dynamic_cast<HeadlessBackend*>(frame->getBackend())) {
      backend->mouseMove({10, 10});
      backend->drag({10, 10}, {12, 2});
      backend->doubleClick({30, 20});
    }
    editor.idle();
  }
  // Also called when open refused the skin, so that each input starts from a closed editor.
  editor.close();
  return 0;
}
