// Linked in place of the amplifier editor where there is none: the effect
// runs without an editor and announces none.
#include "plugin/editor_factory.h"

AEffEditor* createAmpEditor(AudioEffectX* effect) {
  (void)effect;
  return nullptr;
}
