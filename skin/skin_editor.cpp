/*
 * Builds the editor's views from a skin and keeps them in step with the effect's parameters. The
 * constructor loads the skin once for its size; open empties the lists of the previous window and
 * loads it again to make the views. Parameter changes on the editor's thread go straight to
 * applyParameter, while those from other threads wait in the handover until idle drains it. User
 * moves take the opposite way through valueChanged, to the effect or to a special action. Both
 * ways end by marking linked views for redrawing.
 */
#include "skin/skin_editor.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "gui/cframe.h"
#include "gui/coptionmenu.h"
#include "platform/message_box.h"
#include "skin/catalogue.h"
#include "skin/skin_geometry.h"
#include "skin/displays.h"
#include "skin/skin_discovery.h"
#include "vst/audio_effect.h"

namespace {

constexpr size_t kParameterTextSize = 32;

// Asks the effect for one of its parameter texts. The effect writes into a
// roomy buffer; what is kept is at most kParameterTextSize - 1 characters.
template <typename Ask>
void parameterText(char (&out)[kParameterTextSize], Ask&& ask) {
  char buffer[256] = {};
  ask(buffer);
  // Ends the text even if the effect filled the buffer to its last byte, so the copy below cannot
  // read past it.
  buffer[sizeof(buffer) - 1] = 0;
  std::snprintf(out, sizeof(out), "%s", buffer);
}

}  // namespace

SkinEditor::SkinEditor(AudioEffect* effect, platform::PluginPlaces places, const char* skinFolder)
    : AEffGUIEditor(effect),
      places_(std::move(places)),
      skinFolder_(skinFolder != nullptr ? skinFolder : ""),
      editorThread_(std::this_thread::get_id()) {
  // A size pass without a window, so the editor's rectangle can be known before the host opens it.
  loadSkin(nullptr, true);
}

SkinEditor::~SkinEditor() = default;

int32_t SkinEditor::numParams() const { return effect != nullptr ? effect->getNumParams() : 0; }

bool SkinEditor::isControl(const CView* view) {
  const auto* control = dynamic_cast<const CControl*>(view);
  // A control without a listener only displays. The refresh ring and the hint line pass over it.
  return control != nullptr && control->getListener() != nullptr;
}

bool SkinEditor::isIndexControl(int32_t tag) const {
  for (int32_t t : indexControls) {
    if (t == tag) return true;
  }
  return false;
}

void SkinEditor::setSizeFromBackground(int32_t width, int32_t height) {
  sizedThisLoad_ = true;
  // The host's rectangle holds 16-bit coordinates.
  auto edge = [](int32_t v) { return static_cast<VstInt16>(v < 0 ? 0 : (v > 32767 ? 32767 : v)); };
  rect.top = 0;
  rect.left = 0;
  rect.bottom = edge(height);
  rect.right = edge(width);
}

bool SkinEditor::loadSkin(void* systemWindow, bool sizePass) {
  sizedThisLoad_ = false;
  // One box for a run of identical messages, unless a reporter (a tool)
  // wants to see each.
  std::optional<platform::MessageFolding> folding;
  if (loadReporter_ == nullptr) folding.emplace();
  bool loaded = false;
  if (!skinFolder_.empty()) {
    if (!sizePass) {
      // A context for an explicit folder locates nothing, so this short-lived one exists only to
      // fill the list for the skin selector.
      SkinContext listing(places_, nullptr, true, &skinNames);
    }
    SkinContext context(places_, skinFolder_.c_str(), systemWindow, sizePass);
    context.reporter = loadReporter_;
    loaded = ::loadSkin(*this, context);
  } else {
    SkinContext context(places_, systemWindow, sizePass, sizePass ? nullptr : &skinNames);
    context.reporter = loadReporter_;
    loaded = ::loadSkin(*this, context);
  }
  // In the size pass nothing keeps the background bitmap once the load's
  // cache is released.
  if (sizePass) backgroundBitmap = nullptr;
  return loaded;
}

bool SkinEditor::open(void* systemWindow) {
  // A host that opens twice without closing gets one fresh frame.
  if (frame != nullptr) close();
  AEffGUIEditor::open(systemWindow);
  // The host may open the window on another thread than the one that constructed the editor, and
  // setParameter compares against this id.
  editorThread_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  // These lists refer to views and tags of the previous window, so they must be empty before the
  // load fills them again.
  autoDisplays.clear();
  updateLinks.clear();
  indexControls.clear();
  wizardEntries.clear();
  hintLabels.clear();
  hintIdleText[0] = '\0';
  skinNames.clear();
  wizardCount = 0;
  aboutCount = 0;
  for (CView*& view : aboutViews) view = nullptr;
  hintDisplay = nullptr;
  // The controls about to be built take the effect's current values.
  handover_.discardAll();

  const bool loaded = loadSkin(systemWindow, false);
  // Reset after the load, which also drops refresh requests made while the views were being built.
  refreshHead = 0;
  refreshTail = 0;
  refreshWritten_ = false;
  // A skin without a usable background builds no frame: there is no
  // window content to show.
  return loaded && frame != nullptr;
}

void SkinEditor::close() {
  AEffGUIEditor::close();
  backgroundBitmap = nullptr;
  hintDisplay = nullptr;
}

void SkinEditor::setParameter(int32_t index, float value) {
  if (!onEditorThread()) {
    // An index that no control can carry changes nothing, as directly.
    if (index == -1 || isParameterIndex(index)) handover_.post(index, value);
    return;
  }
  // An older value still waiting from another thread would otherwise overwrite this newer one at
  // the next idle.
  handover_.discard(index);
  applyParameter(index, value);
}

// Walks the views in frame order. A single index ends at the first control with a listener,
// whereas -1 goes on through the controls of all parameters.
void SkinEditor::applyParameter(int32_t index, float value) {
  if (frame == nullptr) return;
  const int32_t params = numParams();
  for (int32_t i = 0; i < frame->getNbViews(); ++i) {
    auto* control = dynamic_cast<CControl*>(frame->getView(i));
    if (control == nullptr) continue;
    const int32_t t = control->getTag();
    if (t < 0 || t >= params || (t != index && index != -1)) continue;
    if (control->getListener() == nullptr) {
      // A passive view of this parameter: redrawn, never set.
      control->setDirty(true);
      continue;
    }
    // A refresh-all carries no value, so each control reads its own parameter from the effect.
    const float v = index == -1 ? effect->getParameter(t) : value;
    for (const AutoDisplayRef& display : autoDisplays) {
      if (display.parameter == t) {
        display.view->setDirty(true);
        break;
      }
    }
    if (isIndexControl(t)) {
      auto* menu = dynamic_cast<COptionMenu*>(control);
      // A count of 0 stands for a control that is no menu.
      const int32_t n = menu != nullptr ? menu->getNbEntries() : 0;
      // An index control holds an entry number, not the parameter's value, so the value is
      // converted by way of the entry count. valueChanged converts back with menuValueForEntry.
      control->setValue(static_cast<float>(menuEntryForValue(v, n)));
    } else {
      control->setValue(v);
    }
    control->setDirty(true);
    postUpdate();
    if (index != -1) {
      markUpdateTargets(t);
      return;
    }
  }
}

// Only marks views dirty; it sets no values and does not follow the links of a target. Links that
// form a circle therefore cannot loop.
void SkinEditor::markUpdateTargets(int32_t tag) {
  if (frame == nullptr) return;
  for (const UpdateLink& link : updateLinks) {
    if (link.source != tag) continue;
    for (int32_t i = 0; i < frame->getNbViews(); ++i) {
      auto* control = dynamic_cast<CControl*>(frame->getView(i));
      if (control != nullptr && control->getTag() == link.target) control->setDirty(true);
    }
  }
}

// The tag decides where the value goes: to a parameter, a wizard preset, the skin selector or
// customValueChanged. Parameter indexes are tested first, so in an effect with very many
// parameters they take precedence over the special tags.
void SkinEditor::valueChanged(CDrawContext* context, CControl* control) {
  (void)context;
  if (control == nullptr) return;
  const int32_t t = control->getTag();
  if (isParameterIndex(t)) {
    if (!isIndexControl(t)) {
      // The automated call also tells the host, which can then record the move.
      effect->setParameterAutomated(t, control->getValue());
    } else {
      auto* menu = dynamic_cast<COptionMenu*>(control);
      const int32_t n = menu != nullptr ? menu->getNbEntries() : 0;
      float value = 0.0f;
      // When no value can be given for the entry, the effect is left as it is.
      if (menuValueForEntry(static_cast<int32_t>(control->getValue()), n, value)) {
        effect->setParameterAutomated(t, value);
      }
    }
  } else if (t >= kWizardFirstTag && t < kWizardFirstTag + kMaxWizards) {
    // The plain setParameter: the host is not told of preset changes.
    applyWizardPreset(wizardEntries, t - kWizardFirstTag, static_cast<int32_t>(control->getValue()), numParams(),
                      [this](int32_t parameter, float value) { effect->setParameter(parameter, value); });
    // Reset only after the preset has been applied, because the entry number is read from this
    // same control.
    control->setValue(0.0f);
  } else if (t == kSkinSelectorTag) {
    selectSkin(places_.settings, skinNames, control->getValue(), frame != nullptr ? frame->getSystemWindow() : nullptr);
    // The count is one past the last index: with 3 skins, 0 to 2 pick one and 3 is the resting
    // value that selectSkin refuses.
    control->setValue(static_cast<float>(skinNames.count));
  } else {
    customValueChanged(context, control);
  }
  // Runs after the effect has taken the new value, so linked views that read from it are redrawn
  // with the current state.
  markUpdateTargets(t);
  // The frame draws the control with whatever lies beneath and above it.
  control->setDirty(true);
}

void SkinEditor::customValueChanged(CDrawContext* context, CControl* control) {
  (void)context;
  (void)control;
}

void SkinEditor::registerMeter(int32_t id, CVuMeter* meter) {
  (void)id;
  (void)meter;
}

void SkinEditor::fillMenu(COptionMenu* menu, int32_t tag) {
  (void)tag;
  if (menu == nullptr) return;
  for (const char* word : {"You", "must", "add", "your", "menu", "handler"}) menu->addEntry(word);
  auto* sub = new COptionMenu(CRect{}, this, kPlaceholderMenuTag);
  sub->addEntry("Subby");
  sub->addEntry("Subby2");
  menu->addEntry(sub, "sub");
  menu->setValue(0.0f);
}

int SkinEditor::createObject(const char* typeName, TagList& tags, SkinContext& context) {
  const int result = createCatalogueObject(*this, typeName, tags, context);
  // Labels are needed only by the hint line of an open window, so the size pass and objects that
  // failed add none.
  if (result == 1 && !context.sizePass) rememberHintLabel(tags, context);
  return result;
}

void SkinEditor::rememberHintLabel(const TagList& tags, SkinContext& context) {
  const char* name = findTag(tags, "hint");
  const char* unit = findTag(tags, "unit");
  const char* id = findTag(tags, "id");
  // Either text is enough, but without an id there is no parameter to attach it to.
  if ((name == nullptr && unit == nullptr) || id == nullptr) return;
  // The object has read its id already (with any message): read it again
  // without a word.
  int position = 0;
  double value = 0;
  if (!context.constants.evaluateExpression(id, position, value, 0)) return;
  const int32_t parameter = SkinExpression::toInt32(value);
  if (!isParameterIndex(parameter)) return;
  for (const HintLabel& h : hintLabels) {
    // The first object that labels a parameter wins, and later ones are ignored.
    if (h.parameter == parameter) return;
  }
  HintLabel label{};
  label.parameter = parameter;
  std::snprintf(label.name, sizeof label.name, "%s", name != nullptr ? name : "");
  std::snprintf(label.unit, sizeof label.unit, "%s", unit != nullptr ? unit : "");
  // Tells an empty unit from an absent one: an empty unit hides the effect's label, whereas an
  // empty name falls back to the effect's.
  label.hasUnit = unit != nullptr;
  hintLabels.append(label);
}

void SkinEditor::queueRefresh(int32_t tag) {
  if (frame == nullptr) return;
  // One slot stays free, because head equal to tail means empty. The ring thus holds
  // kRefreshRingSize - 1 requests, and one more is dropped.
  if ((refreshHead + 1) % kRefreshRingSize == refreshTail) return;
  // Adding the size first keeps the index from going negative: a head at 0 gives kRefreshRingSize
  // - 1.
  const int32_t last = (refreshHead + kRefreshRingSize - 1) % kRefreshRingSize;
  if (refreshWritten_ && refreshRing[last] == tag) return;
  refreshRing[refreshHead] = tag;
  refreshHead = (refreshHead + 1) % kRefreshRingSize;
  refreshWritten_ = true;
}

// Waiting changes are applied before the base class's idle, so it already finds the controls at
// their new values. While there is no frame they stay in the handover, and open discards them.
void SkinEditor::idle() {
  if (frame != nullptr) {
    handover_.drain([this](int32_t index, float value) { applyParameter(index, value); });
  }
  AEffGUIEditor::idle();
  // serveRefreshRing and updateHintLine use frame without testing it, so they may only be called
  // past this line.
  if (frame == nullptr) return;
  serveRefreshRing();
  updateHintLine();
}

// Serves one request per idle call, so a full ring takes as many calls to empty as it holds
// requests.
void SkinEditor::serveRefreshRing() {
  if (refreshHead == refreshTail) return;
  const int32_t tag = refreshRing[refreshTail];
  for (int32_t i = 0; i < frame->getNbViews(); ++i) {
    CView* view = frame->getView(i);
    if (!isControl(view)) continue;
    auto* control = static_cast<CControl*>(view);
    if (control->getTag() != tag) continue;
    // For a parameter, only a control that already holds the effect's value is redrawn; a
    // differing one is left alone.
    if (!isParameterIndex(tag) || control->getValue() == effect->getParameter(tag)) control->setDirty(true);
    break;
  }
  // Moves on even if no view carried the tag; otherwise that request would block the ones behind
  // it.
  refreshTail = (refreshTail + 1) % kRefreshRingSize;
}

void SkinEditor::updateHintLine() {
  if (hintDisplay == nullptr) return;
  CView* view = nullptr;
  // During a drag with the left button the edited control keeps the hint line, even when the mouse
  // has moved off it.
  if (frame->getEditView() != nullptr && (frame->getMouseButtons() & kLButton) != 0) {
    view = frame->getEditView();
  } else {
    view = frame->getCurrentView();
  }
  // A null view or a passive one gives -1, which leads to the idle text.
  const int32_t tag = isControl(view) ? static_cast<CControl*>(view)->getTag() : -1;
  if (!isParameterIndex(tag)) {
    hintDisplay->setText(hintIdleText);
    return;
  }
  char display[kParameterTextSize];
  char name[kParameterTextSize];
  char label[kParameterTextSize];
  parameterText(display, [&](char* text) { effect->getParameterDisplay(tag, text); });
  parameterText(name, [&](char* text) { effect->getParameterName(tag, text); });
  parameterText(label, [&](char* text) { effect->getParameterLabel(tag, text); });
  // The skin's words where its control gives them.
  const char* shownName = name;
  const char* shownUnit = label;
  for (const HintLabel& h : hintLabels) {
    if (h.parameter != tag) continue;
    if (h.name[0] != '\0') shownName = h.name;
    if (h.hasUnit) shownUnit = h.unit;
    break;
  }
  char hint[256];
  // Name, display and unit are joined without spaces: "Cutoff", "440" and "Hz" give
  // "Cutoff:440Hz". Anything beyond 255 characters is cut.
  std::snprintf(hint, sizeof(hint), "%s:%s%s", shownName, display, shownUnit);
  hintDisplay->setText(hint);
  postUpdate();
}

bool SkinEditor::addObjectView(CView* view, const char* typeName) {
  if (view == nullptr) return false;
  if (frame == nullptr) {
    reportMissingFrame(typeName);
    // Without a frame nothing else takes the view, so it is deleted here and the caller must not
    // use it afterwards.
    delete view;
    return false;
  }
  return frame->addView(view);
}

void reportMissingFrame(const char* typeName) {
  char text[160];
  // A long typeName is cut to fit the buffer.
  std::snprintf(text, sizeof(text), "Object %s comes before the background and was skipped", typeName);
  platform::showMessage("Skin Error", text, platform::MessageIcon::Error);
}

