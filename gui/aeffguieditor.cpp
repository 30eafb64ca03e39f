/*
 * Runs an editor's frame from open to close and passes parameter gestures on to the effect. Its
 * state is the live frame, a frame whose close came during its menu, and an update flag that open
 * raises and idle consumes. A null live frame means closed, so idle, update and the queries test
 * for it.
 */
#include "gui/aeffguieditor.h"

#include "gui/cframe.h"
#include "gui/native_frame_backend.h"
#include "vst/audio_effect_x.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect), backendFactory_(createNativeFrameBackend) {
  if (effect != nullptr) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() {
  delete frame;
  frame = nullptr;
  delete closedFrame_;
  closedFrame_ = nullptr;
}

bool AEffGUIEditor::getRect(ERect** r) {
  *r = &rect;
  return true;
}

bool AEffGUIEditor::open(void* ptr) {
  deleteClosedFrame();
  AEffEditor::open(ptr);
  postUpdate();
  return true;
}

void AEffGUIEditor::close() {
  if (frame != nullptr && frame->inPopup()) {
    deleteClosedFrame();
    frame->closeDuringPopup();
    // Only one frame can wait in a menu: the one of an earlier close has
    // returned from it by now, or it is this one.
    if (closedFrame_ == nullptr) closedFrame_ = frame;
  } else {
    delete frame;
  }
  frame = nullptr;
  AEffEditor::close();
}

void AEffGUIEditor::deleteClosedFrame() {
  // While its menu runs, the frame stays put and a later call tries again.
  if (closedFrame_ == nullptr || closedFrame_->inPopup()) return;
  delete closedFrame_;
  closedFrame_ = nullptr;
}

int AEffGUIEditor::eventFileDescriptor() const {
  return frame != nullptr && frame->getBackend() != nullptr ? frame->getBackend()->eventFileDescriptor() : -1;
}

void AEffGUIEditor::idle() {
  deleteClosedFrame();
  if (updateFlag) {
    // Cleared before update(), so a postUpdate() made during the pass survives to the next idle.
    updateFlag = false;
    update();
  }
  if (frame != nullptr) frame->idle();
}

void* AEffGUIEditor::editorWindow() const {
  if (frame == nullptr || frame->getBackend() == nullptr) return nullptr;
  return frame->getBackend()->nativeWindow();
}

void AEffGUIEditor::update() {
  if (frame != nullptr) frame->updateOffscreen();
}

namespace {
AudioEffectX* hostSide(AudioEffect* effect, VstInt32 index) {
  // With 8 parameters, 0 to 7 pass; -1 and 8 give null, and the gesture is dropped.
  if (effect == nullptr || index < 0 || index >= effect->getNumParams()) return nullptr;
  return dynamic_cast<AudioEffectX*>(effect);
}
}  // namespace

void AEffGUIEditor::beginEdit(VstInt32 index) {
  if (AudioEffectX* fx = hostSide(effect, index)) fx->beginEdit(index);
}

void AEffGUIEditor::endEdit(VstInt32 index) {
  if (AudioEffectX* fx = hostSide(effect, index)) fx->endEdit(index);
}
