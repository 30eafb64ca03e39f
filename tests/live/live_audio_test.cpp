// tonmark on a private JACK server: what it plays equals the VST 2 render
// sample for sample after its latency, MIDI reaches the sound, the state is
// kept between runs, and a server that goes away and comes back is
// survived.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/plugin_places.h"
#include "plugin/plugin_core.h"
#include "tests/live/live_fixture.h"
#include "tests/support/reference_render.h"
#include "tests/support/scratch.h"

namespace {

using livetest::kBlock;
using livetest::kRate;

// Takes of a recording: a block the server reports late spoils one (the
// test and tonmark run without real-time scheduling on a shared machine).
constexpr int kTakes = 4;

std::string serverName() { return "tonmark-" + std::to_string(getpid()); }

// The connections of a tonmark to the test client.
std::vector<std::string> connectedArgs(const livetest::TestClient& client) {
  return {"--no-gui",       "--connect-in",  client.portName("out_1"), client.portName("out_2"), "--connect-out",
          client.portName("in_1"), client.portName("in_2"), "--connect-midi", client.portName("midi_out")};
}

// The first block (of the render's blocks) where a and b differ, or -1.
int64_t firstDifferentBlock(const reftest::Stereo& a, const reftest::Stereo& b) {
  const int64_t at = reftest::firstDifference(a, b);
  return at < 0 ? -1 : at / kBlock;
}

reftest::Stereo shifted(const reftest::Stereo& recording, int64_t shift, size_t frames) {
  reftest::Stereo cut;
  cut.left.assign(recording.left.begin() + shift, recording.left.begin() + shift + static_cast<int64_t>(frames));
  cut.right.assign(recording.right.begin() + shift, recording.right.begin() + shift + static_cast<int64_t>(frames));
  return cut;
}

// The render of input after silence frames of silence, without them:
// tonmark runs on silence before the test plays into it (and the chain's
// anti-denormal offsets make that stretch matter to the last bit).
reftest::Stereo renderAfterSilence(const reftest::Stereo& input, reftest::RenderSettings settings, size_t silence,
                                   std::string& error) {
  reftest::Stereo padded;
  padded.left.assign(silence, 0.0f);
  padded.right.assign(silence, 0.0f);
  padded.left.insert(padded.left.end(), input.left.begin(), input.left.end());
  padded.right.insert(padded.right.end(), input.right.begin(), input.right.end());
  for (reftest::ParameterChange& c : settings.changes) c.frame += silence;
  const reftest::Stereo full = reftest::renderThroughVst2(padded, settings, &error);
  if (full.frames() != padded.frames()) return {};
  return shifted(full, static_cast<int64_t>(silence), input.frames());
}

// How the recording lines up with tonmark's processing. The test client
// plays the signal from server frame T; tonmark sees it from T + in (0 or
// one block, as the server orders the two clients in a block), and the
// test client records tonmark's output out frames later (the other way
// round): the latency is in + out.
struct Alignment {
  int64_t in = -1;
  int64_t out = -1;
  int64_t silence = 0;  // frames tonmark ran before the signal reached it
  int64_t latency() const { return in + out; }
};

// The alignment under which the first frames of the recording equal the
// render; in = -1 when none does.
Alignment align(const reftest::Stereo& recording, const reftest::Stereo& input, const reftest::RenderSettings& settings,
                int64_t tonmarkStart, int64_t testStart, size_t frames) {
  Alignment found;
  reftest::Stereo head;
  head.left.assign(input.left.begin(), input.left.begin() + static_cast<int64_t>(frames));
  head.right.assign(input.right.begin(), input.right.begin() + static_cast<int64_t>(frames));
  // Blocks the server skipped for tonmark while it ran on silence (late
  // blocks before the take) shorten that stretch.
  for (int64_t in : {int64_t{0}, int64_t{kBlock}}) for (int64_t k = 0; k >= -8; --k) {
    const int64_t silence = testStart + in - tonmarkStart + k * kBlock;
    if (silence < 0) continue;
    std::string error;
    const reftest::Stereo render = renderAfterSilence(head, settings, static_cast<size_t>(silence), error);
    for (int64_t out : {int64_t{0}, int64_t{kBlock}}) {
      if (reftest::firstDifference(shifted(recording, in + out, frames), render) < 0) return {in, out, silence};
    }
  }
  return found;
}

int64_t frameAfter(livetest::Tonmark& tonmark, const char* text) {
  if (!tonmark.waitFor(text)) return -1;
  return std::strtoll(tonmark.restOfLine().c_str(), nullptr, 10);
}

class LiveAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.start()) << "jackd -d dummy did not start";
    client_ = std::make_unique<livetest::TestClient>(server_.name());
    ASSERT_TRUE(client_->ok()) << client_->error();
    // A settings folder of the case's own, empty: a first start.
    std::filesystem::remove_all(testscratch::path("live"));
    settings_ = (testscratch::path("live") / "settings").string();
  }

  std::unique_ptr<livetest::Tonmark> startTonmark(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = connectedArgs(*client_);
    args.insert(args.end(), extra.begin(), extra.end());
    auto t = std::make_unique<livetest::Tonmark>(args, livetest::testEnvironment(server_.name(), settings_));
    return t;
  }

  // A tonmark connected to the test client, and the server frame of its
  // first block.
  struct Take {
    std::unique_ptr<livetest::Tonmark> tonmark;
    int64_t start = -1;
  };
  Take startTake(std::vector<std::string> extra) {
    Take t;
    // Each take from a first start: nothing of an earlier take's edits.
    std::filesystem::remove_all(testscratch::path("live"));
    auto tonmark = startTonmark(std::move(extra));
    if (!tonmark->waitFor("latency")) {
      ADD_FAILURE() << tonmark->output();
      return t;
    }
    t.start = frameAfter(*tonmark, "audio runs from frame ");
    if (t.start < 0 || !client_->waitConnected()) {
      ADD_FAILURE() << tonmark->output();
      return t;
    }
    t.tonmark = std::move(tonmark);
    return t;
  }

  livetest::JackServer server_{serverName()};
  std::unique_ptr<livetest::TestClient> client_;
  std::string settings_;
};

TEST_F(LiveAudio, RecordingEqualsTheVst2RenderAfterTheReportedLatency) {
  const reftest::Stereo input = reftest::testSignal(kRate * 3 / 2, kRate);
  reftest::RenderSettings settings;
  settings.sampleRate = kRate;
  settings.blockSize = kBlock;
  settings.program = 7;
  for (int take = 1; take <= kTakes; ++take) {
    Take t = startTake({"--program", "7"});
    ASSERT_NE(t.tonmark, nullptr);
    ASSERT_NE(t.tonmark->output().find("latency 21.33 ms"), std::string::npos) << t.tonmark->output();
    reftest::Stereo recording;
    const uint32_t xruns = client_->xruns();
    ASSERT_TRUE(client_->playAndRecord(input, {}, input.frames() + 4 * kBlock, recording));
    if (client_->xruns() != xruns) continue;  // a late block spoils the take
    const Alignment a = align(recording, input, settings, t.start, client_->startFrame(), input.frames());
    ASSERT_GE(a.in, 0) << "the recording equals the render under no alignment";
    // The program's latency is the server's block, as it said.
    EXPECT_EQ(a.latency(), kBlock);
    EXPECT_EQ(t.tonmark->stop(SIGTERM), 0) << t.tonmark->output();
    EXPECT_NE(t.tonmark->output().find("stopped"), std::string::npos);
    return;
  }
  GTEST_SKIP() << "every take had a late block (xrun): the machine is too busy for a recording";
}

// Program Change 4 and then Control Change 80 (toggle Distort) while the
// signal plays: each reaches the sound at a block boundary; before it the
// recording is the render without it, after it the render with it.
TEST_F(LiveAudio, ProgramAndControlChangeReachTheSound) {
  auto core = plugin::Core::create(nullptr, nullptr, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
  ASSERT_NE(core, nullptr);
  const std::vector<float> program4 = core->programValues(4);

  const size_t frames = kRate * 2;
  const reftest::Stereo input = reftest::testSignal(frames, kRate);
  const uint64_t programAt = kRate / 2, controlAt = kRate * 5 / 4;
  const std::vector<livetest::TestClient::Midi> midi{{programAt, {0xC0, 4}}, {controlAt, {0xB0, 80, 127}}};
  for (int take = 1; take <= kTakes; ++take) {
    Take t = startTake({"--program", "0"});
    ASSERT_NE(t.tonmark, nullptr);
    reftest::Stereo recording;
    const uint32_t xruns = client_->xruns();
    ASSERT_TRUE(client_->playAndRecord(input, midi, frames + 4 * kBlock, recording));
    ASSERT_TRUE(t.tonmark->waitFor("Distort = ON")) << t.tonmark->output();
    EXPECT_NE(t.tonmark->output().find("program 4 \"Edge of Breakup\""), std::string::npos) << t.tonmark->output();
    if (client_->xruns() != xruns) continue;

    reftest::RenderSettings settings;
    settings.sampleRate = kRate;
    settings.blockSize = kBlock;
    const Alignment a = align(recording, input, settings, t.start, client_->startFrame(), programAt);
    ASSERT_GE(a.in, 0) << "the recording before the program change equals no render";
    std::string error;
    const reftest::Stereo plain = renderAfterSilence(input, settings, static_cast<size_t>(a.silence), error);
    ASSERT_FALSE(plain.left.empty()) << error;
    const reftest::Stereo played = shifted(recording, a.latency(), frames);

    // The program change: the block where the recording leaves the plain
    // render, after the message was sent.
    const int64_t programBlock = firstDifferentBlock(played, plain);
    ASSERT_GE(programBlock, static_cast<int64_t>(programAt / kBlock));
    for (int32_t i = 0; i < plugin::Core::kNumParameters; ++i) {
      settings.changes.push_back({static_cast<size_t>(programBlock) * kBlock, i, program4[static_cast<size_t>(i)]});
    }
    const reftest::Stereo withProgram = renderAfterSilence(input, settings, static_cast<size_t>(a.silence), error);
    const int64_t controlBlock = firstDifferentBlock(played, withProgram);
    ASSERT_GE(controlBlock, static_cast<int64_t>(controlAt / kBlock));
    settings.changes.push_back({static_cast<size_t>(controlBlock) * kBlock, 7, 1.0f});
    const reftest::Stereo withBoth = renderAfterSilence(input, settings, static_cast<size_t>(a.silence), error);
    EXPECT_LT(reftest::firstDifference(played, withBoth), 0) << "the recording is the render with both changes";
    EXPECT_EQ(t.tonmark->stop(SIGINT), 0);
    return;
  }
  GTEST_SKIP() << "every take had a late block (xrun): the machine is too busy for a recording";
}

// The program, the MIDI map and the connections chosen in one run are
// there in the next.
TEST_F(LiveAudio, StateIsKeptBetweenRuns) {
  {
    auto tonmark = startTonmark({"--program", "Crunch", "--cc", "20=Boost", "--cc", "81=none"});
    ASSERT_TRUE(tonmark->waitFor("latency")) << tonmark->output();
    ASSERT_TRUE(client_->waitConnected());
    EXPECT_EQ(tonmark->stop(SIGTERM), 0);
  }
  auto tonmark = std::make_unique<livetest::Tonmark>(std::vector<std::string>{"--no-gui"},
                                                     livetest::testEnvironment(server_.name(), settings_));
  ASSERT_TRUE(tonmark->waitFor("program 5 \"Crunch\"")) << tonmark->output();
  // Connected as before, without being told.
  ASSERT_TRUE(client_->waitConnected()) << tonmark->output();
  EXPECT_EQ(tonmark->stop(SIGTERM), 0);
  std::FILE* f = std::fopen((testscratch::path("live") / "tonmark-live.conf").c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string conf;
  char buffer[1024];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) conf.append(buffer, n);
  std::fclose(f);
  EXPECT_NE(conf.find("cc 20 = Boost"), std::string::npos) << conf;
  EXPECT_EQ(conf.find("cc 81"), std::string::npos) << conf;
  EXPECT_NE(conf.find("connect = input_L tonmark-test:out_1"), std::string::npos) << conf;
}

// The server changes its buffer size while tonmark plays: it follows (the
// core set up again for the new size) and goes on playing.
TEST_F(LiveAudio, FollowsTheServersBufferSize) {
  Take t = startTake({});
  ASSERT_NE(t.tonmark, nullptr);
  reftest::Stereo tone;
  for (size_t i = 0; i < kRate; ++i) {
    const float v = static_cast<float>(0.2 * std::sin(2.0 * 3.141592653589793 * 110.0 * static_cast<double>(i) / kRate));
    tone.left.push_back(v);
    tone.right.push_back(v);
  }
  client_->startLoop(tone);
  ASSERT_GT(client_->recentRms(kRate / 8), 0.001);
  ASSERT_TRUE(client_->setBufferSize(512));
  ASSERT_TRUE(t.tonmark->waitFor("the server now runs at 48000 Hz, 512 frames a block (latency 10.67 ms")) << t.tonmark->output();
  EXPECT_GT(client_->recentRms(kRate / 8), 0.001);
  client_->stopLoop();
  EXPECT_EQ(t.tonmark->stop(SIGTERM), 0);
}

// The server stops while tonmark runs: it says so, keeps running, and
// carries on when a server of the same name is back.
TEST_F(LiveAudio, SurvivesTheServerGoingAwayAndComingBack) {
  auto tonmark = startTonmark();
  ASSERT_TRUE(tonmark->waitFor("latency")) << tonmark->output();
  ASSERT_TRUE(client_->waitConnected());
  client_.reset();
  server_.stop();
  ASSERT_TRUE(tonmark->waitFor("the JACK server has stopped")) << tonmark->output();
  ASSERT_TRUE(tonmark->running());
  ASSERT_TRUE(server_.start());
  client_ = std::make_unique<livetest::TestClient>(server_.name());
  ASSERT_TRUE(tonmark->waitFor("a JACK server is back")) << tonmark->output();
  ASSERT_TRUE(tonmark->waitFor("latency 21.33 ms")) << tonmark->output();
  EXPECT_TRUE(client_->hasPort("tonmark:output_L"));
  EXPECT_EQ(tonmark->stop(SIGTERM), 0) << tonmark->output();
}

}  // namespace
