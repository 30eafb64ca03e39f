// The skin editor on the shipped default skin (the plug-in folder of the
// build):
//   build/release/bench/editor_bench
// HandOver is what the audio thread pays when a host automates: the
// editor's setParameter from another thread. IdleAfterChange is the
// editor's idle that applies one such change and redraws what it marked.
// Open is a whole build pass: skin file, bitmaps, views.

#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "gui/cframe.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/plugin_places.h"
#include "platform/settings.h"
#include "plugin/amp_effect.h"
#include "skin/parameter_handover.h"
#include "skin/skin_editor.h"

namespace {

VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Plugin {
  Plugin() {
    platform::setMessageSink([](void*, const char*, const char*) {}, nullptr);
    effect = new AmpEffect(host, createAmpEditor,
                           platform::PluginPlaces(TONMARK_PLUGIN_DIR, platform::SettingsStore(std::string(TONMARK_PLUGIN_DIR) + "/bench_settings")));
    editor = dynamic_cast<SkinEditor*>(effect->getEditor());
  }
  ~Plugin() { delete effect; }
  AmpEffect* effect;
  SkinEditor* editor;
};

void HandOver(benchmark::State& state) {
  ParameterHandover handover;
  float v = 0.0f;
  for (auto _ : state) {
    handover.post(9, v);
    v = v < 1.0f ? v + 0.001f : 0.0f;
  }
}
BENCHMARK(HandOver);

void IdleAfterChange(benchmark::State& state) {
  Plugin plugin;
  if (plugin.editor == nullptr || !plugin.editor->open(nullptr)) {
    state.SkipWithError("the default skin does not open");
    return;
  }
  plugin.editor->getFrame()->render();
  float v = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    std::thread audio([&] { plugin.effect->setParameter(9, v); });
    audio.join();
    state.ResumeTiming();
    plugin.editor->idle();
    v = v < 1.0f ? v + 0.01f : 0.0f;
  }
}
BENCHMARK(IdleAfterChange)->Unit(benchmark::kMicrosecond);

void Open(benchmark::State& state) {
  Plugin plugin;
  for (auto _ : state) {
    if (plugin.editor == nullptr || !plugin.editor->open(nullptr)) {
      state.SkipWithError("the default skin does not open");
      return;
    }
    plugin.editor->close();
  }
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
