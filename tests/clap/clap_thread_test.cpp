// Tonmark.clap on the threads a host runs it on, at once (the test command
// runs this program under ThreadSanitizer too).

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/clap/clap_host.h"

namespace {

using namespace clapabi;

// The threads as a host runs them at once: blocks with parameter events on
// an audio thread while the main thread reads values and texts, loads
// states and presets and serves the plug-in's requests. (Run under
// ThreadSanitizer in the test command.)
TEST(ClapThreads, TheAudioAndTheMainThreadAtOnce) {
  setenv("TONMARK_MESSAGE_LOG", (std::string(testing::TempDir()) + "/clap_thread_messages").c_str(), 1);
  claphost::Library library;
  ASSERT_TRUE(library.load(std::string(TONMARK_PLUGIN_DIR) + "/Tonmark.clap")) << library.error();
  auto in = std::make_unique<claphost::Instance>(library, "com.velkora.tonmark");
  ASSERT_TRUE(in->ok());
  std::vector<uint8_t> a, b;
  ASSERT_TRUE(in->save(a));
  in->flush({{0, kEventParamValue, 9, 0.9}, {0, kEventParamValue, 7, 1.0}});
  ASSERT_TRUE(in->save(b));
  ASSERT_TRUE(in->activate(48000.0, 128));
  const auto* presets = in->extension<PluginPresetLoad>(kExtPresetLoad);
  ASSERT_NE(presets, nullptr);

  std::atomic<bool> finite{true};
  std::thread audio([&] {
    std::vector<float> l(128), r(128);
    for (int block = 0; block < 600; ++block) {
      for (size_t i = 0; i < l.size(); ++i) l[i] = r[i] = 0.3f * std::sin(0.02f * static_cast<float>(i + block));
      const uint32_t param = static_cast<uint32_t>(block % 11);
      in->process({l.data(), r.data()}, {l.data(), r.data()}, 128,
                  {{static_cast<uint32_t>(block % 128), kEventParamValue, param, (block % 7) / 6.0}});
      for (float x : l) finite = finite && std::isfinite(x);
    }
  });
  char text[64];
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(in->load(i % 2 == 0 ? a : b));
    for (uint32_t p = 0; p < 11u; ++p) {
      EXPECT_GE(in->value(p), 0.0);
      in->params()->valueToText(in->plugin(), p, in->value(p), text, sizeof text);
    }
    if (i % 10 == 0) presets->fromLocation(in->plugin(), kPresetLocationPlugin, nullptr, "4");
    if (i % 10 == 5) {
      std::vector<uint8_t> saved;
      EXPECT_TRUE(in->save(saved));
    }
    in->serviceRequests();
  }
  audio.join();
  EXPECT_TRUE(finite);
  in->deactivate();
  in->serviceRequests();
  EXPECT_TRUE(in->threadFaults().empty()) << in->threadFaults().front();
}

}  // namespace
