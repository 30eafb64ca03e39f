// The LV2 editor (ui:X11UI): the skin editor in the host's window, driven by
// a core of the UI's own that runs no audio and serves as the editor's
// model. The UI and the plug-in meet only through the control ports, so the
// host may run the UI in another process:
//  - a control the user moves reaches the plug-in and the host's automation
//    as a port write (CoreListener::parameterEdited), its gesture as
//    ui:touch where the host offers it;
//  - whatever else the editor changes in its model (the wizard presets set
//    many values without telling the host) is found by comparing the model
//    with the values the host holds, after every idle, and written too;
//  - a value the host changes reaches the model, and so the editor's
//    controls, through port_event.
// Every call comes from the host's GUI thread.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "lv2/lv2_uris.h"
#include "plugin/plugin_core.h"

namespace {

using plugin::Core;

const void* featureData(const LV2_Feature* const* features, const char* uri) {
  for (; features != nullptr && *features != nullptr; ++features) {
    if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
  }
  return nullptr;
}

class EditorUi final : public plugin::CoreListener {
 public:
  EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller, const LV2UI_Resize* resize,
           const LV2UI_Touch* touch)
      : write_(write), controller_(controller), resize_(resize), touch_(touch) {}

  ~EditorUi() override {
    if (core_ != nullptr) core_->closeEditor();
  }

  bool open(void* parent, LV2UI_Widget* widget) {
    core_ = Core::create(this, createAmpEditor, platform::PluginPlaces::ofThisModule());
    if (core_ == nullptr || !core_->hasEditor()) return false;
    for (int32_t i = 0; i < Core::kNumParameters; ++i) hostValues_[i] = core_->parameter(i);
    int32_t width = 0, height = 0;
    if (resize_ != nullptr && core_->editorSize(width, height)) resize_->ui_resize(resize_->handle, width, height);
    if (!core_->openEditor(parent)) return false;
    *widget = core_->editorWindow() != nullptr ? core_->editorWindow() : parent;
    return true;
  }

  void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (port >= static_cast<uint32_t>(Core::kNumParameters) || format != 0 || size != sizeof(float) ||
        buffer == nullptr) {
      return;
    }
    float value = 0;
    std::memcpy(&value, buffer, sizeof value);
    const auto index = static_cast<int32_t>(port);
    hostValues_[index] = value;
    if (!same(core_->parameter(index), value)) core_->setParameter(index, value);
  }

  int idle() {
    core_->idleEditor();
    writeChanges();
    return 0;
  }

  // CoreListener, from inside the editor's calls on the GUI thread.
  void parameterEdited(int32_t index, float value) override {
    if (index < 0 || index >= Core::kNumParameters) return;
    hostValues_[index] = value;
    write_(controller_, static_cast<uint32_t>(index), sizeof value, 0, &value);
  }
  void gestureBegan(int32_t index) override { touch(index, true); }
  void gestureEnded(int32_t index) override { touch(index, false); }
  void parametersChanged() override { writeChanges(); }
  bool editorResizeRequested(int32_t width, int32_t height) override {
    return resize_ != nullptr && resize_->ui_resize(resize_->handle, width, height) == 0;
  }

 private:
  static bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

  void touch(int32_t index, bool grabbed) {
    if (touch_ != nullptr && index >= 0 && index < Core::kNumParameters) {
      touch_->touch(touch_->handle, static_cast<uint32_t>(index), grabbed);
    }
  }

  // Every value of the model that the host does not hold yet.
  void writeChanges() {
    for (int32_t i = 0; i < Core::kNumParameters; ++i) {
      const float value = core_->parameter(i);
      if (same(value, hostValues_[i])) continue;
      hostValues_[i] = value;
      write_(controller_, static_cast<uint32_t>(i), sizeof value, 0, &value);
    }
  }

  LV2UI_Write_Function write_;
  LV2UI_Controller controller_;
  const LV2UI_Resize* resize_;
  const LV2UI_Touch* touch_;
  std::unique_ptr<Core> core_;
  float hostValues_[Core::kNumParameters] = {};
};

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
  if (pluginUri == nullptr || std::strcmp(pluginUri, tonmark_lv2::kPluginUri) != 0 || write == nullptr ||
      widget == nullptr) {
    return nullptr;
  }
  void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
  if (parent == nullptr) return nullptr;
  auto* resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
  auto* touch = static_cast<const LV2UI_Touch*>(featureData(features, LV2_UI__touch));
  std::unique_ptr<EditorUi> ui(new (std::nothrow) EditorUi(write, controller, resize, touch));
  if (ui == nullptr || !ui->open(parent, widget)) return nullptr;
  return ui.release();
}

void cleanup(LV2UI_Handle handle) { delete static_cast<EditorUi*>(handle); }

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
  static_cast<EditorUi*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return static_cast<EditorUi*>(handle)->idle(); }

const void* extensionData(const char* uri) {
  static const LV2UI_Idle_Interface idleInterface = {idle};
  if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
  return nullptr;
}

const LV2UI_Descriptor descriptor = {tonmark_lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
  return index == 0 ? &descriptor : nullptr;
}
