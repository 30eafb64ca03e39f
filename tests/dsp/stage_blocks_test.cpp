// Each stage gives the same bits whether it runs sample by sample or over
// long blocks (where it takes its faster block-wise paths).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "chain_fixture.h"
#include "dsp/room_stage.h"
#include "dsp/saturation.h"
#include "dsp/tone_stage.h"

namespace {

struct StageCase {
  const char* name;
  float gain;  // level of the test signal at the stage's input
  std::function<std::function<void(float*, int32_t)>()> make;
};

std::vector<float> runInBlocks(const StageCase& c, const std::vector<float>& in, size_t block) {
  std::vector<float> buf = in;
  auto run = c.make();
  for (size_t done = 0; done < buf.size(); done += block) {
    run(buf.data() + done, static_cast<int32_t>(std::min(block, buf.size() - done)));
  }
  return buf;
}

TEST(StageBlocks, SameBitsSampleBySampleAndInBlocks) {
  std::vector<StageCase> cases = {
      {"tone", 1.0f,
       [] {
         auto t = std::make_shared<dsp::ToneStage>();
         t->setSampleRate(44100.0f);
         t->resume(0.2f, 0.9f);
         t->setPresenceTarget(0.8f);
         t->setToneTarget(0.1f);
         return [t](float* b, int32_t n) { t->processBlock(b, n); };
       }},
      {"preamp", 1.0f,
       [] {
         auto p = std::make_shared<dsp::PreampStage>();
         p->prepare(48000.0f);
         p->setDistort(1.0f);
         p->setBoost(0.8f);
         return [p](float* b, int32_t n) { p->processBlock(b, n); };
       }},
      {"poweramp", 7.0f,
       [] {
         auto p = std::make_shared<dsp::PowerampStage>();
         p->prepare(44100.0f);
         return [p](float* b, int32_t n) { p->processBlock(b, n); };
       }},
      // Growing speaker with loud reflections, and the smallest speaker whose
      // last tap reads exactly at the end of the ring now and then.
      {"room growing", 1.0f,
       [] {
         auto r = std::make_shared<dsp::RoomStage>();
         r->updateTargets(0.0f, 1.0f, 44100.0f);
         r->reset();
         r->updateTargets(1.0f, 0.3f, 44100.0f);
         return [r](float* b, int32_t n) { r->processBlock(b, n); };
       }},
      {"room at the ring end", 1.0f,
       [] {
         auto r = std::make_shared<dsp::RoomStage>();
         r->updateTargets(0.00102f, 1.0f, 44100.0f);
         r->reset();
         return [r](float* b, int32_t n) { r->processBlock(b, n); };
       }},
      {"room at 8000 Hz (shortest delay below two samples)", 1.0f,
       [] {
         auto r = std::make_shared<dsp::RoomStage>();
         r->updateTargets(0.0f, 1.0f, 8000.0f);
         r->reset();
         return [r](float* b, int32_t n) { r->processBlock(b, n); };
       }},
      {"room at 22050 Hz", 1.0f,
       [] {
         auto r = std::make_shared<dsp::RoomStage>();
         r->updateTargets(0.0f, 1.0f, 22050.0f);
         r->reset();
         return [r](float* b, int32_t n) { r->processBlock(b, n); };
       }},
  };
  std::vector<float> left, right;
  chaintest::guitarSignal(left, right, 40000);
  for (const StageCase& c : cases) {
    std::vector<float> in = left;
    for (float& v : in) v *= c.gain;
    std::vector<float> serial = runInBlocks(c, in, 1);
    // 2 to 6: the pre-amplifier's shortest passes through its staggered
    // front loop, without and with samples shaped inside it.
    for (size_t block : {2u, 3u, 4u, 5u, 6u, 256u, 1000u, 40000u}) {
      std::vector<float> blocks = runInBlocks(c, in, block);
      EXPECT_EQ(std::memcmp(serial.data(), blocks.data(), serial.size() * sizeof(float)), 0)
          << c.name << " in blocks of " << block;
    }
  }
}

}  // namespace
