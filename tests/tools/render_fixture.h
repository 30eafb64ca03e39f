#pragma once
// What the renderer's tests share: running tonmark-render in-process, a
// scratch folder per test and a short generated input file.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "tools/render/audio_file.h"
#include "tools/render/render_app.h"
#include "tests/support/scratch.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

namespace fs = std::filesystem;

const std::string kTonmark = std::string(TONMARK_PLUGIN_DIR) + "/Tonmark" + platform::libraryFileSuffix();

struct RunResult {
  int status;
  std::string out;
  std::string err;
};

RunResult render(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = render::runRender(args, out, err, false);
  return {status, out.str(), err.str()};
}

class RenderTest : public ::testing::Test {
 protected:
  testscratch::Folder scratch_{"tonmark_render"};
  const fs::path& dir_ = scratch_.dir();
  std::string path(const std::string& name) const { return scratch_.file(name); }

  // A short mono test signal: a decaying chord of sines with a click, loud
  // enough to reach the distortion.
  std::string writeSignal(const std::string& name, int rate, std::size_t frames) {
    render::AudioBuffer a;
    a.sampleRate = rate;
    a.channels = 1;
    a.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      const double t = double(i) / rate;
      a.samples[i] = float(0.6 * std::exp(-3.0 * t) *
                           (std::sin(2 * kPi * 110 * t) + 0.5 * std::sin(2 * kPi * 277 * t)) +
                           (i == frames / 3 ? 0.4 : 0.0));
    }
    std::string error;
    EXPECT_TRUE(render::writeAudioFile(path(name), a, 0, error)) << error;
    return path(name);
  }

  static render::AudioBuffer read(const std::string& file) {
    render::AudioBuffer a;
    std::string error;
    EXPECT_TRUE(render::readAudioFile(file, a, error)) << error;
    return a;
  }
};

}  // namespace
