#pragma once
// The editor whose whole window is built from the current skin.
//
// It loads the skin when it is constructed (to learn its size from the
// background) and again at every open (to build the frame and its views),
// keeps the skin's controls and the effect's parameters in step in both
// directions, keeps the hint line naming the parameter under the mouse,
// and dispatches the skin selector and the wizard menus. A product editor
// derives from it and adds object types through createObject.
//
// Tags of the controls it creates:
//   0 .. numParams - 1   a parameter control: the tag is the parameter index
//   444                  the placeholder sub-menu of the default fillMenu
//   980                  the hint line display
//   999                  the skin selector
//   1000 .. 1003         wizard menus 0 .. 3
//   any other            goes to customValueChanged
//
// Controls and other views. A view of the frame counts as a control when
// it is a CControl with a listener: it can report changes made by the
// user. Views without a listener (parameter displays, the amplifier's
// passive views, meters) are only redrawn when the parameter their tag
// names changes; they never take a parameter's value, never hide a control
// of the same tag from host changes and never show in the hint line.
//
// Threads. Everything runs on the editor's thread (the one that constructs
// and opens the editor), except setParameter: hosts call the effect's
// setParameter from their audio thread during automation, and the effect
// passes every change on. Called on another thread, setParameter only
// records the change (lock-free, no allocation; parameter_handover.h) and
// the next idle applies it exactly as a direct call would have.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "gui/aeffguieditor.h"
#include "gui/ccontrol.h"
#include "platform/plugin_places.h"
#include "skin/grow_array.h"
#include "skin/displays.h"
#include "skin/parameter_handover.h"
#include "skin/skin_context.h"
#include "skin/skin_loader.h"
#include "skin/wizards.h"

class AudioEffect;
class CBitmap;
class CFrame;
class CDrawContext;
class COptionMenu;
class CParamDisplay;
class CView;
class CVuMeter;
class SkinEditor;

// When the control tagged source changes, every view tagged target is
// redrawn.
struct UpdateLink {
  int32_t source;
  int32_t target;
};

// An automatic parameter display and the parameter it shows.
struct AutoDisplayRef {
  CView* view;
  int32_t parameter;
};

// How the hint line names a parameter: the skin's own words for it, from
// the hint and unit tags of its control.
struct HintLabel {
  int32_t parameter;
  char name[64];  // empty: the effect's name
  char unit[32];  // empty: the effect's label
  bool hasUnit;
};

class SkinEditor : public AEffGUIEditor, public CControlListener, public SkinObjectFactory {
 public:
  static constexpr int32_t kPlaceholderMenuTag = 444;
  static constexpr int32_t kHintDisplayTag = 980;
  static constexpr int32_t kSkinSelectorTag = 999;
  static constexpr int32_t kMaxWizards = 4;
  static constexpr int32_t kMaxAboutViews = 4;
  static constexpr int32_t kRefreshRingSize = 256;

  // Registers with the effect and runs the size pass of the skin load.
  // places: the plug-in folder the skins and wizard files are found in and
  // the store that keeps the chosen skin (the effect's own).
  // skinFolder (a folder ending in the path separator), for tools: every
  // load of this editor reads that folder, whatever the stored choice says;
  // the skin list still comes from the plug-in folder. None or empty: the
  // normal lookup.
  SkinEditor(AudioEffect* effect, platform::PluginPlaces places, const char* skinFolder = nullptr);
  ~SkinEditor() override;

  // AEffEditor
  bool open(void* systemWindow) override;
  void close() override;
  void idle() override;
  void setParameter(int32_t index, float value) override;

  // CControlListener: every control of the skin reports to the editor.
  void valueChanged(CDrawContext* context, CControl* control) override;

  // For derived editors, in this order.
  // A change of a control whose tag the editor does not handle itself.
  virtual void customValueChanged(CDrawContext* context, CControl* control);
  // Called by the vumeter object for every meter it creates.
  virtual void registerMeter(int32_t id, CVuMeter* meter);
  // Fills an option menu whose element has no child elements; tag is the
  // menu's id. The base fills placeholder entries.
  virtual void fillMenu(COptionMenu* menu, int32_t tag);
  // The object factory: 1 handled, 0 failed after a message, -1 a type it
  // does not know. The base is the object catalogue (skin/catalogue.h).
  int createObject(const char* typeName, TagList& tags, SkinContext& context) override;
  // Queues a deferred redraw of the first control with that tag; idle
  // serves one queued tag per call.
  virtual void queueRefresh(int32_t tag);

  // One skin load into systemWindow (none in the size pass). True when the
  // skin file was read.
  bool loadSkin(void* systemWindow, bool sizePass);

  // Every later load of this editor reports to reporter (load_report.h);
  // nullptr (the plug-in's way) reports nothing.
  void setLoadReporter(SkinLoadReporter* reporter) { loadReporter_ = reporter; }

  // Applies the text attribute tags (skin/text_attributes.h) to a display
  // or menu, after it is constructed and before it is added to the frame.
  void applyTextAttributes(CParamDisplay* view, const char* typeName, const TagList& tags, SkinContext& context);

  // The background object: in the size pass the first background of the
  // skin sets the size reported to the host; in the build pass it installs
  // the frame (the editor deletes it at close).
  bool hasSizeFromBackground() const { return sizedThisLoad_; }
  void setSizeFromBackground(int32_t width, int32_t height);
  void setFrame(CFrame* newFrame) { frame = newFrame; }

  // Adds a view made by an object to the frame. Without a frame (an object
  // before the skin's background), it shows "Skin Error" naming the object,
  // deletes the view and returns false.
  bool addObjectView(CView* view, const char* typeName);

  // Redraws every view of the frame tagged target of each update link whose
  // source is tag.
  void markUpdateTargets(int32_t tag);

  // The effect's parameter count.
  int32_t numParams() const;
  bool isParameterIndex(int32_t tag) const { return tag >= 0 && tag < numParams(); }
  // True for a view that counts as a control (see above).
  static bool isControl(const CView* view);
  bool isIndexControl(int32_t tag) const;

  // The editor's tables, filled by the objects of the current build pass
  // and emptied at each open. The view pointers do not own; they are valid
  // while the frame exists.
  CBitmap* backgroundBitmap = nullptr;  // the frame holds its reference
  GrowArray<AutoDisplayRef> autoDisplays;
  GrowArray<UpdateLink> updateLinks;
  int32_t refreshRing[kRefreshRingSize] = {};
  int32_t refreshTail = 0;
  int32_t refreshHead = 0;
  GrowArray<int32_t> indexControls;
  int32_t wizardCount = 0;
  GrowArray<WizardEntry> wizardEntries;
  int32_t aboutCount = 0;
  CView* aboutViews[kMaxAboutViews] = {};
  SkinNameList skinNames;
  // The folder every load reads (constructor), or empty.
  const platform::PluginPlaces places_;
  std::string skinFolder_;
  TextDisplay* hintDisplay = nullptr;  // the hint line (anydisp), or none
  char hintIdleText[128] = {};         // what it shows over no control (its idle tag)
  // The hint and unit tags of the controls of the build, first per parameter.
  GrowArray<HintLabel> hintLabels;

 private:
  // setParameter on the editor's thread.
  void applyParameter(int32_t index, float value);
  void serveRefreshRing();
  void updateHintLine();
  // Keeps the hint and unit tags of a control just made (hintLabels).
  void rememberHintLabel(const TagList& tags, SkinContext& context);
  bool onEditorThread() const { return std::this_thread::get_id() == editorThread_.load(std::memory_order_relaxed); }

  // Written by open on the editor's thread while other threads may read it.
  std::atomic<std::thread::id> editorThread_;
  ParameterHandover handover_;
  SkinLoadReporter* loadReporter_ = nullptr;
  // Whether the size pass of the current load has met a background.
  bool sizedThisLoad_ = false;
  // Whether queueRefresh has written a tag since the last open.
  bool refreshWritten_ = false;
};

// The "Skin Error" message for an object that needs the frame but comes
// before the skin's background.
void reportMissingFrame(const char* typeName);
