#pragma once
// The effect's editor is made by the editor layer, which the effect does not
// include: the module that links the amplifier editor (tonmark_ampeditor)
// hands the effect createAmpEditor as its factory.

class AEffEditor;
class AudioEffectX;

// How a module hands the effect its editor: a function that makes the editor
// of an effect (createAmpEditor, or null for none).
using EditorFactory = AEffEditor* (*)(AudioEffectX* effect);

// The amplifier's editor for effect, an AmpEffect being made (the editor
// finds its skins in the effect's places); defined by tonmark_ampeditor.
AEffEditor* createAmpEditor(AudioEffectX* effect);
