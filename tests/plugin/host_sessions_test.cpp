// The call orders of the hosts players use, replayed through the built
// module from a table (tests/support/host_session.h): each must sound like
// the plain order (rate, block size, program, resume, blocks) once the glides
// have settled, produce no non-finite sample and allocate nothing while the
// effect processes.
//
// This program replaces the global allocator. The Linux module takes its
// allocator from the program that loads it, so its allocations are counted;
// the Windows module carries a runtime of its own, and there only the sound
// is checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/host_session.h"
#include "tests/support/reference_render.h"
#include "tests/support/vst_host.h"

namespace {

thread_local bool counting = false;
long allocations = 0;

}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (counting) ++allocations;
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) ++allocations;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return operator new(size, t); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kMetalLead = 10;
constexpr double kSeconds = 3.0;

struct SessionCase {
  const char* name;
  // What the session should sound like: the factory program at the rate
  // the session ends at.
  int program;
  double rate;
  const char* script;
};

// The host behaviour behind each session is in its comments.
const SessionCase kSessions[] = {
    {"Ardour7", kMetalLead, 48000.0, R"(
      # Scan: a first instance is asked everything and closed.
      instance 1
      open
      query
      close
      # The processing instance restores the session's chunk, then its program.
      instance 0
      open
      rate 48000
      block 1024
      chunk bank
      program 10
      mains 1
      start
      render 1024
    )"},
    {"Audacity3_2", kMetalLead, 48000.0, R"(
      # Its processing instance is switched on at 44100 Hz, gets the preset
      # as chunk and values, then a new rate and block size without a new
      # resume, and processes.
      open
      rate 44100
      block 8192
      mains 1
      start
      chunk bank
      params 10
      rate 48000
      block 8192
      render 8192
    )"},
    {"LmmsVstServer", kMetalLead, 48000.0, R"(
      # The remote server: switched on at once, the preset as a program
      # chunk, small blocks; a rate change between a suspend and a resume.
      open
      rate 44100
      block 256
      mains 1
      chunk program 10
      play 256 22050
      mains 0
      rate 48000
      block 256
      mains 1
      render 256
    )"},
    {"ParametersBeforeResume", kMetalLead, 44100.0, R"(
      open
      params 10
      rate 44100
      block 512
      mains 1
      render 512
    )"},
    {"ParametersAfterResume", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 512
      mains 1
      params 10
      render 512
    )"},
    {"RateChangesWithoutResume", kMetalLead, 96000.0, R"(
      open
      rate 44100
      block 512
      program 10
      mains 1
      play 512 22050
      rate 48000
      play 512 22050
      rate 96000
      render 512
    )"},
    {"SuspendAndResumeAroundEveryRateChange", kMetalLead, 88200.0, R"(
      open
      mains 0
      rate 44100
      mains 1
      program 10
      play 512 22050
      mains 0
      rate 88200
      mains 1
      render 512
    )"},
    {"BlocksLargerThanTheBlockSize", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 64
      program 10
      mains 1
      render 4096
    )"},
    {"ProcessAccumulating", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 512
      program 10
      mains 1
      accumulate 512
    )"},
    {"SeveralInstancesAtOnce", kMetalLead, 44100.0, R"(
      instance 1
      open
      rate 44100
      program 3
      mains 1
      instance 2
      open
      rate 48000
      program 14
      mains 1
      instance 0
      open
      rate 44100
      program 10
      mains 1
      render 512 1 2
    )"},
    {"ChunkRestoredBeforeResume", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 512
      chunk bank
      program 10
      mains 1
      render 512
    )"},
    {"ChunkRestoredAfterResume", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 512
      program 2
      mains 1
      play 512 22050
      chunk program 10
      render 512
    )"},
    {"ProgramChangesMidStream", kMetalLead, 44100.0, R"(
      open
      rate 44100
      block 512
      mains 1
      program 0
      play 512 11025
      program 5
      play 512 11025
      program 10
      render 512
    )"},
    {"BadValuesThenGoodOnes", kMetalLead, 44100.0, R"(
      # Broken automation and a corrupt chunk, then the program again.
      open
      rate 44100
      block 512
      program 10
      mains 1
      param 9 nan
      param 10 inf
      param 9 -0.2
      param 0 -inf
      param 8 3.4e38
      play 512 4410
      chunk garbage
      play 512 4410
      mains 0
      mains 1
      chunk bank
      program 10
      render 512
    )"},
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

std::string plainOrder(const SessionCase& c) {
  return "open\nrate " + std::to_string(c.rate) + "\nblock 512\nprogram " + std::to_string(c.program) +
         "\nmains 1\nrender 512\n";
}

double rms(const std::vector<float>& v, size_t from) {
  double sum = 0.0;
  for (size_t i = from; i < v.size(); ++i) sum += static_cast<double>(v[i]) * v[i];
  return std::sqrt(sum / static_cast<double>(v.size() - from));
}

class HostSessions : public ::testing::TestWithParam<SessionCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(library_.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library_.error();
  }
  testhost::SessionResult replay(const std::string& script, const reftest::Stereo& signal) {
    return testhost::replaySession(library_, script, signal.left, signal.right, [](bool on) { counting = on; });
  }
  testhost::PluginLibrary library_;
};

TEST_P(HostSessions, SoundLikeThePlainOrder) {
  const SessionCase& c = GetParam();
  const reftest::Stereo signal = reftest::testSignal(static_cast<size_t>(kSeconds * c.rate), c.rate);
  const testhost::SessionResult plain = replay(plainOrder(c), signal);
  ASSERT_EQ(plain.error, "");
  allocations = 0;
  const testhost::SessionResult session = replay(c.script, signal);
  ASSERT_EQ(session.error, "");
  EXPECT_EQ(allocations, 0) << "allocations while processing";
  EXPECT_EQ(session.nonFinite, 0);
  ASSERT_EQ(session.left.size(), plain.left.size());
  // The last second: every glide has settled (the slowest, the room's mix
  // and cutoff, in half a second), the compressor follows the same signal.
  const size_t from = session.left.size() - static_cast<size_t>(c.rate);
  double diff = 0.0, peak = 0.0;
  for (size_t i = from; i < plain.left.size(); ++i) {
    diff = std::max({diff, std::fabs(static_cast<double>(session.left[i]) - plain.left[i]),
                     std::fabs(static_cast<double>(session.right[i]) - plain.right[i])});
    peak = std::max(peak, std::fabs(static_cast<double>(plain.left[i])));
  }
  EXPECT_LT(diff, 1e-3 * peak) << "peak " << peak;
  EXPECT_NEAR(20.0 * std::log10(rms(session.left, from) / rms(plain.left, from)), 0.0, 0.01);
  // The session's values are the program's (a chunk or values restored it).
  for (size_t i = 0; i < plain.parameters.size(); ++i) EXPECT_EQ(session.parameters[i], plain.parameters[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Hosts, HostSessions, ::testing::ValuesIn(kSessions),
                         [](const auto& info) { return std::string(info.param.name); });

// "Metal Lead" in Audacity's order is the distorted, boosted sound, not the
// clean one (which the rate change without a resume used to leave).
TEST(HostSessionsAudacity, MetalLeadRendersWithDistortionOn) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  const reftest::Stereo signal = reftest::testSignal(48000, 48000.0);
  const testhost::SessionResult audacity = testhost::replaySession(library, kSessions[1].script, signal.left, signal.right);
  const testhost::SessionResult clean = testhost::replaySession(
      library, "open\nrate 48000\nprogram 10\nparam 7 0\nmains 1\nrender 512\n", signal.left, signal.right);
  ASSERT_EQ(audacity.error, "");
  ASSERT_EQ(clean.error, "");
  EXPECT_EQ(audacity.parameters[7], 1.0f);
  // On this signal the distorted sound is the louder one, and no scaled
  // copy of the clean one.
  EXPECT_GT(20.0 * std::log10(rms(audacity.left, 0) / rms(clean.left, 0)), 2.0);
  double diff = 0.0, peak = 0.0;
  const double scale = rms(audacity.left, 0) / rms(clean.left, 0);
  for (size_t i = 0; i < clean.left.size(); ++i) {
    diff = std::max(diff, std::fabs(audacity.left[i] - scale * clean.left[i]));
    peak = std::max(peak, std::fabs(static_cast<double>(audacity.left[i])));
  }
  EXPECT_GT(diff, 0.25 * peak);
}

// Values no host should send are kept as given (getParameter and the chunk
// give them back bit for bit) while the sound stays finite.
TEST(HostSessionsValues, BadValuesAreStoredAsGivenAndPlayedAsUsableOnes) {
  testhost::PluginLibrary library;
  ASSERT_TRUE(library.load(testhost::pluginFileIn(TONMARK_PLUGIN_DIR))) << library.error();
  testhost::Effect effect(library.callMain());
  ASSERT_TRUE(effect);
  effect.start(44100.0f, 512);
  effect.setProgram(kMetalLead);
  const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), -0.2f, -1.0f, 1.5f, 3.4e38f};
  std::vector<float> in(512, 0.1f), out0(512), out1(512);
  float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {out0.data(), out1.data()};
  for (VstInt32 index = 0; index < 11; ++index) {
    for (float v : values) {
      effect.setParameter(index, v);
      const float back = effect.getParameter(index);
      EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << index << " " << v;
      effect.record()->processReplacing(effect.record(), ins, outs, 512);
      EXPECT_TRUE(std::all_of(out0.begin(), out0.end(), [](float x) { return std::isfinite(x); })) << index << " " << v;
    }
  }
  // A bank of 0xFF bytes (NaN everywhere) comes back as it went in.
  const std::vector<char> garbage(2240, static_cast<char>(0xFF));
  effect.setChunk(garbage, false);
  EXPECT_EQ(effect.chunk(false), garbage);
  effect.record()->processReplacing(effect.record(), ins, outs, 512);
  EXPECT_TRUE(std::all_of(out0.begin(), out0.end(), [](float x) { return std::isfinite(x); }));
}

}  // namespace
