// The WAV reader and writer that stands in for libsndfile where it is
// missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/render/audio_file.h"
#include "tests/support/scratch.h"

namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so every test has its own Folder object and
// path() resolves names inside it.
class WavFile : public ::testing::Test {
 protected:
  testscratch::Folder scratch_{"tonmark_wav"};
  std::string path(const char* name) const { return scratch_.file(name); }
};

TEST_F(WavFile, RoundTripOfEverySampleFormatWithClipping) {
  render::AudioBuffer a;
  a.sampleRate = 48000;
  a.channels = 2;
  a.samples = {0.0f, 0.5f, -0.25f, 1.5f, -2.0f, 0.125f};
  struct Case {
    // 0 bits stands for float samples, which must come back exactly and unclipped. The tolerance
    // of the 16 and 24-bit formats is one step: 1/32768 and 1/8388608.
    int bits;
    float tolerance;
  };
  for (Case c : {Case{0, 0.0f}, Case{16, 1.0f / 32768}, Case{24, 1.0f / 8388608}, Case{32, 1e-7f}}) {
    SCOPED_TRACE(c.bits);
    std::string error;
    ASSERT_TRUE(render::writeAudioFile(path("x.wav"), a, c.bits, error)) << error;
    // After a successful write only the final name is left; the temporary has been moved away.
    EXPECT_FALSE(fs::exists(path("x.wav.part")));
    render::AudioBuffer b;
    ASSERT_TRUE(render::readAudioFile(path("x.wav"), b, error)) << error;
    EXPECT_EQ(b.sampleRate, 48000);
    ASSERT_EQ(b.channels, 2);
    ASSERT_EQ(b.samples.size(), a.samples.size());
    for (std::size_t i = 0; i < a.samples.size(); ++i) {
      // Integer formats hold -1 up to just below 1.
      const float expected = c.bits == 0 ? a.samples[i] : std::clamp(a.samples[i], -1.0f, 1.0f);
      // Full scale gets extra room. 1.5 is clipped to 1, but the highest 16-bit value is
      // 32767/32768, about 0.99997. In the float case no sample equals 1, so its comparison stays
      // exact.
      EXPECT_NEAR(b.samples[i], expected, c.tolerance + (expected == 1.0f ? 1e-4f : 0.0f)) << i;
    }
  }
}

TEST_F(WavFile, RefusesWhatItCannotRead) {
  { std::ofstream(path("text.wav")) << "plain text, not audio"; }
  // A header that announces 12-bit integer samples.
  std::vector<uint8_t> odd = {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1,   0,   1,   0,   0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 12, 0,
                              'd', 'a', 't', 'a', 0, 0, 0, 0};
  { std::ofstream(path("odd.wav"), std::ios::binary).write(reinterpret_cast<const char*>(odd.data()), std::streamsize(odd.size())); }
  struct Case {
    const char* file;
    const char* message;
  };
  // In odd.wav the chunks are in order and the rate bytes 0x44, 0xAC give 44100; the 12 bits are
  // what the reader must object to. The message names format and width.
  for (Case c : {Case{"missing.wav", "cannot be opened"}, Case{"text.wav", "not a WAV file"},
                 Case{"odd.wav", "unsupported sample format 1, 12 bits"}}) {
    render::AudioBuffer b;
    std::string error;
    EXPECT_FALSE(render::readAudioFile(path(c.file), b, error)) << c.file;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  render::AudioBuffer a;
  a.samples = {0.0f};
  std::string error;
  // The extension alone decides this, and the refusal comes before any file is created.
  EXPECT_FALSE(render::writeAudioFile(path("x.flac"), a, 0, error));
  EXPECT_NE(error.find("unknown output format 'flac'"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(path("x.flac")));
}

TEST_F(WavFile, StreamedBlocksMakeOneFileAndAnUnfinishedOneLeavesNothing) {
  const std::vector<float> block = {0.5f, -0.5f, 0.25f, -0.25f};
  std::string error;
  {
    render::AudioWriter writer;
    ASSERT_TRUE(writer.open(path("s.wav"), 2, 44100, 16, error)) << error;
    // Each block is 4 values, or 2 stereo frames, so three writes make 6 frames. Value 9 of the
    // result is value 1 of the third block, -0.5, which shows that the blocks were appended in
    // order.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.write(block.data(), 2));
    ASSERT_TRUE(writer.finish(error)) << error;
  }
  render::AudioBuffer back;
  ASSERT_TRUE(render::readAudioFile(path("s.wav"), back, error)) << error;
  EXPECT_EQ(back.frames(), 6u);
  EXPECT_NEAR(back.samples[9], -0.5f, 1e-4f);
  {
    render::AudioWriter writer;
    ASSERT_TRUE(writer.open(path("half.wav"), 2, 44100, 0, error)) << error;
    // finish() is left out on purpose: leaving the scope must discard what was written.
    ASSERT_TRUE(writer.write(block.data(), 2));
  }
  EXPECT_FALSE(fs::exists(path("half.wav")));
  EXPECT_FALSE(fs::exists(path("half.wav.part")));
}

}  // namespace
