// The editor's idle in a real X11 window (a private Xvfb, as in the window
// tests) against the same editor without a window. With nothing changing,
// an idle draws nothing and asks the server nothing: it only looks for
// pending events. After one knob change it draws the knob and its hint,
// puts the pixels and waits for the server once.
//   build/release/bench/window_bench

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gui/cframe.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/window/x11_fixture.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Editor {
  explicit Editor(bool inWindow) {
    setenv("TONMARK_MESSAGE_LOG", "/dev/null", 1);
    effect = std::make_unique<AmpEffect>(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    ERect* r = nullptr;
    effect->getEditor()->getRect(&r);
    void* window = nullptr;
    if (inWindow) {
      connection = std::make_unique<xtest::Connection>();
      window = reinterpret_cast<void*>(connection->createHostWindow(r->right, r->bottom));
    }
    effect->dispatcher(effEditOpen, 0, 0, window, 0);
    for (int i = 0; i < 3; ++i) idle();
  }
  void idle() { effect->dispatcher(effEditIdle, 0, 0, nullptr, 0); }
  std::unique_ptr<xtest::Connection> connection;
  std::unique_ptr<AmpEffect> effect;
};

void idleWithNothingChanged(benchmark::State& state, bool inWindow) {
  if (inWindow && !xtest::serverAvailable()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  Editor editor(inWindow);
  for (auto _ : state) editor.idle();
}

void idleAfterOneKnobMoved(benchmark::State& state, bool inWindow) {
  if (inWindow && !xtest::serverAvailable()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  Editor editor(inWindow);
  float value = 0.0f;
  for (auto _ : state) {
    value = value > 0.9f ? 0.0f : value + 0.05f;
    editor.effect->setParameter(6, value);
    editor.idle();  // draws and puts the pixels
    editor.idle();  // the server has them
  }
}

BENCHMARK_CAPTURE(idleWithNothingChanged, X11Window, true);
BENCHMARK_CAPTURE(idleWithNothingChanged, Offscreen, false);
BENCHMARK_CAPTURE(idleAfterOneKnobMoved, X11Window, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(idleAfterOneKnobMoved, Offscreen, false)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
