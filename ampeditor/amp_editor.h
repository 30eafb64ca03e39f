#pragma once
// The amplifier's editor: the skin editor with two object types of its own,
// "speaker" (SpeakerView) and "compdisp" (CompDispView). Every other type
// goes to the skin engine's catalogue.
//
//   <speaker x="20" y="40" w="150" h="100" id="9"/>
//   <compdisp x="200" y="40" w="120" h="60" id="0"/>
//
// All five tags are required numbers. The views take no value: they read
// the effect's parameters when they draw, and are redrawn when the
// parameter their id names changes (or through update links).

#include "skin/skin_editor.h"

class AmpEditor : public SkinEditor {
 public:
  // places and skinFolder: see SkinEditor.
  AmpEditor(AudioEffect* effect, platform::PluginPlaces places, const char* skinFolder = nullptr);
  int createObject(const char* typeName, TagList& tags, SkinContext& context) override;
};
