// Parameter changes from other threads while blocks run. Built on its own so
// the test command can run it under ThreadSanitizer (stage "tsan").
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "dsp/amp_chain.h"
#include "dsp/compressor.h"

namespace {

uint32_t nextRandom(uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  return seed >> 8;
}

// The reader must only ever see a gain table that one threshold produced,
// never a mix of two, while two threads publish new ones.
TEST(Handover, CompressorTablesArriveWhole) {
  const float thresholds[] = {0.0f, 0.3f, 0.6f, 1.0f};
  const float ratio = 0.8f;
  std::vector<std::vector<float>> tables;
  for (float th : thresholds) {
    dsp::Compressor c;
    c.setRatio(ratio);
    c.setThreshold(th);
    tables.emplace_back(c.settings().gainTable, c.settings().gainTable + 1024);
  }
  auto comp = std::make_unique<dsp::Compressor>();
  comp->setRatio(ratio);
  comp->setThreshold(thresholds[0]);
  std::atomic<bool> stop{false};
  auto writer = [&](uint32_t seed) {
    for (int i = 0; i < 3000; ++i) comp->setThreshold(thresholds[nextRandom(seed) % 4]);
  };
  int torn = 0;
  int reads = 0;
  std::thread reader([&] {
    while (!stop.load() || reads < 100) {
      const float* t = comp->settings().gainTable;
      bool matched = false;
      for (const auto& expected : tables) {
        bool same = true;
        for (int i = 0; i < 1024 && same; ++i) same = t[i] == expected[i];
        matched = matched || same;
      }
      if (!matched) ++torn;
      ++reads;
    }
  });
  std::thread w1(writer, 1u), w2(writer, 2u);
  w1.join();
  w2.join();
  stop.store(true);
  reader.join();
  EXPECT_EQ(torn, 0);
  // The last request of either writer is published.
  const float* last = comp->settings().gainTable;
  bool known = false;
  for (const auto& expected : tables) known = known || std::equal(expected.begin(), expected.end(), last);
  EXPECT_TRUE(known);
}

// Blocks run on one thread while two others change every parameter.
TEST(Handover, ParametersChangeWhileBlocksRun) {
  auto chain = std::make_unique<dsp::AmpChain>();
  std::atomic<bool> stop{false};
  auto writer = [&](uint32_t seed) {
    float values[dsp::kNumParams] = {};
    for (int i = 0; i < 4000; ++i) {
      int32_t index = static_cast<int32_t>(nextRandom(seed) % dsp::kNumParams);
      float v = static_cast<float>(nextRandom(seed) % 1001) / 1000.0f;
      values[index] = v;
      chain->setParameter(index, v, values);
    }
  };
  std::atomic<int> bad{0};
  std::thread audio([&] {
    std::vector<float> l(256), r(256), o0(256), o1(256);
    uint32_t seed = 7;
    int blocks = 0;
    while (!stop.load() || blocks < 50) {
      for (size_t i = 0; i < l.size(); ++i) {
        l[i] = static_cast<float>(nextRandom(seed) % 2001) / 1000.0f - 1.0f;
        r[i] = l[i];
      }
      const float* in[2] = {l.data(), r.data()};
      float* out[2] = {o0.data(), o1.data()};
      chain->process(in, out, 256, false);
      for (float v : o0) {
        if (!std::isfinite(v)) bad.fetch_add(1);
      }
      ++blocks;
    }
  });
  std::thread host(writer, 11u), gui(writer, 12u);
  host.join();
  gui.join();
  stop.store(true);
  audio.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
