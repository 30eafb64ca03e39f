/*
 * Drives SkinEditor from both sides, host and user, and checks that controls, effect and host stay
 * in step. A test writes a small skin through EditorFixture and opens it without a window. It then
 * changes a parameter, uses the mouse through the headless backend, or calls valueChanged itself.
 * The outcome is read from control values, dirty flags and the calls the test effect recorded.
 * Changes from another thread, hint texts and queued refreshes take effect in idle, so those tests
 * call it themselves. Views are addressed by position, which follows the order of the elements in
 * the skin.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "skin/displays.h"
#include "tests/skin_editor/editor_fixture.h"

namespace {

using skintest::EditorFixture;
using skintest::HostEvent;

// Makes the frame 200 by 100 pixels and adds no view, so the first control after it is view 0.
constexpr const char* kBackground = "<background filename=\"panel.bmp\"/>\n";

// An editor that records what reaches customValueChanged.
class RecordingEditor : public SkinEditor {
 public:
  using SkinEditor::SkinEditor;
  // Does not pass the call on to SkinEditor, so a recorded tag has no further effect here.
  void customValueChanged(CDrawContext* context, CControl* control) override {
    (void)context;
    custom.push_back(control->getTag());
  }
  // Tags in order of arrival with repeats kept, so a press and a release give two entries.
  std::vector<int32_t> custom;
};

// Clears every dirty flag, as a redraw would.
void redrawAll(CFrame* frame) {
  // Without this, flags left from building the views would hide whether the change under test set
  // them.
  for (int32_t i = 0; i < frame->getNbViews(); ++i) frame->getView(i)->setDirty(false);
}

TEST(SkinEditorParameters, HostChangeReachesTheFirstControlWithThatTagOnly) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="9" h="9" id="3"/>
             <knob x="20" y="0" w="9" h="9" id="3"/>
             <knob x="40" y="0" w="9" h="9" id="4"/>)");
  redrawAll(fx.frame());
  fx.effect->setParameter(3, 0.75f);
  EXPECT_EQ(fx.control(0)->getValue(), 0.75f);
  EXPECT_TRUE(fx.control(0)->isDirty());
  // The second knob also has tag 3 but keeps its old value: a single change stops at the first
  // control that matches.
  EXPECT_EQ(fx.control(1)->getValue(), 0.0f);
  EXPECT_FALSE(fx.control(1)->isDirty());
  EXPECT_FALSE(fx.control(2)->isDirty());
  EXPECT_TRUE(fx.editor->isUpdatePending());
}

TEST(SkinEditorParameters, RefreshAllTakesEveryControlFromTheEffect) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="9" h="9" id="3"/>
             <knob x="20" y="0" w="9" h="9" id="3"/>
             <knob x="40" y="0" w="9" h="9" id="10"/>
             <kick x="0" y="0" id="12" bitmap_handle="kick.bmp"/>)");
  // Written straight into the effect, so the editor is not told and the refresh has to fetch the
  // values itself.
  fx.effect->values[3] = 0.25f;
  fx.effect->values[10] = 0.5f;
  // Index -1 asks for a refresh of all controls, and the 0.9 is ignored. Unlike a single change it
  // reaches both knobs with tag 3.
  fx.editor->setParameter(-1, 0.9f);
  EXPECT_EQ(fx.control(0)->getValue(), 0.25f);
  EXPECT_EQ(fx.control(1)->getValue(), 0.25f);
  EXPECT_EQ(fx.control(2)->getValue(), 0.5f);
  // Tag 12 is no parameter, so the effect has no value for it and the button stays at 0.
  EXPECT_EQ(fx.control(3)->getValue(), 0.0f);
}

TEST(SkinEditorParameters, UpdateLinksRedrawTheirTargets) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<update src="2" dst="50"/>
             <knob x="0" y="0" w="9" h="9" id="2"/>
             <kick x="0" y="0" id="50" bitmap_handle="kick.bmp"/>
             <kick x="20" y="0" id="50" bitmap_handle="kick.bmp"/>
             <kick x="40" y="0" id="51" bitmap_handle="kick.bmp"/>)");
  // From the host.
  redrawAll(fx.frame());
  // Parameter 2 is linked to tag 50, so both buttons with that tag become dirty, while the one
  // with 51 does not.
  fx.effect->setParameter(2, 0.5f);
  EXPECT_TRUE(fx.view(1)->isDirty());
  EXPECT_TRUE(fx.view(2)->isDirty());
  EXPECT_FALSE(fx.view(3)->isDirty());
  // From the control.
  redrawAll(fx.frame());
  // setValue changes the control alone; it is valueChanged that passes the value to the effect and
  // follows the links.
  fx.control(0)->setValue(0.25f);
  fx.editor->valueChanged(fx.frame()->getContext(), fx.control(0));
  EXPECT_EQ(fx.effect->values[2], 0.25f);
  EXPECT_TRUE(fx.view(1)->isDirty());
  EXPECT_TRUE(fx.view(2)->isDirty());
  EXPECT_FALSE(fx.view(3)->isDirty());
}

// Views without a listener (passive displays) are redrawn for their
// parameter but never hide the control of the same tag from the host.
TEST(SkinEditorParameters, PassiveViewsDoNotTakeTheControlsPlace) {
  EditorFixture fx;
  fx.open(kBackground);
  auto* passive = new CParamDisplay(CRect{0, 50, 40, 60});
  passive->setTag(5);
  // Added before the knob, so a plain search by tag would stop at the display and the knob would
  // miss the change.
  fx.frame()->addView(passive);
  auto* knob = new CKnob(CRect{0, 0, 20, 20}, fx.editor, 5, nullptr, nullptr);
  fx.frame()->addView(knob);
  redrawAll(fx.frame());
  fx.effect->setParameter(5, 0.5f);
  EXPECT_EQ(knob->getValue(), 0.5f);
  // The display is marked for redrawing, but its own value is left alone.
  EXPECT_EQ(passive->getValue(), 0.0f);
  EXPECT_TRUE(passive->isDirty());
}

TEST(SkinEditorControls, DragOnAKnobAutomatesTheParameterInsideOneGesture) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<knob x="20" y="20" w="40" h="40" id="4"/>)");
  fx.backend().drag({40, 40}, {40, 20});
  const float value = fx.control(0)->getValue();
  EXPECT_GT(value, 0.0f);
  EXPECT_EQ(fx.effect->values[4], value);
  const std::vector<HostEvent>& heard = fx.effect->heard;
  // At least a begin, one change and an end. This has to hold before the loop and the index of the
  // last change below make sense.
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.front(), (HostEvent{audioMasterBeginEdit, 4, 0.0f}));
  EXPECT_EQ(heard.back(), (HostEvent{audioMasterEndEdit, 4, 0.0f}));
  for (size_t i = 1; i + 1 < heard.size(); ++i) {
    EXPECT_EQ(heard[i].opcode, audioMasterAutomate);
    EXPECT_EQ(heard[i].index, 4);
  }
  // The entry before the end of the gesture is the last change, and it must carry the value the
  // knob finally shows.
  EXPECT_EQ(heard[heard.size() - 2].value, value);
}

// One row of the table: a skin element bound to parameter 5, a gesture on it, and the values
// before and after.
struct GestureCase {
  const char* element;
  float start;  // the parameter's value before the editor opens
  std::function<void(HeadlessBackend&)> gesture;
  float value;  // the parameter's value afterwards
};

// Every control family through the mouse: the parameter follows and the
// host hears the change inside one gesture.
TEST(SkinEditorControls, GesturesOfEveryFamilyAutomateTheirParameter) {
  // The switches show the mapping. Each of their three pictures is 20 by 20 pixels: 17 pixels down
  // is the last third, entry 2 of 0 to 2, so 1.0. Ten pixels across is the middle third, entry 1,
  // so 0.5. The last two rows start at 0.75 and return to the default 0.25.
  const GestureCase cases[] = {
      {R"(<onoff x="10" y="10" id="5" bitmap_handle="onoff.bmp"/>)", 0.0f,
       [](HeadlessBackend& b) { b.mouseDown({15, 15}); b.mouseUp({15, 15}); }, 1.0f},
      {R"(<vswitch x="10" y="10" id="5" entries="3" bitmap_handle="switch.bmp"/>)", 0.0f,
       [](HeadlessBackend& b) { b.mouseDown({15, 27}); b.mouseUp({15, 27}); }, 1.0f},
      {R"(<hswitch x="10" y="10" id="5" entries="3" bitmap_handle="switch.bmp"/>)", 0.0f,
       [](HeadlessBackend& b) { b.mouseDown({20, 15}); b.mouseUp({20, 15}); }, 0.5f},
      {R"(<slider x="10" y="10" len="100" id="5" bitmap_handle="handle.bmp"/>)", 0.0f,
       [](HeadlessBackend& b) { b.drag({15, 15}, {115, 15}); }, 1.0f},
      {R"(<knob x="10" y="10" w="40" h="40" id="5" default="0.25"/>)", 0.75f,
       [](HeadlessBackend& b) { b.doubleClick({30, 30}); }, 0.25f},
      {R"(<knob x="10" y="10" w="40" h="40" id="5" default="0.25"/>)", 0.75f,
       [](HeadlessBackend& b) { b.mouseDown({30, 30}, kLButton | kControl); b.mouseUp({30, 30}); }, 0.25f},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.element);
    EditorFixture fx;
    // Set before opening, because the control takes its first value from the effect while the skin
    // is built.
    fx.effect->values[5] = c.start;
    fx.open(std::string(kBackground) + c.element);
    ASSERT_EQ(fx.views(), 1);
    c.gesture(fx.backend());
    EXPECT_FLOAT_EQ(fx.effect->values[5], c.value);
    EXPECT_FLOAT_EQ(fx.control(0)->getValue(), c.value);
    const std::vector<HostEvent>& heard = fx.effect->heard;
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(heard.front().opcode, audioMasterBeginEdit);
    EXPECT_EQ(heard.back().opcode, audioMasterEndEdit);
    int begins = 0;
    for (const HostEvent& e : heard) {
      EXPECT_EQ(e.index, 5);
      if (e.opcode == audioMasterBeginEdit) ++begins;
    }
    // The last change before the closing end of gesture carries the final value, also when a
    // double-click made two gestures.
    EXPECT_FLOAT_EQ(heard[heard.size() - 2].value, c.value);
    // A double-click is two presses, so two gestures; everything else one.
    EXPECT_LE(begins, 2);
  }
}

TEST(SkinEditorControls, KickButtonReportsPressAndRelease) {
  EditorFixture<RecordingEditor> fx;
  fx.open(std::string(kBackground) + R"(<kick x="10" y="10" id="20" bitmap_handle="kick.bmp"/>)");
  fx.backend().mouseDown({12, 12});
  EXPECT_EQ(fx.control(0)->getValue(), 1.0f);
  fx.backend().mouseUp({12, 12});
  EXPECT_EQ(fx.control(0)->getValue(), 0.0f);
  // Both changes of value are reported, the one to 1 on the press and the one to 0 on the release.
  EXPECT_EQ(fx.editor->custom, (std::vector<int32_t>{20, 20}));
  EXPECT_TRUE(fx.effect->heard.empty());  // tag 20 is not the host's
}

TEST(SkinEditorControls, TagsOutsideTheParametersGoToCustomValueChanged) {
  EditorFixture<RecordingEditor> fx;
  fx.open(std::string(kBackground) +
          R"(<kick x="0" y="0" id="11" bitmap_handle="kick.bmp"/>
             <kick x="20" y="0" id="1004" bitmap_handle="kick.bmp"/>
             <kick x="40" y="0" id="-3" bitmap_handle="kick.bmp"/>)");
  for (int32_t i = 0; i < 3; ++i) {
    fx.control(i)->setValue(1.0f);
    // Called directly and without a drawing context, so this checks where a tag is sent, apart
    // from any mouse handling. Tag 11 lies just past the parameters, since 10 still counts as one.
    fx.editor->valueChanged(nullptr, fx.control(i));
  }
  EXPECT_EQ(fx.editor->custom, (std::vector<int32_t>{11, 1004, -3}));
  EXPECT_TRUE(fx.effect->heard.empty());
  // An empty list shows that the effect was not asked to set anything either, not even for the
  // negative tag.
  EXPECT_TRUE(fx.effect->setCalls.empty());
}

TEST(SkinEditorControls, WizardChoiceSetsItsParametersWithoutTellingTheHost) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="9" h="9" id="6"/>
             <kick x="20" y="0" id="1001" bitmap_handle="kick.bmp"/>)");
  // The fields are wizard, preset, parameter and value. The records after it each differ in one
  // point, to show which of them a choice picks.
  fx.editor->wizardEntries.append({1, 2, 6, 0.75f});
  fx.editor->wizardEntries.append({1, 1, 6, 0.1f});    // another preset
  fx.editor->wizardEntries.append({0, 2, 7, 1.0f});    // another wizard
  fx.editor->wizardEntries.append({1, 2, 11, 0.5f});   // not a parameter
  fx.editor->wizardEntries.append({1, 2, 8, 0.5f});
  // Tag 1001 means wizard 1 and the value 2 means preset 2. A kick button can stand for the menu,
  // since just its tag and value are used.
  fx.control(1)->setValue(2.0f);
  fx.editor->valueChanged(nullptr, fx.control(1));
  // The matching records are applied in the order they were appended, and the one for 11 is
  // skipped.
  EXPECT_EQ(fx.effect->setCalls, (std::vector<std::pair<int32_t, float>>{{6, 0.75f}, {8, 0.5f}}));
  EXPECT_TRUE(fx.effect->heard.empty());
  EXPECT_EQ(fx.control(0)->getValue(), 0.75f);  // the control followed
  EXPECT_EQ(fx.control(1)->getValue(), 0.0f);   // the menu shows entry 0 again
}

TEST(SkinEditorControls, OptionMenuBoundToAParameterMapsEntries) {
  EditorFixture fx;
  fx.open(kBackground);
  auto* menu = new COptionMenu(CRect{0, 0, 50, 20}, fx.editor, 3);
  for (const char* e : {"a", "b", "c", "d", "e"}) menu->addEntry(e);
  fx.frame()->addView(menu);
  // With its tag in this list the menu holds an entry number, and host values are scaled to it. A
  // control outside the list takes the host value as it is.
  fx.editor->indexControls.append(3);

  fx.effect->setParameter(3, 0.6f);
  EXPECT_EQ(menu->getValue(), 2.0f);  // trunc(4 * 0.6 + 0.5)

  menu->setValue(3.0f);
  fx.editor->valueChanged(nullptr, menu);
  ASSERT_EQ(fx.effect->heard.size(), 1u);
  // Entry 3 of five is sent as 3 / (5 - 1) = 0.75. There is no begin or end here, because the
  // change did not come from a mouse gesture.
  EXPECT_EQ(fx.effect->heard[0], (HostEvent{audioMasterAutomate, 3, 0.75f}));

  // A single entry sends nothing.
  auto* single = new COptionMenu(CRect{0, 30, 50, 50}, fx.editor, 4);
  single->addEntry("only");
  fx.frame()->addView(single);
  fx.editor->indexControls.append(4);
  // With one entry the divisor, entries minus one, would be zero, so nothing may be sent.
  fx.editor->valueChanged(nullptr, single);
  EXPECT_EQ(fx.effect->heard.size(), 1u);
}

TEST(SkinEditorThreads, ChangeFromAnotherThreadWaitsForTheNextIdle) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<update src="2" dst="50"/>
             <knob x="0" y="0" w="9" h="9" id="2"/>
             <kick x="20" y="0" id="50" bitmap_handle="kick.bmp"/>)");
  // Settles what opening left to redraw. The next line then empties the invalid area, so anything
  // found there later comes from the change under test.
  fx.editor->idle();
  fx.backend().takeInvalidRect();
  std::thread audio([&] { fx.effect->setParameter(2, 0.625f); });
  audio.join();
  // The effect has its value at once; what waits for idle is the editor's part, since controls are
  // touched on its own thread. The join above makes reading the value here free of a race.
  EXPECT_EQ(fx.effect->values[2], 0.625f);
  EXPECT_EQ(fx.control(0)->getValue(), 0.0f);
  EXPECT_FALSE(fx.control(0)->isDirty());
  EXPECT_FALSE(fx.view(1)->isDirty());
  EXPECT_TRUE(fx.backend().takeInvalidRect().isEmpty());

  // The idle applies it as a direct call would and redraws the knob and the
  // update link's target.
  fx.editor->idle();
  EXPECT_EQ(fx.control(0)->getValue(), 0.625f);
  const CRect redrawn = fx.backend().takeInvalidRect();
  // Uniting with a view's rectangle changes nothing exactly when that rectangle already lies
  // inside, so this checks that the redrawn area covers the view.
  EXPECT_EQ(redrawn.unite(fx.view(0)->getViewSize()), redrawn);
  EXPECT_EQ(redrawn.unite(fx.view(1)->getViewSize()), redrawn);
}

TEST(SkinEditorThreads, DirectChangeSupersedesAnOlderOneFromAnotherThread) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<knob x="0" y="0" w="9" h="9" id="2"/>)");
  // Goes to the editor and not through the effect, so 0.1 exists only as a waiting value.
  std::thread audio([&] { fx.editor->setParameter(2, 0.1f); });
  audio.join();
  // The direct change must discard the waiting 0.1; otherwise idle would apply it afterwards and
  // set the knob back.
  fx.effect->setParameter(2, 0.9f);
  fx.editor->idle();
  EXPECT_EQ(fx.control(0)->getValue(), 0.9f);
}

TEST(SkinEditorThreads, RefreshAllFromAnotherThread) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="0" y="0" w="9" h="9" id="2"/><knob x="20" y="0" w="9" h="9" id="9"/>)");
  fx.effect->values[2] = 0.5f;
  fx.effect->values[9] = 0.25f;
  std::thread audio([&] { fx.editor->setParameter(-1, 0.0f); });
  audio.join();
  // Until idle runs, the request from the other thread has changed nothing on screen.
  EXPECT_EQ(fx.control(0)->getValue(), 0.0f);
  fx.editor->idle();
  EXPECT_EQ(fx.control(0)->getValue(), 0.5f);
  EXPECT_EQ(fx.control(1)->getValue(), 0.25f);
}

// A knob on parameter 4, a button whose tag is no parameter, and a text line along the bottom that
// the editor fills with the hint.
class HintLine : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.open(std::string(kBackground) +
            R"(<knob x="20" y="20" w="40" h="40" id="4"/>
               <kick x="100" y="20" id="50" bitmap_handle="kick.bmp"/>)");
    // Created without a listener, so its tag 0 does not make it the control of parameter 0.
    hint = new TextDisplay(CRect{0, 80, 200, 100}, nullptr, 0, nullptr);
    fx.frame()->addView(hint);
    fx.editor->hintDisplay = hint;
    // Set after opening and without telling the editor, so the knob does not follow. A hint of
    // 0.50 therefore comes from the effect and not from the control.
    fx.effect->values[4] = 0.5f;
  }
  // Mouse moves alone do not change the line; the text is worked out in idle, so each check runs
  // one first.
  std::string hintAfterIdle() {
    fx.editor->idle();
    return hint->getText();
  }

  EditorFixture<> fx;
  TextDisplay* hint = nullptr;
};

TEST_F(HintLine, NamesTheParameterUnderTheMouse) {
  fx.backend().mouseMove({30, 30});
  EXPECT_EQ(hintAfterIdle(), "P4:0.50u");
  fx.backend().mouseMove({105, 25});  // a control whose tag is no parameter
  EXPECT_EQ(hintAfterIdle(), "");
  fx.backend().mouseMove({5, 5});  // the background only
  EXPECT_EQ(hintAfterIdle(), "");
}

TEST_F(HintLine, HoldsOnTheDraggedControlUntilTheButtonIsReleased) {
  fx.backend().mouseMove({30, 30});
  fx.backend().mouseDown({30, 30});
  fx.backend().mouseMove({150, 50});  // off the knob, button held
  // Just the name is compared, because the drag has changed the value.
  EXPECT_EQ(hintAfterIdle().substr(0, 3), "P4:");
  fx.backend().mouseUp({150, 50});
  // The pointer is over the bare background by now, so releasing the button empties the line.
  EXPECT_EQ(hintAfterIdle(), "");
}

TEST_F(HintLine, RedrawsOnlyWhenTheTextChanges) {
  fx.backend().mouseMove({30, 30});
  hintAfterIdle();
  // Clears the mark from the first text, so a dirty flag after the next idle could only come from
  // writing the same text again.
  hint->setDirty(false);
  EXPECT_EQ(hintAfterIdle(), "P4:0.50u");
  EXPECT_FALSE(hint->isDirty());
}

// The skin's words for a parameter: its control's hint tag instead of the
// host name, its unit tag after the value instead of the host label; the
// line's idle tag while no control is under the mouse.
TEST(SkinEditorHint, TheSkinNamesItsParametersAndUnits) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<knob x="20" y="20" w="40" h="40" id="4" hint="Release" unit=" ms"/>
             <knob x="80" y="20" w="40" h="40" id="5" hint="Presence"/>
             <knob x="140" y="20" w="40" h="40" id="6" unit=" dB"/>
             <knob x="200" y="20" w="40" h="40" id="4" hint="Second"/>
             <anydisp x="0" y="80" w="200" h="20" idle="Point at a control"/>)");
  fx.effect->values[4] = 0.5f;
  fx.effect->values[5] = 0.25f;
  fx.effect->values[6] = 1.0f;
  // Moves the mouse and runs one idle before reading, since the line is filled in idle.
  const auto hintAt = [&](CPoint where) {
    fx.backend().mouseMove(where);
    fx.editor->idle();
    return std::string(fx.editor->hintDisplay->getText());
  };
  EXPECT_EQ(hintAt({30, 30}), "Release:0.50 ms");
  EXPECT_EQ(hintAt({90, 30}), "Presence:0.25u");   // the host's label stays without a unit tag
  EXPECT_EQ(hintAt({150, 30}), "P6:1.00 dB");      // and the host's name without a hint tag
  EXPECT_EQ(hintAt({210, 30}), "Release:0.50 ms");  // the first control of a parameter names it
  EXPECT_EQ(hintAt({5, 5}), "Point at a control");
}

TEST(SkinEditorRefresh, QueuedTagIsRedrawnAtIdleOnceAndRepeatsAreDropped) {
  EditorFixture fx;
  fx.open(std::string(kBackground) +
          R"(<kick x="0" y="0" id="50" bitmap_handle="kick.bmp"/>
             <knob x="20" y="0" w="9" h="9" id="3"/>)");
  fx.editor->idle();
  fx.editor->queueRefresh(50);
  fx.editor->queueRefresh(50);
  // refreshHead counts the places written, so the repeated 50 did not take a second one.
  EXPECT_EQ(fx.editor->refreshHead, 1);
  fx.editor->queueRefresh(50);  // consumed or not, the last tag written is 50
  EXPECT_EQ(fx.editor->refreshHead, 1);
  redrawAll(fx.frame());
  // Names the base class to run its idle alone, without the serving of the queue that the next
  // line does.
  fx.editor->AEffGUIEditor::idle();
  fx.editor->idle();
  // The tail has caught up with the head, which means the queue is empty.
  EXPECT_EQ(fx.editor->refreshTail, 1);
  fx.editor->queueRefresh(50);
  EXPECT_EQ(fx.editor->refreshHead, 1);
  fx.editor->queueRefresh(3);
  fx.editor->queueRefresh(50);
  // After 3 was written, 50 is no longer a repeat of the last tag, so both are taken: 1 + 2 = 3.
  EXPECT_EQ(fx.editor->refreshHead, 3);
}

// A queued parameter control is redrawn only while it shows the effect's
// value.
TEST(SkinEditorRefresh, ParameterControlOutOfStepIsNotRedrawn) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<knob x="20" y="0" w="9" h="9" id="3"/>)");
  fx.editor->idle();
  // The knob shows 0.5 while the effect still has 0, so the two are out of step when tag 3 is
  // served.
  fx.control(0)->setValue(0.5f);
  fx.control(0)->setDirty(false);
  fx.editor->queueRefresh(3);
  fx.editor->idle();
  EXPECT_FALSE(fx.control(0)->isDirty());
  fx.effect->values[3] = 0.5f;
  // One idle serves one tag. With 4 queued first, the knob has to wait for the second idle.
  fx.editor->queueRefresh(4);
  fx.editor->queueRefresh(3);
  fx.editor->idle();  // serves 4: no such control
  EXPECT_FALSE(fx.control(0)->isDirty());
  fx.editor->idle();  // serves 3; the next idle redraws it
  EXPECT_TRUE(fx.control(0)->isDirty());
}

TEST(SkinEditorRefresh, FirstTagZeroIsQueued) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<knob x="20" y="0" w="9" h="9" id="0"/>)");
  fx.editor->queueRefresh(0);
  // Zero is a valid tag. With nothing queued before it, it must not be taken for a repeat of an
  // empty place.
  EXPECT_EQ(fx.editor->refreshHead, 1);
}

TEST(SkinEditorRefresh, RingHoldsTwoHundredFiftyFiveTags) {
  EditorFixture fx;
  fx.open(kBackground);
  // Each tag differs from the one before, so none is dropped as a repeat and the ring alone sets
  // the limit.
  for (int32_t t = 0; t < 300; ++t) fx.editor->queueRefresh(t);
  // Tags 255 to 299 are dropped and do not overwrite waiting ones. Head equal to tail means empty,
  // so the head must stop before it comes round to the tail.
  EXPECT_EQ(fx.editor->refreshHead, 255);
  EXPECT_EQ(fx.editor->refreshTail, 0);
}

TEST(SkinEditorRefresh, NothingIsQueuedWithoutAFrame) {
  EditorFixture fx;
  // Constructs the editor but does not open it, so there is no frame yet and the calls below must
  // do nothing.
  fx.make(kBackground);
  fx.editor->queueRefresh(7);
  EXPECT_EQ(fx.editor->refreshHead, 0);
  fx.editor->setParameter(3, 0.5f);  // no frame: nothing to do
  fx.editor->idle();
}

TEST(SkinEditorLifecycle, ReopenRebuildsFromTheEffectsValues) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<update src="1" dst="2"/><knob x="0" y="0" w="9" h="9" id="1"/>)");
  EXPECT_EQ(fx.editor->updateLinks.count, 1);
  fx.editor->close();
  fx.effect->setParameter(1, 0.5f);  // closed: nothing to update
  EXPECT_TRUE(fx.editor->open(nullptr));
  // Still one link: opening again starts the table afresh and does not add to it.
  EXPECT_EQ(fx.editor->updateLinks.count, 1);
  // The 0.5 set while the editor was closed is kept by the effect, and the new knob takes it from
  // there.
  EXPECT_EQ(fx.control(0)->getValue(), 0.5f);
}

TEST(SkinEditorLifecycle, SecondOpenWithoutCloseBuildsOneFreshFrame) {
  EditorFixture fx;
  fx.open(std::string(kBackground) + R"(<knob x="0" y="0" w="9" h="9" id="1"/>)");
  EXPECT_TRUE(fx.editor->open(nullptr));
  EXPECT_TRUE(fx.messages.messages.empty());
  // One view and not two: the second opening replaces the first frame and does not add to it.
  EXPECT_EQ(fx.views(), 1);
}

TEST(SkinEditorLifecycle, MissingSkinFileFailsTheOpen) {
  EditorFixture fx;
  fx.make(kBackground);
  // Removed after the editor was constructed, so the failure happens in open itself.
  std::remove((fx.folder.skinFolder() + "skin.xml").c_str());
  EXPECT_FALSE(fx.editor->open(nullptr));
  // A failed opening must leave no frame behind, so frame() has to be checked before its views are
  // used.
  EXPECT_EQ(fx.frame(), nullptr);
  ASSERT_EQ(fx.messages.messages.size(), 1u);
  EXPECT_EQ(fx.messages.messages[0].title, "Missing file");
}

// Two typos copied into many objects used to give a modal box each; a load
// folds a run of identical messages into one box that says how many. A
// load that reports (the author's tool) still sees each.
TEST(SkinEditorMessages, ALoadFoldsIdenticalConsecutiveMessages) {
  EditorFixture fx;
  std::string skin = kBackground;
  // GAIM is not a defined constant, so each of the 13 knobs raises the same message.
  for (int i = 0; i < 13; ++i) skin += "<knob x=\"0\" y=\"0\" w=\"9\" h=\"9\" id=\"GAIM\"/>\n";
  fx.open(skin);
  EXPECT_EQ(fx.messages.texts(), std::vector<std::string>{
                                     "Error calculating value of tag id for object knob\n\n(13 times in a row)"});
  // The notes are ignored; having a reporter set is enough to switch the folding off. It is a
  // local object, so it must outlive the opening below.
  struct Counter : SkinLoadReporter {
    void note(const SkinNote&) override {}
  } reporter;
  fx.messages.messages.clear();
  fx.editor->setLoadReporter(&reporter);
  fx.editor->close();
  fx.editor->open(nullptr);
  // The same skin again, now with one message for each knob.
  EXPECT_EQ(fx.messages.messages.size(), 13u);
}

}  // namespace

namespace {

// The skin folder given to an editor is that editor's own: another editor
// of the same process keeps the stored choice.
TEST(SkinEditorFolder, AGivenFolderIsTheEditorsOwn) {
  EditorFixture<> fx;
  const std::string other = fx.folder.skinFolder("other");
  skintest::writeFixtureBitmaps(other);
  fx.folder.writeSkin("<GUI>\n<background filename=\"small.bmp\"/>\n</GUI>\n", "other");

  auto* otherEffect = new skintest::TestEffect;
  // Constructed before the fixture's editor. If the folder were shared state, the second editor
  // would take up "other" as well.
  auto* given = new SkinEditor(otherEffect, fx.folder.places(), other.c_str());
  auto& normal = fx.make("<background filename=\"panel.bmp\"/>");
  ERect* r = nullptr;
  given->getRect(&r);
  // The size is known before opening: 64 by 48 is the background in "other", 200 by 100 the one in
  // the normal skin.
  EXPECT_EQ(r->right, 64);
  EXPECT_EQ(r->bottom, 48);
  EXPECT_EQ(fx.rect().right, 200);
  EXPECT_EQ(fx.rect().bottom, 100);
  // Both editors are open at once, so neither may disturb the other's frame or raise a message.
  ASSERT_TRUE(given->open(nullptr));
  ASSERT_TRUE(normal.open(nullptr));
  EXPECT_EQ(given->getFrame()->getViewSize(), (CRect{0, 0, 64, 48}));
  EXPECT_EQ(fx.frame()->getViewSize(), (CRect{0, 0, 200, 100}));
  EXPECT_TRUE(fx.messages.messages.empty());
  // The editor goes with its effect, so "given" is not deleted separately; the fixture does the
  // same for its own pair.
  delete otherEffect;
}

}  // namespace
