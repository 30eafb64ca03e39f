// What Tonmark.clap does on the audio thread allocates nothing: blocks with
// parameter events at any frame, flush, reset, blocks after a state load. This program replaces the global operator new (and exports it, so
// the dlopened plug-in's C++ runtime calls reach it) and counts the calls
// made while the plug-in runs its audio-thread entry points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clap/clap_host.h"
#include "tests/support/counting_new.h"


namespace {

using namespace clapabi;
using claphost::ParamEvent;

// Counts what the plug-in allocates while fn runs; the host's own event
// lists are made before.
using countingnew::allocationsIn;

TEST(ClapRealtime, TheAudioThreadAllocatesNothing) {
  setenv("TONMARK_MESSAGE_LOG", (std::string(testing::TempDir()) + "/clap_rt_messages").c_str(), 1);
  claphost::Library library;
  ASSERT_TRUE(library.load(std::string(TONMARK_PLUGIN_DIR) + "/Tonmark.clap")) << library.error();
  claphost::Instance in(library, "com.velkora.tonmark");
  ASSERT_TRUE(in.ok());
  std::vector<uint8_t> state;
  ASSERT_TRUE(in.save(state));
  state.at(2244) = 9;  // program 9
  ASSERT_TRUE(in.activate(48000.0, 512));

  std::vector<float> l(512, 0.25f), r(512, -0.25f);
  std::vector<ParamEvent> events;
  for (uint32_t i = 0; i < 11; ++i) events.push_back({i * 37 + 1, kEventParamValue, i, 0.1 * i});
  events.push_back({511, kEventParamValue, 7, 1.0});

  // The host's process wrapper copies its lists; what is counted is the
  // plug-in's own work, so the plug-in is called directly here.
  struct Lists {
    std::vector<EventParamValue> values;
    std::vector<const EventHeader*> order;
    InputEvents in{};
    OutputEvents out{};
  } lists;
  for (const ParamEvent& e : events) {
    EventParamValue v{};
    v.header = {sizeof v, e.time, kCoreEventSpace, kEventParamValue, 0};
    v.paramId = e.param;
    v.noteId = -1;
    v.portIndex = v.channel = v.key = -1;
    v.value = e.value;
    lists.values.push_back(v);
  }
  for (const auto& v : lists.values) lists.order.push_back(&v.header);
  lists.in.ctx = &lists;
  lists.in.size = [](const InputEvents* list) {
    return static_cast<uint32_t>(static_cast<Lists*>(list->ctx)->order.size());
  };
  lists.in.get = [](const InputEvents* list, uint32_t i) { return static_cast<Lists*>(list->ctx)->order[i]; };
  lists.out.ctx = &lists;
  lists.out.tryPush = [](const OutputEvents*, const EventHeader*) { return true; };
  std::vector<float*> inPtrs = {l.data(), r.data()};
  AudioBuffer inPort{inPtrs.data(), nullptr, 2, 0, 0};
  AudioBuffer outPort{inPtrs.data(), nullptr, 2, 0, 0};
  Process p{};
  p.framesCount = 512;
  p.audioInputs = &inPort;
  p.audioOutputs = &outPort;
  p.audioInputsCount = 1;
  p.audioOutputsCount = 1;
  p.inEvents = &lists.in;
  p.outEvents = &lists.out;

  const Plugin* plugin = in.plugin();
  const PluginParams* params = in.params();
  // A first block outside the count: nothing in it should allocate either,
  // but the C library may set itself up on first use.
  plugin->process(plugin, &p);
  EXPECT_EQ(allocationsIn([&] {
              for (int i = 0; i < 20; ++i) plugin->process(plugin, &p);
            }),
            0);
  EXPECT_EQ(allocationsIn([&] { params->flush(plugin, &lists.in, &lists.out); }), 0);
  EXPECT_EQ(allocationsIn([&] { plugin->reset(plugin); }), 0);
  // A state loaded on the main thread between blocks (where the plug-in's
  // buffer for it counts, which shows the count sees into the plug-in).
  bool loaded = false;
  EXPECT_GT(allocationsIn([&] { loaded = in.load(state); }), 0);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(allocationsIn([&] { plugin->process(plugin, &p); }), 0);
  EXPECT_TRUE(in.threadFaults().empty());
}

}  // namespace
