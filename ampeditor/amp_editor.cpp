/*
 * Builds the two amplifier views from skin tags and hands other type names to SkinEditor.
 * createObject reads the tags, makes the view on the editor's effect pointer, stores the id as its
 * tag and passes it to addObjectView. createAmpEditor makes the editor itself, with the places the
 * effect holds.
 */
#include "ampeditor/amp_editor.h"

#include <cstring>
#include <utility>

#include "ampeditor/amp_views.h"
#include "plugin/amp_effect.h"
#include "plugin/editor_factory.h"
#include "skin/catalogue.h"
#include "skin/skin_geometry.h"
#include "skin/tags.h"
#include "vst/audio_effect_x.h"

namespace {

// Only typeName is folded to lower case, so name must already be lower case. The final comparison
// requires both strings to end together: "speakers" does not match "speaker".
bool isType(const char* typeName, const char* name) {
  for (; *typeName != 0 && *name != 0; ++typeName, ++name) {
    char c = *typeName;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *name) return false;
  }
  return *typeName == *name;
}

}  // namespace

AmpEditor::AmpEditor(AudioEffect* effect, platform::PluginPlaces places, const char* skinFolder)
    : SkinEditor(effect, std::move(places), skinFolder) {}

int AmpEditor::createObject(const char* typeName, TagList& tags, SkinContext& context) {
  const bool speaker = isType(typeName, "speaker");
  if (!speaker && !isType(typeName, "compdisp")) return SkinEditor::createObject(typeName, tags, context);

  // Messages name the type in lower case, whatever the skin wrote.
  const char* name = speaker ? "speaker" : "compdisp";
  if (!requireFrame(*this, name)) return 0;
  double v[5] = {};
  const char* order[5] = {"x", "y", "w", "h", "id"};
  // A result other than 1 returns before a view is allocated, so a failed object leaves nothing to
  // free.
  for (int i = 0; i < 5; ++i) {
    if (getTag(name, order[i], tags, false, v[i], context) != 1) return 0;
  }
  const CRect size = skinRect(v[0], v[1], v[2], v[3]);
  CControl* view = speaker ? static_cast<CControl*>(new SpeakerView(size, effect))
                           : static_cast<CControl*>(new CompDispView(size, effect));
  view->setTag(skinCoordinate(v[4]));
  return addObjectView(view, name) ? 1 : 0;
}

// The factory is called by the effect it makes the editor for.
AEffEditor* createAmpEditor(AudioEffectX* effect) {
  return new AmpEditor(effect, static_cast<AmpEffect*>(effect)->places());
}
