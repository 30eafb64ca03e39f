#pragma once
// The effect's editor is made by the editor layer, which the effect does not
// include: the module links either the amplifier editor, which defines this
// function, or a stand-in that answers null (the effect then runs without
// an editor).

class AEffEditor;
class AudioEffectX;

AEffEditor* createAmpEditor(AudioEffectX* effect);

// How a module hands the effect its editor: a function that makes the editor
// of an effect (createAmpEditor, or null for none).
using EditorFactory = AEffEditor* (*)(AudioEffectX* effect);
