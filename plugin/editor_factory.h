#pragma once
// The effect's editor is made by the editor layer, which the effect does not
// include: the module that links the amplifier editor (tonmark_ampeditor)
// hands the effect createAmpEditor as its factory.

#include <cstddef>

class AEffEditor;
class AudioEffectX;

// How a module hands the effect its editor: a function that makes the editor
// of an effect (createAmpEditor), or one that also takes a pointer of the
// caller's (the editor's settings, say a tool's skin folder), or none.
// Called once, while the effect is constructed; user must live until then.
class EditorFactory {
 public:
  using Function = AEffEditor* (*)(AudioEffectX* effect);
  using UserFunction = AEffEditor* (*)(AudioEffectX* effect, void* user);

  constexpr EditorFactory() = default;
  constexpr EditorFactory(std::nullptr_t) {}  // NOLINT: null is no editor, as for a plain function
  constexpr EditorFactory(Function function) : function_(function) {}  // NOLINT: a plain function converts
  constexpr EditorFactory(UserFunction function, void* user) : userFunction_(function), user_(user) {}

  explicit constexpr operator bool() const { return function_ != nullptr || userFunction_ != nullptr; }

  // The editor for effect; null when there is no factory (or it made none).
  AEffEditor* make(AudioEffectX* effect) const {
    if (userFunction_ != nullptr) return userFunction_(effect, user_);
    return function_ != nullptr ? function_(effect) : nullptr;
  }

 private:
  Function function_ = nullptr;
  UserFunction userFunction_ = nullptr;
  void* user_ = nullptr;
};

// The amplifier's editor for effect, an AmpEffect being made (the editor
// finds its skins in the effect's places); defined by tonmark_ampeditor.
AEffEditor* createAmpEditor(AudioEffectX* effect);
