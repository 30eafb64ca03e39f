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

// Loads the current skin: the context locates it (refilling skinNames when
// given). Shows "Missing file" (text: the path) when skin.xml cannot be read
// or parsed, and "<GUI> node missing" (title "XML error") when its first
// element is not GUI; both return false. Failing objects do not stop it.
bool loadSkin(SkinObjectFactory& factory, void* systemWindow, bool sizePass, SkinNameList* skinNames);

// The same for a context made by the caller (a tool loading any folder).
bool loadSkin(SkinObjectFactory& factory, SkinContext& context);

struct XmlNode;

// Told of each object of a load just before the factory sees it (result
// kSkinObjectPending) and again with the factory's answer (1, 0 or -1): its
// number among the children of the GUI element (from 1, in document order,
// the same in both passes), its element and the file; then once with number
// 0 and node nullptr when the load ends. For tools that tell which object a
// message came from. nullptr stops it.
constexpr int kSkinObjectPending = 2;
using SkinObjectObserver = void (*)(void* user, int number, const XmlNode* node, const char* xmlPath, int result);
void setSkinObjectObserver(SkinObjectObserver observer, void* user);
