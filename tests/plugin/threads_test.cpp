// The real effect with its editor under threads, as hosts drive it: blocks
// on the audio thread, automation on a thread of its own, the editor (open,
// with its idle) changing and reading values on the GUI thread, and a third
// thread switching programs and saving chunks. The test command runs it under ThreadSanitizer
// (stage "tsan"); in every build it checks that afterwards the chain, the
// controls and the sound all follow the values getParameter reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dsp/amp_chain.h"
#include "gui/aeffguieditor.h"
#include "gui/cframe.h"
#include "gui/cknob.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

uint32_t nextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

float randomValue(uint32_t& seed) {
  // Now and then a value no host should send.
  switch (nextRandom(seed) % 64) {
    case 0: return std::numeric_limits<float>::quiet_NaN();
    case 1: return -0.5f;
    case 2: return 7.0f;
    default: return static_cast<float>(nextRandom(seed) % 1001) / 1000.0f;
  }
}

// A bank of sixteen distinct programs.
std::vector<char> bank() {
  std::vector<char> data(AmpEffect::kBankChunkSize, 0);
  for (int p = 0; p < AmpEffect::kNumPrograms; ++p) {
    ProgramRecord r{};
    std::snprintf(r.name, sizeof r.name, "Program %d", p);
    for (int i = 0; i < AmpEffect::kNumParams; ++i) r.values[i] = static_cast<float>((p * 7 + i * 3) % 11) / 10.0f;
    std::memcpy(data.data() + p * AmpEffect::kProgramChunkSize, &r, sizeof r);
  }
  return data;
}

void signal(std::vector<float>& v, uint32_t seed) {
  for (float& x : v) x = static_cast<float>(nextRandom(seed) % 2001) / 2000.0f - 0.5f;
}


TEST(EffectThreads, ThreeWritersAndTheAudioThreadLeaveOneConsistentState) {
  auto* effect = new AmpEffect(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  std::vector<char> programs = bank();
  effect->setChunk(programs.data(), AmpEffect::kBankChunkSize, false);
  effect->setSampleRate(44100.0f);
  effect->resume();

  std::atomic<int> writersLeft{3};
  std::atomic<bool> stop{false};
  std::atomic<int> nonFinite{0};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<float> l(256), r(256), o0(256), o1(256);
    uint32_t seed = 3;
    while (!stop.load() || blocks.load() < 20) {
      signal(l, seed++);
      r = l;
      float* in[2] = {l.data(), r.data()};
      float* out[2] = {o0.data(), o1.data()};
      effect->processReplacing(in, out, 256);
      for (float v : o0) {
        if (!std::isfinite(v)) nonFinite.fetch_add(1);
      }
      blocks.fetch_add(1);
    }
  });
  std::thread automation([&] {
    uint32_t seed = 11;
    for (int i = 0; i < 1500; ++i) {
      effect->setParameter(static_cast<VstInt32>(nextRandom(seed) % 11), randomValue(seed));
    }
    writersLeft.fetch_sub(1);
  });
  std::thread programChanges([&] {
    uint32_t seed = 23;
    float sum = 0.0f;
    for (int i = 0; i < 150; ++i) {
      effect->setProgram(static_cast<VstInt32>(nextRandom(seed) % 16));
      sum += effect->getParameter(static_cast<VstInt32>(nextRandom(seed) % 11));
      // A host saving its project meanwhile.
      void* data = nullptr;
      const VstInt32 size = effect->getChunk(&data, i % 2 == 0);
      std::vector<char> saved(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    }
    (void)sum;
    writersLeft.fetch_sub(1);
  });
  // The GUI thread: the editor open (without a window), its idle, and the
  // values its controls set and read.
  bool controlsFollow = true;
  int knobs = 0;
  std::thread gui([&] {
    AEffEditor* editor = effect->getEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->open(nullptr));
    uint32_t seed = 37;
    float sum = 0.0f;
    for (int i = 0; i < 1500; ++i) {
      const auto index = static_cast<VstInt32>(nextRandom(seed) % 11);
      effect->setParameterAutomated(index, randomValue(seed));
      sum += effect->getParameter(static_cast<VstInt32>(nextRandom(seed) % 11));
      if (i % 50 == 0) editor->idle();
    }
    (void)sum;
    writersLeft.fetch_sub(1);
    while (writersLeft.load() > 0) std::this_thread::yield();
    // What the other threads set reaches the controls at the next idle.
    editor->idle();
    CFrame* frame = dynamic_cast<AEffGUIEditor*>(editor)->getFrame();
    for (int32_t v = 0; frame != nullptr && v < frame->getNbViews(); ++v) {
      auto* knob = dynamic_cast<CKnob*>(frame->getView(v));
      if (knob == nullptr || knob->getTag() < 0 || knob->getTag() >= AmpEffect::kNumParams) continue;
      ++knobs;
      const float value = effect->getParameter(knob->getTag());
      if (std::isfinite(value) && value >= 0.0f && value <= 1.0f && knob->getValue() != value) controlsFollow = false;
    }
    editor->close();
  });
  automation.join();
  programChanges.join();
  gui.join();
  stop.store(true);
  audio.join();
  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_TRUE(controlsFollow);
  EXPECT_GT(knobs, 0);

  // The chain holds what getParameter reports, made usable.
  float finals[AmpEffect::kNumParams];
  for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) {
    finals[i] = effect->getParameter(i);
    EXPECT_EQ(effect->chain().value(i), dsp::AmpChain::usable(finals[i])) << i;
  }

  // And it sounds like a fresh effect given those values, once the glides
  // and the compressor have settled.
  auto* reference = new AmpEffect(quietHost, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  reference->setSampleRate(44100.0f);
  reference->resume();
  for (VstInt32 i = 0; i < AmpEffect::kNumParams; ++i) reference->setParameter(i, finals[i]);
  const int n = 4 * 44100;
  std::vector<float> l(n), out[2] = {std::vector<float>(n), std::vector<float>(n)}, o1(n);
  signal(l, 99);
  std::vector<float> r = l;
  AmpEffect* effects[2] = {effect, reference};
  for (int e = 0; e < 2; ++e) {
    for (int done = 0; done < n; done += 512) {
      float* in[2] = {l.data() + done, r.data() + done};
      float* o[2] = {out[e].data() + done, o1.data() + done};
      effects[e]->processReplacing(in, o, std::min(512, n - done));
    }
  }
  double diff = 0.0, peak = 0.0;
  for (int i = n - 22050; i < n; ++i) {
    diff = std::max(diff, std::fabs(static_cast<double>(out[0][i]) - out[1][i]));
    peak = std::max(peak, std::fabs(static_cast<double>(out[1][i])));
  }
  EXPECT_LT(diff, 1e-3 * peak + 1e-6);
  delete reference;
  delete effect;
}

}  // namespace
