#pragma once
// One load of the current skin: locate it, read skin.xml, check its GUI
// root and hand every child element, in document order, to an object
// factory. The size pass hands over only the background.

#include "skin/skin_context.h"
#include "skin/tags.h"

// Creates the objects of a skin; the skin editor implements it.
class SkinObjectFactory {
 public:
  virtual ~SkinObjectFactory() = default;
  // Creates one object of type typeName (the element name as written) from
  // its tags. Returns 1 when handled, 0 when it failed after showing its
  // message, -1 for a type the factory does not know.
  virtual int createObject(const char* typeName, TagList& tags, SkinContext& context) = 0;
};

// Loads the current skin of places: the context locates it (refilling
// skinNames when given). Shows "Missing file" (text: the path) when skin.xml cannot be read
// or parsed, and "<GUI> node missing" (title "XML error") when its first
// element is not GUI; both return false. Failing objects do not stop it.
bool loadSkin(SkinObjectFactory& factory, const platform::PluginPlaces& places, void* systemWindow, bool sizePass,
              SkinNameList* skinNames);

// The same for a context made by the caller (a tool loading any folder).
bool loadSkin(SkinObjectFactory& factory, SkinContext& context);

// With a reporter in the context (load_report.h) the load tells it each
// object before and after the factory sees it, and notes on what it passes
// over in silence: why skin.xml was not read or where it stops being well
// formed, what its first element is instead of GUI, elements of no known
// type, and controls whose id moved because a numbered constant before them
// failed.
