#include "skin/skin_loader.h"

#include "platform/message_box.h"
#include "skin/skin_names.h"
#include "skin/xml_reader.h"

namespace {

SkinObjectObserver gObserver = nullptr;
void* gObserverUser = nullptr;

void observe(int number, const XmlNode* node, const char* xmlPath, int result) {
  if (gObserver != nullptr) gObserver(gObserverUser, number, node, xmlPath, result);
}

}  // namespace

void setSkinObjectObserver(SkinObjectObserver observer, void* user) {
  gObserver = observer;
  gObserverUser = user;
}

bool loadSkin(SkinObjectFactory& factory, SkinContext& context) {
  // skin.xml itself must lie in the skin folder, links resolved.
  XmlNode* root = context.xmlPath[0] != '\0' && !context.realSkinFolder().empty()
                      ? loadXmlFile(context.xmlPath, context.realSkinFolder())
                      : nullptr;
  if (root == nullptr) {
    platform::showMessage("Missing file", context.xmlPath, platform::MessageIcon::Error);
    return false;
  }
  if (!sameSkinName(root->name, "GUI")) {
    platform::showMessage("XML error", "<GUI> node missing", platform::MessageIcon::Error);
    freeXmlTree(root);
    return false;
  }
  int number = 0;
  for (XmlNode* child = root->firstChild; child != nullptr; child = child->nextSibling) {
    ++number;
    if (context.sizePass && !sameSkinName(child->name, "background")) continue;
    TagList tags;
    buildTagList(tags, child);
    observe(number, child, context.xmlPath, kSkinObjectPending);
    observe(number, child, context.xmlPath, factory.createObject(child->name, tags, context));
  }
  observe(0, nullptr, context.xmlPath, 0);
  freeXmlTree(root);
  return true;
}

bool loadSkin(SkinObjectFactory& factory, void* systemWindow, bool sizePass, SkinNameList* skinNames) {
  SkinContext context(systemWindow, sizePass, skinNames);
  return loadSkin(factory, context);
}
