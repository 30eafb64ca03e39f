// tonmark's window in a private Xvfb, on a private JACK server: it opens at
// the skin's size with the strip under it and shows exactly the off-screen
// rendering of both, a knob dragged with the mouse changes the sound, the
// strip's program selector chooses programs, the window stays when the
// server stops and the program carries on when it is back, and closing the
// window ends the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/cframe.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "live/live_strip.h"
#include "platform/plugin_places.h"
#include "plugin/amp_effect.h"
#include "skin/skin_editor.h"
#include "tests/live/live_fixture.h"
#include "tests/support/scratch.h"
// Xlib last: its macros (None, Bool) clash with names above.
#include "tests/window/x11_fixture.h"
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace {

using livetest::kRate;

// Drives a separate tonmark process through mouse events, JACK audio and MIDI, and judges it by
// its window, its printed lines and the level it sends back. The fixture brings up the server,
// then the test client, then the process, since each needs the one before. Most tests also open
// the same editor inside the test process and read from it where knobs and menus lie; adding the
// window's place on the screen turns those positions into points to click. Results arrive from
// another process at no fixed time, so the tests poll or wait for a printed line after an action.
VstIntPtr VSTCALLBACK host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  // 2400 is how a VST host says that it speaks VST 2.4; every other request gets 0.
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The strip's listener for an off-screen strip: nothing to do.
class NoListener : public live::StripListener {
 public:
  void previousProgram() override {}
  void nextProgram() override {}
  void chooseProgram(int32_t) override {}
  std::vector<std::string> programNames() override { return {}; }
  void toggleMute() override {}
  void saveBank() override {}
  void toggleLearn() override {}
  void resetClips() override {}
};

// The strip's rows above its status line, which shows the CPU load.
constexpr int32_t kStripStillRows = 68;

// googletest builds a new fixture for each test, so no server, process or settings file carries
// over from one test to the next.
class LiveWindow : public ::testing::Test {
 protected:
  // The order matters: the client connects to the server by name, and tonmark is given the
  // client's port names on its command line, so those ports have to exist before it starts.
  void SetUp() override {
    if (!xtest::serverAvailable()) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(server_.start());
    client_ = std::make_unique<livetest::TestClient>(server_.name());
    ASSERT_TRUE(client_->ok()) << client_->error();
    // Files from an earlier test would bring back its skin or controller map, so the directory
    // goes before tonmark can read it.
    std::filesystem::remove_all(testscratch::path("live"));
    settings_ = (testscratch::path("live") / "settings").string();
    std::vector<std::string> env = livetest::testEnvironment(server_.name(), settings_);
    env.push_back("TONMARK_MESSAGE_LOG=" + (testscratch::path("live") / "messages").string());
    tonmark_ = std::make_unique<livetest::Tonmark>(
        std::vector<std::string>{"--program", "0", "--connect-in", client_->portName("out_1"), "--connect-out",
                                 client_->portName("in_1"), client_->portName("in_2"), "--connect-midi",
                                 client_->portName("midi_out")},
        env);
    // Waiting for this line first means that a failed start is reported with the program's own
    // output, not just as a missing window.
    ASSERT_TRUE(tonmark_->waitFor("latency")) << tonmark_->output();
    // The condition also stores its result: window_ holds the last findWindow(), and 0 means that
    // none is there yet.
    ASSERT_TRUE(xtest::until([] {}, [&] { return (window_ = findWindow()) != 0; })) << "no tonmark window";
    // The mouse away from the window, so that no hint line shows.
    connection_.moveTo(1000, 760);
  }

  // googletest calls this even when SetUp skipped or failed, so tonmark_ may still be null. Where
  // the process still runs, the test also demands that SIGTERM ends it with status 0.
  void TearDown() override {
    if (tonmark_ != nullptr && tonmark_->running()) {
      EXPECT_EQ(tonmark_->stop(SIGTERM), 0) << tonmark_->output();
    }
  }

  std::string title(Window w) const {
    XTextProperty p{};
    std::string name;
    // Xlib allocates p.value, so it is copied by its length nitems and then freed. A window
    // without a name gives an empty string, which matches no title looked for here.
    if (XGetWMName(connection_.display(), w, &p) != 0 && p.value != nullptr) {
      name.assign(reinterpret_cast<const char*>(p.value), p.nitems);
      XFree(p.value);
    }
    return name;
  }

  // The top-level window whose title starts with the product's name.
  Window findWindow() const {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    // XQueryTree lists only the direct children of the root, so the window is found as long as
    // nothing puts it inside a frame window of its own.
    if (XQueryTree(connection_.display(), connection_.root(), &root, &parent, &children, &count)) {
      for (unsigned int i = 0; i < count && found == 0; ++i) {
        // rfind with position 0 is a test for a prefix: the rest of the title changes with the
        // program, as in "Velkora Tonmark - Clean".
        if (title(children[i]).rfind("Velkora Tonmark", 0) == 0) found = children[i];
      }
    }
    if (children != nullptr) XFree(children);
    return found;
  }

  // The editor of the same program drawn off screen, and its size.
  struct Offscreen {
    std::unique_ptr<AmpEffect> effect;
    // Points into effect and is valid only while this Offscreen lives, so tests keep the whole
    // struct, not just the editor.
    SkinEditor* editor = nullptr;
  };
  // Opens the editor with a null parent window. The result's editor is null when the effect has no
  // SkinEditor, which callers check before they use it.
  Offscreen offscreenEditor() {
    // Names the settings file the running tonmark was given, and is set before the effect is
    // built, so that both work from the same settings.
    setenv("TONMARK_SETTINGS_FILE", settings_.c_str(), 1);
    Offscreen o;
    o.effect = std::make_unique<AmpEffect>(host, createAmpEditor, platform::PluginPlaces(TONMARK_PLUGIN_DIR));
    o.effect->dispatcher(effEditOpen, 0, 0, nullptr, 0);
    o.editor = dynamic_cast<SkinEditor*>(o.effect->getEditor());
    if (o.editor != nullptr) o.effect->dispatcher(effEditIdle, 0, 0, nullptr, 0);
    return o;
  }

  // Returns the first knob with this tag, or null. The cast comes before the tag check, so a view
  // of another kind with the same tag is passed over. The knob belongs to the editor's frame and
  // must not outlive o.
  static CKnob* knob(const Offscreen& o, int32_t tag) {
    CFrame* frame = o.editor->getFrame();
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* k = dynamic_cast<CKnob*>(frame->getView(i));
      if (k != nullptr && k->getTag() == tag) return k;
    }
    return nullptr;
  }

  // Drags a knob of the window's editor up by pixels.
  void dragUp(const CKnob* k, int pixels) {
    const CRect w = connection_.screenRect(window_);
    const CRect r = k->getViewSize();
    // View rectangles count from the editor's top left corner, which is also the window's, so
    // adding the window's screen position gives the knob's centre on the screen.
    const CPoint c{w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2};
    connection_.moveTo(c.x, c.y);
    connection_.press();
    // Moves in steps of 10, as a hand would, instead of one jump: 60 gives six moves, the last 60
    // pixels above the centre. A distance that is no multiple of 10 ends at the step below it, 65
    // at 60.
    for (int dy = 10; dy <= pixels; dy += 10) connection_.moveTo(c.x, c.y - dy);
    connection_.release();
    connection_.moveTo(1000, 760);
  }

  // The strip lies under the editor and partRect counts from the strip's own top, so the editor's
  // height is added. With the window at 100, an editor 274 high and a part from 10 to 30, y is 100
  // + 274 + 20 = 394.
  CPoint stripPoint(live::LiveStrip::Part part, int32_t editorHeight) const {
    const CRect window = connection_.screenRect(window_);
    const CRect r = live::LiveStrip::partRect(part, window.width());
    return {window.left + (r.left + r.right) / 2, window.top + editorHeight + (r.top + r.bottom) / 2};
  }

  // Declared first and so destroyed last: the process and the client go before the server they
  // use. The process id in the name keeps test runs at the same time apart.
  livetest::JackServer server_{"tonmark-window-" + std::to_string(getpid())};
  std::unique_ptr<livetest::TestClient> client_;
  std::string settings_;
  std::unique_ptr<livetest::Tonmark> tonmark_;
  xtest::Connection connection_;
  Window window_ = 0;
};

TEST_F(LiveWindow, OpensAtTheSkinsSizeAndShowsTheOffscreenRendering) {
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  const PixelBuffer& editor = o.editor->getFrame()->render();
  const CRect r = connection_.screenRect(window_);
  // An editor narrower than the strip's minimum leaves a margin beside it, which the pixel
  // comparison below has to allow for.
  EXPECT_EQ(r.width(), std::max(editor.width, live::LiveStrip::kMinWidth));
  EXPECT_EQ(r.height(), editor.height + live::LiveStrip::kHeight);
  EXPECT_EQ(title(window_), "Velkora Tonmark - Clean");

  // The strip as it is before anything plays.
  NoListener listener;
  CFrame stripFrame(CRect{0, 0, r.width(), live::LiveStrip::kHeight}, nullptr, nullptr);
  auto* strip = new live::LiveStrip(r.width(), listener);
  stripFrame.addView(strip);
  live::StripModel model;
  model.program = 0;
  model.programName = "Clean";
  strip->setModel(model);
  const PixelBuffer& stripPixels = stripFrame.render();

  PixelBuffer shot;
  // Stays -1 until a screenshot of the right size has been compared, so a failure tells "never
  // compared" from a number of wrong pixels.
  int64_t differing = -1;
  xtest::until([] {}, [&] {
    shot = connection_.screenshot(window_);
    // The loops index the strip's pixels by the screenshot's width, so a shot of another size has
    // to be turned away before them.
    if (shot.width != r.width() || shot.height != r.height()) return false;
    differing = 0;
    for (int32_t y = 0; y < editor.height + kStripStillRows; ++y) {
      for (int32_t x = 0; x < shot.width; ++x) {
        // Right of the editor a pixel is compared with itself and never counts. Below it the row
        // is taken relative to the strip: y = editor.height + 3 reads row 3 of stripPixels.
        const uint32_t want = y < editor.height ? (x < editor.width ? editor.pixels[static_cast<size_t>(y * editor.width + x)]
                                                                    : shot.pixels[static_cast<size_t>(y * shot.width + x)])
                                                : stripPixels.pixels[static_cast<size_t>((y - editor.height) * shot.width + x)];
        differing += shot.pixels[static_cast<size_t>(y * shot.width + x)] != want;
      }
    }
    return differing == 0;
  });
  EXPECT_EQ(differing, 0) << "pixels of the window that differ from the off-screen rendering";
}

TEST_F(LiveWindow, AKnobDragChangesTheSound) {
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  CKnob* gain = nullptr;  // "Comp.Gain", the make-up gain
  CFrame* frame = o.editor->getFrame();
  for (int32_t i = 0; i < frame->getNbViews() && gain == nullptr; ++i) {
    auto* k = dynamic_cast<CKnob*>(frame->getView(i));
    if (k != nullptr && k->getTag() == 2) gain = k;
  }
  ASSERT_NE(gain, nullptr);

  // A steady tone into the amplifier.
  reftest::Stereo tone;
  // One second holds exactly 220 periods, so the loop joins without a jump that would add a click
  // to the level.
  for (size_t i = 0; i < kRate; ++i) {
    const float v = static_cast<float>(0.1 * std::sin(2.0 * 3.141592653589793 * 220.0 * static_cast<double>(i) / kRate));
    tone.left.push_back(v);
    tone.right.push_back(v);
  }
  client_->startLoop(tone);
  const double before = client_->recentRms(kRate / 4);
  // With a level of 0 before the drag, any sound at all would pass the comparison below.
  ASSERT_GT(before, 0.0);

  const CRect w = connection_.screenRect(window_);
  const CRect k = gain->getViewSize();
  const CPoint c{w.left + (k.left + k.right) / 2, w.top + (k.top + k.bottom) / 2};
  connection_.moveTo(c.x, c.y);
  connection_.press();
  for (int dy = 10; dy <= 80; dy += 10) connection_.moveTo(c.x, c.y - dy);
  connection_.release();
  connection_.moveTo(1000, 760);
  double after = before;
  // The newest frames may still hold sound from before the drag, so the level is read again until
  // it has risen by half, about 3.5 dB. after keeps the last reading for the message.
  EXPECT_TRUE(xtest::until([] {}, [&] {
    after = client_->recentRms(kRate / 8);
    return after > before * 1.5;
  })) << "the level stayed at " << after << " (before the drag " << before << ")";
  client_->stopLoop();
}

TEST_F(LiveWindow, TheProgramSelectorChoosesPrograms) {
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  const int32_t editorHeight = o.editor->getFrame()->render().height;
  const CPoint next = stripPoint(live::LiveStrip::Part::Next, editorHeight);
  connection_.click(next.x, next.y);
  ASSERT_TRUE(tonmark_->waitFor("program 1 \"Compressed Clean\"")) << tonmark_->output();
  EXPECT_TRUE(xtest::until([] {}, [&] { return title(window_) == "Velkora Tonmark - Compressed Clean"; }))
      << title(window_);
  const CPoint previous = stripPoint(live::LiveStrip::Part::Previous, editorHeight);
  connection_.click(previous.x, previous.y);
  // Two steps back from program 1 pass 0 and wrap round to 15, the last of the sixteen.
  connection_.click(previous.x, previous.y);
  ASSERT_TRUE(tonmark_->waitFor("program 15 \"Ambient Clean\"")) << tonmark_->output();

  // By name: the menu of the sixteen, entry 5.
  connection_.watchMappedWindows();
  const CPoint name = stripPoint(live::LiveStrip::Part::ProgramName, editorHeight);
  connection_.click(name.x, name.y);
  // The menu is a window of its own, so its place is known only once it is mapped; the watch has
  // to begin before the click or the event could be missed.
  const Window menu = connection_.nextMapped();
  ASSERT_NE(menu, 0u);
  const CRect m = connection_.screenRect(menu);
  // Rows are taken as 20 pixels high, starting one pixel below the menu's top. Entry 5, counted
  // from 0, is hit in its middle at 1 + 100 + 10 = 111.
  connection_.click(m.left + 20, m.top + 1 + 5 * 20 + 10);
  ASSERT_TRUE(tonmark_->waitFor("program 5 \"Crunch\"")) << tonmark_->output();
}

// MIDI learn from the strip: a control moved in the editor, then a
// controller, which moves that control from then on.
TEST_F(LiveWindow, MidiLearnMapsAControllerToTheControlMoved) {
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  CKnob* boost = knob(o, 8);
  ASSERT_NE(boost, nullptr);
  const int32_t editorHeight = o.editor->getFrame()->render().height;
  const CPoint learn = stripPoint(live::LiveStrip::Part::Learn, editorHeight);
  connection_.click(learn.x, learn.y);
  // Each step waits for the program's answer before the next input, because a drag or a controller
  // that comes too early would not count as part of learning.
  ASSERT_TRUE(tonmark_->waitFor("MIDI learn: move a control")) << tonmark_->output();
  dragUp(boost, 60);
  ASSERT_TRUE(tonmark_->waitFor("MIDI learn: Boost; now the pedal")) << tonmark_->output();
  // A control change on channel 1: controller 20, value 127. This message makes the mapping; the
  // next one, with value 0, shows that the controller now moves Boost, down to 0.0.
  ASSERT_TRUE(client_->sendMidi({0xB0, 20, 127}));
  ASSERT_TRUE(tonmark_->waitFor("CC 20 now does: Boost")) << tonmark_->output();
  ASSERT_TRUE(client_->sendMidi({0xB0, 20, 0}));
  ASSERT_TRUE(tonmark_->waitFor("Boost = 0.0")) << tonmark_->output();
  // Remembered, as the map of a --cc option would be.
  std::string conf;
  EXPECT_TRUE(xtest::until([] {}, [&] {
    // The other process writes this file at a time of its own, so a missing file only means
    // another try.
    std::FILE* f = std::fopen((testscratch::path("live") / "tonmark-live.conf").c_str(), "r");
    if (f == nullptr) return false;
    // Zeroed and read one byte short, so the text always ends in a zero byte; at most the first
    // 4095 bytes are searched.
    char buffer[4096] = {};
    std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    conf = buffer;
    return conf.find("cc 20 = Boost") != std::string::npos;
  })) << conf << tonmark_->output();
}

// MUTE silences the output for tuning while the tuner goes on hearing.
TEST_F(LiveWindow, MuteSilencesTheOutput) {
  reftest::Stereo tone;
  for (size_t i = 0; i < kRate; ++i) {
    const float v = static_cast<float>(0.2 * std::sin(2.0 * 3.141592653589793 * 110.0 * static_cast<double>(i) / kRate));
    tone.left.push_back(v);
    tone.right.push_back(v);
  }
  client_->startLoop(tone);
  // Shows that the tone comes through at first; otherwise the silence looked for after the click
  // would prove nothing.
  ASSERT_GT(client_->recentRms(kRate / 8), 0.001);
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  const CPoint mute = stripPoint(live::LiveStrip::Part::Mute, o.editor->getFrame()->render().height);
  connection_.click(mute.x, mute.y);
  ASSERT_TRUE(tonmark_->waitFor("output muted")) << tonmark_->output();
  // Exactly 0.0 is wanted, not merely quiet: all of the newest 3000 frames, 62.5 ms, have to be
  // silent.
  EXPECT_TRUE(xtest::until([] {}, [&] { return client_->recentRms(kRate / 16) == 0.0; }));
  connection_.click(mute.x, mute.y);
  ASSERT_TRUE(tonmark_->waitFor("output on")) << tonmark_->output();
  EXPECT_TRUE(xtest::until([] {}, [&] { return client_->recentRms(kRate / 16) > 0.001; }));
  client_->stopLoop();
}

// A skin chosen in the editor's skin menu shows at once, and the window
// takes its size.
TEST_F(LiveWindow, TheWindowTakesTheSizeOfANewSkin) {
  Offscreen o = offscreenEditor();
  ASSERT_NE(o.editor, nullptr);
  COptionMenu* skins = nullptr;
  CFrame* frame = o.editor->getFrame();
  for (int32_t i = 0; i < frame->getNbViews() && skins == nullptr; ++i) {
    auto* m = dynamic_cast<COptionMenu*>(frame->getView(i));
    if (m != nullptr && m->getTag() == 999) skins = m;
  }
  ASSERT_NE(skins, nullptr);
  int32_t compact = -1;
  for (int32_t i = 0; i < skins->getNbEntries(); ++i) {
    // Found by its text, so the test does not depend on the order of the skins; compact stays -1
    // when there is no such entry.
    if (std::string(skins->getEntryText(i)) == "Compact") compact = i;
  }
  ASSERT_GE(compact, 0);
  const CRect w = connection_.screenRect(window_);
  const CRect r = skins->getViewSize();
  connection_.watchMappedWindows();
  connection_.click(w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
  const Window menu = connection_.nextMapped();
  ASSERT_NE(menu, 0u);
  const CRect m = connection_.screenRect(menu);
  connection_.click(m.left + 20, m.top + 1 + compact * 20 + 10);
  ASSERT_TRUE(tonmark_->waitFor("skin \"compact\"")) << tonmark_->output();
  // The size is polled because the window may follow only after the line about the skin is
  // printed.
  EXPECT_TRUE(xtest::until([] {}, [&] {
    const CRect now = connection_.screenRect(window_);
    return now.width() == 580 && now.height() == 274 + live::LiveStrip::kHeight;
  })) << connection_.screenRect(window_).width() << " x " << connection_.screenRect(window_).height();
}

TEST_F(LiveWindow, KeepsTheWindowWhileTheServerIsAwayAndCarriesOn) {
  // The client closes while its server still runs; this test needs no audio from it afterwards.
  client_.reset();
  server_.stop();
  ASSERT_TRUE(tonmark_->waitFor("the JACK server has stopped")) << tonmark_->output();
  // The same window id, here and at the end, shows that the window stayed open and was not closed
  // and made anew.
  EXPECT_EQ(findWindow(), window_);
  // Starts again under the same name, which is the one tonmark was given.
  ASSERT_TRUE(server_.start());
  ASSERT_TRUE(tonmark_->waitFor("a JACK server is back")) << tonmark_->output();
  ASSERT_TRUE(tonmark_->waitFor("latency")) << tonmark_->output();
  EXPECT_EQ(findWindow(), window_);
  EXPECT_TRUE(tonmark_->running());
}

TEST_F(LiveWindow, ClosingTheWindowEndsTheProgram) {
  // Sends what a window manager sends when the user clicks the close button: WM_PROTOCOLS with
  // WM_DELETE_WINDOW as the first of its 32-bit items. The program is thus asked to close and ends
  // by itself, without a signal.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window_;
  e.xclient.message_type = XInternAtom(connection_.display(), "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(connection_.display(), "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(connection_.display(), window_, False, NoEventMask, &e);
  // Xlib buffers requests, so the event has to be pushed out before the wait for the program's
  // end.
  connection_.sync();
  EXPECT_EQ(tonmark_->wait(), 0) << tonmark_->output();
  EXPECT_NE(tonmark_->output().find("tonmark: stopped"), std::string::npos);
  EXPECT_TRUE(xtest::until([] {}, [&] { return findWindow() == 0; }));
}

}  // namespace
