// The frame: ownership of views, stacking, the modal and edit views, the
// view under the mouse, redrawing of dirty views, and the editor base.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/ccontrol.h"
#include "gui/cknob.h"
#include "gui/coptionmenu.h"
#include "gui/headless_backend.h"
#include "gui/csplashscreen.h"
#include "gui_test_support.h"
#include "vst/audio_effect_x.h"

namespace {

using guitest::BitmapRef;
using guitest::TestFrame;
using Events = std::vector<std::string>;

// A view of one colour that counts its draws and its destruction.
struct Solid : CView {
  // The two pointers are borrowed from the test and may be null. What they point at must outlive
  // the view, since the destructor still writes through destroyed.
  uint32_t colour;
  int* draws;
  bool* destroyed;
  Solid(const CRect& r, uint32_t c, int* d = nullptr, bool* gone = nullptr)
      : CView(r), colour(c), draws(d), destroyed(gone) {}
  ~Solid() override {
    if (destroyed != nullptr) *destroyed = true;
  }
  void draw(CDrawContext* context) override {
    // The colour goes in as the same packed value that TestFrame::pixel() reads back, so the tests
    // can compare the two without converting.
    context->setFillColor(CColor::fromPixel(colour));
    context->fillRect(getViewSize());
    if (draws != nullptr) ++*draws;
    // Drawing clears the view's own dirty flag; the idle test expects isDirty() to be false after
    // a redraw.
    setDirty(false);
  }
};

TEST(Frame, OwnsItsViewsAndDrawsLaterOnesOnTop) {
  // Declared outside the block that holds the frame: the views write these flags while the frame
  // is being destroyed, and the checks after the block read them.
  bool firstGone = false, secondGone = false;
  {
    TestFrame t(30, 30);
    auto* a = t.add(new Solid({0, 0, 20, 20}, 0xAA0000, nullptr, &firstGone));
    auto* b = t.add(new Solid({10, 10, 30, 30}, 0x00BB00, nullptr, &secondGone));
    EXPECT_EQ(t.frame->getNbViews(), 2);
    EXPECT_EQ(t.frame->getView(0), a);
    EXPECT_EQ(t.frame->getView(1), b);
    // One past the last index gives null, so a caller can walk the views until null.
    EXPECT_EQ(t.frame->getView(2), nullptr);
    t.frame->render();
    EXPECT_EQ(t.pixel(5, 5), 0xAA0000u);
    EXPECT_EQ(t.pixel(15, 15), 0x00BB00u);  // the later view on top
    EXPECT_EQ(t.pixel(25, 5), 0x000000u);   // no background: black
    // (15, 15) lies in both squares, 0 to 20 and 10 to 30; the hit test has to pick the one drawn
    // on top.
    EXPECT_EQ(t.frame->getViewAt({15, 15}), b);
    EXPECT_EQ(t.frame->getViewAt({5, 5}), a);
    EXPECT_EQ(t.frame->getViewAt({25, 5}), nullptr);
    // A view of one frame cannot be added again.
    EXPECT_FALSE(t.frame->addView(a));
    // Null is refused too, and neither failed call changes the count.
    EXPECT_FALSE(t.frame->addView(nullptr));
    EXPECT_EQ(t.frame->getNbViews(), 2);
  }
  EXPECT_TRUE(firstGone);
  EXPECT_TRUE(secondGone);
}

TEST(Frame, RemoveViewDeletesOrGivesBack) {
  TestFrame t(30, 30);
  bool gone = false;
  auto* a = t.add(new Solid({0, 0, 10, 10}, 1, nullptr, &gone));
  // With false the view comes out of the frame undeleted, and the test has to look after it until
  // it is added again below.
  EXPECT_TRUE(t.frame->removeView(a, false));
  EXPECT_FALSE(gone);
  EXPECT_EQ(a->getFrame(), nullptr);
  // A view that is not in the frame is refused and must not be deleted by the attempt, as the next
  // line adds it again.
  EXPECT_FALSE(t.frame->removeView(a));
  EXPECT_TRUE(t.frame->addView(a));
  // Without the second argument removal deletes the view, so the pointer may not be used from here
  // on.
  EXPECT_TRUE(t.frame->removeView(a));
  EXPECT_TRUE(gone);
  EXPECT_EQ(t.frame->getNbViews(), 0);
}

TEST(Frame, BackgroundBitmapIsHeldAndShown) {
  // Each pixel encodes its own position, so a shifted or mirrored background would show: (7, 3)
  // holds 7 + 100 * 3 = 307.
  CBitmap* back = guitest::makeBitmap(30, 30, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x + 100 * y); });
  {
    TestFrame t(30, 30);
    t.frame->setBackground(back);
    // One reference is the test's own from makeBitmap(), the other is the frame's.
    EXPECT_EQ(back->refCount(), 2);
    t.frame->render();
    EXPECT_EQ(t.pixel(7, 3), 307u);
  }
  // The frame has given its reference back on destruction; the last one is the test's and goes
  // with forget().
  EXPECT_EQ(back->refCount(), 1);
  back->forget();
}

TEST(Frame, IdleRedrawsOnlyDirtyViewsAndTellsTheBackendWhere) {
  TestFrame t(50, 50);
  int drawsA = 0, drawsB = 0;
  auto* a = t.add(new Solid({0, 0, 10, 10}, 0x111111, &drawsA));
  t.add(new Solid({30, 30, 40, 40}, 0x222222, &drawsB));
  t.frame->idle();  // first picture: everything
  EXPECT_EQ(drawsA, 1);
  EXPECT_EQ(drawsB, 1);
  EXPECT_EQ(t.backend->takeInvalidRect(), (CRect{0, 0, 50, 50}));
  t.frame->idle();  // nothing changed: nothing drawn
  EXPECT_EQ(drawsA, 1);
  // Empty also because the earlier take cleared the whole-frame rectangle; without that take it
  // could not be told whether this idle had reported anything.
  EXPECT_TRUE(t.backend->takeInvalidRect().isEmpty());
  a->setDirty(true);
  t.frame->idle();
  EXPECT_EQ(drawsA, 2);
  EXPECT_EQ(drawsB, 1);
  EXPECT_EQ(t.backend->takeInvalidRect(), (CRect{0, 0, 10, 10}));
  EXPECT_FALSE(a->isDirty());
}

TEST(Frame, RedrawingAViewComposesWhatLiesBeneathAndAbove) {
  TestFrame t(20, 20);
  BitmapRef back(guitest::makeBitmap(20, 20, [](int32_t, int32_t) { return 0x404040u; }));
  t.frame->setBackground(back.get());
  // A transparent knob (no bitmap: a pointer line) under a solid view.
  auto* knob = t.add(new CKnob({0, 0, 20, 20}, nullptr, 0, nullptr, nullptr));
  knob->setTransparency(true);
  t.add(new Solid({0, 0, 20, 5}, 0x0000FF));
  knob->setValue(0.0f);
  t.frame->render();
  // A copy, because the idles below draw into the frame's picture again.
  PixelBuffer before = t.frame->offscreen();
  // Moving the value to 1 and back makes each idle erase the previous pointer line. A redraw that
  // only painted the knob over itself would leave the line for 1 behind.
  knob->setValue(1.0f);
  t.frame->idle();
  knob->setValue(0.0f);
  t.frame->idle();
  // The old pointer is gone (background redrawn beneath), the view above
  // is still on top.
  EXPECT_EQ(t.frame->offscreen().pixels, before.pixels);
  // (10, 2) is covered by both the knob and the strip in rows 0 to 4, and the strip was added
  // later.
  EXPECT_EQ(t.pixel(10, 2), 0x0000FFu);
}

TEST(Frame, IncrementalRedrawsEndInTheSamePictureAsAFullRender) {
  TestFrame t(80, 60);
  BitmapRef back(guitest::makeBitmap(80, 60, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 3 + y * 700); }));
  // Four images of 30 by 30 stacked downwards. Image i is filled with 0x100000 * (i + 1), and
  // pixels whose x + y is a multiple of 5 are green, so both a wrong image and a shifted one
  // change the picture.
  BitmapRef strip(guitest::makeBitmap(30, 120, [](int32_t x, int32_t y) {
    return (x + y) % 5 == 0 ? 0x00FF00u : 0x100000u * static_cast<uint32_t>(y / 30 + 1);
  }));
  t.frame->setBackground(back.get());
  // Overlapping views, some transparent, so that redrawing one draws parts
  // of the others.
  auto* a = t.add(new CAnimKnob({5, 5, 35, 35}, nullptr, 0, 4, 30, strip.get()));
  auto* b = t.add(new CKnob({20, 20, 60, 60}, nullptr, 1, nullptr, nullptr));
  b->setTransparency(true);
  auto* c = t.add(new CAnimKnob({30, 10, 60, 40}, nullptr, 2, 4, 30, strip.get()));
  // The overlaps are a with b, a with c, b with c, and c with d at x 50 to 60, y 10 to 15. A
  // redraw of one view therefore has to respect neighbours both below and above it.
  auto* d = t.add(new Solid({50, 0, 80, 15}, 0x445566));
  t.frame->idle();
  // One row per round, holding the values of a, b and c in that order.
  const float values[][3] = {{0.3f, 0.9f, 0.0f}, {1.0f, 0.1f, 0.6f}, {0.0f, 0.5f, 1.0f}};
  for (const auto& v : values) {
    a->setValue(v[0]);
    b->setValue(v[1]);
    c->setValue(v[2]);
    d->setDirty(true);
    t.frame->idle();
    // Copied before render() draws the whole frame afresh, or the comparison could be of the full
    // picture with itself.
    PixelBuffer incremental = t.frame->offscreen();
    EXPECT_EQ(incremental.pixels, t.frame->render().pixels) << v[0] << " " << v[1] << " " << v[2];
  }
}

TEST(Frame, DragMakesTheControlTheEditViewUntilRelease) {
  TestFrame t(100, 100);
  auto* knob = t.add(new CKnob({0, 0, 40, 40}, &t.journal, 1, nullptr, nullptr));
  t.backend->mouseMove({20, 20});
  // Hovering alone sets the current view; the edit view needs a press.
  EXPECT_EQ(t.frame->getCurrentView(), knob);
  EXPECT_EQ(t.frame->getEditView(), nullptr);
  t.backend->mouseDown({20, 20});
  EXPECT_EQ(t.frame->getEditView(), knob);
  EXPECT_TRUE(t.backend->isCaptured());
  EXPECT_EQ(t.backend->getMouseButtons() & kLButton, kLButton);
  t.backend->mouseMove({80, -40});  // off the knob: still its drag
  EXPECT_EQ(t.frame->getEditView(), knob);
  // The two notions part here: the edit view stays with the gesture, while the current view
  // follows the pointer, which is over no view.
  EXPECT_EQ(t.frame->getCurrentView(), nullptr);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
  t.backend->mouseUp({80, -40});
  EXPECT_EQ(t.frame->getEditView(), nullptr);
  EXPECT_FALSE(t.backend->isCaptured());
  EXPECT_EQ(t.backend->getMouseButtons(), 0);
  // A press beside every view starts nothing.
  t.backend->mouseDown({90, 90});
  EXPECT_EQ(t.frame->getEditView(), nullptr);
  t.backend->mouseUp({90, 90});
  t.backend->mouseExit();
  EXPECT_EQ(t.frame->getCurrentView(), nullptr);
}

TEST(Frame, DeletingTheFrameDuringNoGestureAndRemovingTheDraggedViewAreSafe) {
  TestFrame t(100, 100);
  auto* knob = t.add(new CKnob({0, 0, 40, 40}, &t.journal, 1, nullptr, nullptr));
  t.backend->mouseDown({20, 20});
  // This deletes the knob in mid-drag. The frame has to drop it as edit view at the same time, or
  // the move and release below would be sent to a deleted control.
  EXPECT_TRUE(t.frame->removeView(knob));
  EXPECT_EQ(t.frame->getEditView(), nullptr);
  t.backend->mouseMove({20, 0});
  t.backend->mouseUp({20, 0});
}

TEST(SplashScreen, OpensModalOverTheEditorAndClosesOnAClickOnIt) {
  TestFrame t(100, 100);
  BitmapRef pop(guitest::makeBitmap(40, 20, [](int32_t, int32_t) { return 0xABCDEFu; }));
  auto* below = t.add(new CKnob({80, 80, 90, 90}, &t.journal, 2, nullptr, nullptr));
  // The first rectangle is the small area that is clicked to open; the last one is where the popup
  // appears, 40 by 20 like its bitmap.
  auto* splash = t.add(new CSplashScreen({0, 0, 10, 10}, &t.journal, 1020, pop.get(), {30, 40, 70, 60}));
  t.frame->render();
  EXPECT_EQ(t.pixel(35, 45), 0x000000u);  // closed: draws nothing
  t.backend->mouseDown({5, 5});
  t.backend->mouseUp({5, 5});
  EXPECT_TRUE(splash->isOpen());
  EXPECT_FLOAT_EQ(splash->getValue(), 1.0f);
  // While open the view takes the popup's rectangle as its own size, and closing restores the
  // small one. Code that reads getViewSize() sees different answers in the two states.
  EXPECT_EQ(splash->getViewSize(), (CRect{30, 40, 70, 60}));
  EXPECT_EQ(t.frame->getModalView(), splash);
  // The pointer is still at (5, 5), outside the popup's rectangle, yet the modal view counts as
  // the current one.
  EXPECT_EQ(t.frame->getCurrentView(), splash);
  // The test calls neither idle() nor render() after the click, so the popup has to reach the
  // picture as part of handling it.
  EXPECT_EQ(t.pixel(35, 45), 0xABCDEFu);
  // While open, only the popup takes the mouse.
  t.backend->mouseDown({85, 85});
  t.backend->mouseUp({85, 85});
  EXPECT_FLOAT_EQ(below->getValue(), 0.0f);
  // A click elsewhere does not dismiss the popup; it takes one inside its rectangle, as below.
  EXPECT_TRUE(splash->isOpen());
  t.backend->mouseDown({35, 45});
  t.backend->mouseUp({35, 45});
  EXPECT_FALSE(splash->isOpen());
  EXPECT_EQ(splash->getViewSize(), (CRect{0, 0, 10, 10}));
  EXPECT_EQ(t.frame->getModalView(), nullptr);
  EXPECT_EQ(t.pixel(35, 45), 0x000000u);  // the editor beneath again
  // One value event for opening and one for closing; the click beside the popup adds none.
  EXPECT_EQ(t.journal.take(), (Events{"value 1020 1", "value 1020 0"}));
}

// --- the editor base ----------------------------------------------------

struct HostLog {
  // Static because the host callback is a plain function without an object. The list is therefore
  // shared between tests, and a test that reads it clears it first.
  static inline std::vector<std::string> calls;
  static VstIntPtr VSTCALLBACK callback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float) {
    if (opcode == audioMasterBeginEdit) calls.push_back("begin " + std::to_string(index));
    if (opcode == audioMasterEndEdit) calls.push_back("end " + std::to_string(index));
    return 0;
  }
};

struct FrameEditor : AEffGUIEditor {
  int updates = 0;
  explicit FrameEditor(AudioEffect* e) : AEffGUIEditor(e) {}
  bool open(void* window) override {
    AEffGUIEditor::open(window);
    // Passing the editor's factory on is what lets a test substitute its own backend through
    // setFrameBackendFactory().
    frame = new CFrame({0, 0, 50, 40}, window, this, getFrameBackendFactory());
    // ERect lists top, left, bottom, right, the other way round from CRect, so 40 is the height
    // and 50 the width.
    rect = {0, 0, 40, 50};
    return true;
  }
  void update() override {
    ++updates;
    AEffGUIEditor::update();
  }
};

TEST(GuiEditor, RegistersWithTheEffectReportsItsRectAndOwnsTheFrameWhileOpen) {
  AudioEffectX effect(&HostLog::callback, 1, 4);
  auto* editor = new FrameEditor(&effect);
  // Constructing the editor with the effect is enough to register it; the test makes no separate
  // call for that.
  EXPECT_EQ(effect.getEditor(), editor);
  EXPECT_NE(effect.getAeffect()->flags & effFlagsHasEditor, 0);
  ERect* r = nullptr;
  EXPECT_TRUE(editor->getRect(&r));
  ASSERT_NE(r, nullptr);
  // Before open() the call already succeeds with a usable rectangle, but its width is still zero.
  EXPECT_EQ(r->right, 0);
  EXPECT_TRUE(editor->open(nullptr));
  ASSERT_NE(editor->getFrame(), nullptr);
  EXPECT_NE(dynamic_cast<HeadlessBackend*>(editor->getFrame()->getBackend()), nullptr);
  editor->getRect(&r);
  EXPECT_EQ(r->right, 50);
  // open asks for one update pass at the next idle.
  editor->idle();
  // The second idle finds the request used up, so the count stays at 1 until postUpdate() asks for
  // another pass.
  editor->idle();
  EXPECT_EQ(editor->updates, 1);
  editor->postUpdate();
  editor->idle();
  EXPECT_EQ(editor->updates, 2);
  editor->close();
  EXPECT_EQ(editor->getFrame(), nullptr);
  editor->idle();  // without a frame: harmless
}

TEST(GuiEditor, GesturesOfParameterControlsReachTheHostOthersDoNot) {
  HostLog::calls.clear();
  // Four parameters have the indices 0 to 3. Tag 3 below is thus the last valid one, 4 the first
  // beyond the end and -1 lies below the range.
  AudioEffectX effect(&HostLog::callback, 1, 4);
  auto* editor = new FrameEditor(&effect);
  editor->open(nullptr);
  CFrame* frame = editor->getFrame();
  frame->addView(new CKnob({0, 0, 10, 10}, nullptr, 3, nullptr, nullptr));
  frame->addView(new CKnob({20, 0, 30, 10}, nullptr, 4, nullptr, nullptr));   // not a parameter
  frame->addView(new CKnob({30, 0, 40, 10}, nullptr, -1, nullptr, nullptr));  // nor this
  auto* backend = dynamic_cast<HeadlessBackend*>(frame->getBackend());
  backend->drag({5, 5}, {5, 0});
  backend->drag({25, 5}, {25, 0});
  backend->drag({35, 5}, {35, 0});
  EXPECT_EQ(HostLog::calls, (Events{"begin 3", "end 3"}));
  editor->close();
}

// A host whose timer runs inside the menu's modal loop (Win32) can idle and
// close the editor there. The frame, still on the stack below the menu, is
// deleted only after the menu has returned; the choice is dropped.
struct MenuLoopBackend : HeadlessBackend {
  // The hook and the counters are static because the frame gets its backend through make(), which
  // gives the test no object to set up, and because destroyed has to be read after the backend has
  // gone.
  static inline std::function<void()> insideMenu;
  static inline int closedDuringPopup = 0;
  static inline int destroyed = 0;
  explicit MenuLoopBackend(CFrame& frame) : HeadlessBackend(frame) {}
  ~MenuLoopBackend() override { ++destroyed; }
  bool popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) override {
    // The hook ran first, so the editor may be closed by now. This call still uses the backend,
    // which is why the frame owning it must live until the menu returns.
    if (insideMenu) insideMenu();
    // The user's click was already on its way: the menu answers it.
    (void)HeadlessBackend::popupMenu(menu, where, path);
    // Whatever the base answered is replaced by the second entry, a real change from 0. A choice
    // that was not dropped would show in the value and at the listener.
    path = {1};
    return true;
  }
  void closeDuringPopup() override { ++closedDuringPopup; }
  static std::unique_ptr<FrameBackend> make(CFrame& frame, void*) { return std::make_unique<MenuLoopBackend>(frame); }
};

struct MenuListener : CControlListener {
  int changes = 0;
  void valueChanged(CDrawContext*, CControl*) override { ++changes; }
};

TEST(GuiEditor, ACloseInsideAPopUpMenuDeletesTheFrameAfterTheMenuReturns) {
  AudioEffectX effect(&HostLog::callback, 1, 4);
  auto* editor = new FrameEditor(&effect);
  editor->setFrameBackendFactory(&MenuLoopBackend::make);
  MenuListener listener;
  struct Case {
    const char* name;
    std::function<void()> afterClose;  // what the host does next, still inside the menu
  };
  const Case cases[] = {
      {"close", [] {}},
      {"close and idle", [&] { editor->idle(); }},
      {"close and open again", [&] { editor->open(nullptr); }},
  };
  for (const Case& c : cases) {
    // The counters are static and would otherwise carry over from the previous case.
    MenuLoopBackend::closedDuringPopup = 0;
    MenuLoopBackend::destroyed = 0;
    editor->open(nullptr);
    // Kept in a local because close() and a reopening inside the menu change what getFrame()
    // returns, while the mouse press belongs to this frame.
    CFrame* frame = editor->getFrame();
    auto* menu = new COptionMenu({0, 0, 40, 10}, &listener, 2);
    menu->addEntry("One");
    menu->addEntry("Two");
    frame->addView(menu);
    MenuLoopBackend::insideMenu = [&] {
      editor->idle();
      editor->close();
      c.afterClose();
    };
    // The whole scenario runs inside this one call: the press opens the menu, popupMenu() calls
    // the hook, and the hook idles and closes the editor before the menu answers.
    static_cast<HeadlessBackend*>(frame->getBackend())->mouseDown({5, 5});
    // The lambda refers to this round's locals, so it may not stay in the static hook beyond the
    // round.
    MenuLoopBackend::insideMenu = nullptr;
    EXPECT_EQ(MenuLoopBackend::closedDuringPopup, 1) << c.name;
    EXPECT_EQ(listener.changes, 0) << c.name;
    EXPECT_EQ(menu->getValue(), 0.0f) << c.name;
    // The frame went with the menu's return at the latest with the next idle.
    editor->idle();
    // In the last case a second frame is already open here, so the 1 counts the old frame's
    // backend alone; the close() below ends the new one.
    EXPECT_EQ(MenuLoopBackend::destroyed, 1) << c.name;
    editor->close();
  }
}

}  // namespace
