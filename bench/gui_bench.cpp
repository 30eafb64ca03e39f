// Speed of the software renderer: a full editor picture, text, and one knob
// redrawn at idle (what a drag costs per mouse move).
#include <benchmark/benchmark.h>

#include <vector>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/cparamdisplay.h"

namespace {

CBitmap* solid(int32_t w, int32_t h, uint32_t colour) {
  auto* b = new CBitmap;
  b->setImage(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
  return b;
}

// An editor of 600 by 300 with eleven knobs over a background and eleven
// parameter displays, like a typical skin.
struct Editor {
  CFrame frame{{0, 0, 600, 300}, nullptr, nullptr};
  std::vector<CKnob*> knobs;
  Editor() {
    CBitmap* back = solid(600, 300, 0x303840);
    CBitmap* strip = solid(48, 48 * 32, 0x00FF00);
    frame.setBackground(back);
    for (int32_t i = 0; i < 11; ++i) {
      int32_t x = 10 + i * 53;
      auto* k = new CAnimKnob({x, 40, x + 48, 88}, nullptr, i, 32, 48, strip, {x, 40});
      frame.addView(k);
      knobs.push_back(k);
      auto* d = new CParamDisplay({x, 100, x + 48, 116});
      d->setValue(0.5f);
      frame.addView(d);
    }
    back->forget();
    strip->forget();
  }
};

void BM_RenderWholeEditor(benchmark::State& state) {
  Editor e;
  for (auto _ : state) benchmark::DoNotOptimize(e.frame.render().pixels.data());
}
BENCHMARK(BM_RenderWholeEditor);

void BM_IdleAfterOneKnobMoved(benchmark::State& state) {
  Editor e;
  e.frame.render();
  float v = 0.0f;
  for (auto _ : state) {
    v = v > 1.0f ? 0.0f : v + 0.01f;
    e.knobs[5]->setValue(v);
    e.frame.idle();
  }
}
BENCHMARK(BM_IdleAfterOneKnobMoved);

void BM_IdleWithNothingChanged(benchmark::State& state) {
  Editor e;
  e.frame.render();
  for (auto _ : state) e.frame.idle();
}
BENCHMARK(BM_IdleWithNothingChanged);

void BM_DrawString(benchmark::State& state) {
  PixelBuffer buffer(200, 20);
  CDrawContext context(&buffer);
  context.setFont(3);
  for (auto _ : state) context.drawString("Comp.Ratio:4.0:1", {0, 0, 200, 20});
}
BENCHMARK(BM_DrawString);

void BM_FillEllipse(benchmark::State& state) {
  PixelBuffer buffer(200, 200);
  CDrawContext context(&buffer);
  for (auto _ : state) context.fillEllipse({0, 0, 200, 200});
}
BENCHMARK(BM_FillEllipse);

}  // namespace

BENCHMARK_MAIN();
