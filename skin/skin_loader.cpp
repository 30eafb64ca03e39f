/*
 * Reads skin.xml through the context, checks that its root is GUI and passes the children to the
 * factory one after another, sharing the context so that later objects see the constants defined
 * before them. A child's result does not end the loop; it matters to the reporter alone. While a
 * child is handled, context.site names it for notes. With a reporter set, each way out of the load
 * calls loadEnds once, after the last note.
 */
#include "skin/skin_loader.h"

#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "skin/skin_names.h"
#include "skin/xml_reader.h"

namespace {

// Why skin.xml gave no tree, for the reporter.
void noteSkinFile(SkinContext& context, platform::ReadStatus read, const XmlParseError& error) {
  const std::string path = context.xmlPath;
  // This test must come first: without a path or folder the file was never tried, and read still
  // holds its initial Missing, which would wrongly blame the file.
  if (context.xmlPath[0] == '\0' || context.realSkinFolder().empty()) {
    context.note(SkinNoteKind::SkinFile, std::string("there is no skin folder ") + context.skinFolder);
  } else if (read == platform::ReadStatus::Missing) {
    context.note(SkinNoteKind::SkinFile, "there is no file " + path);
  } else if (read == platform::ReadStatus::TooLarge) {
    context.note(SkinNoteKind::SkinFile, path + " is larger than " + std::to_string(kMaxXmlFileBytes) + " bytes");
  } else if (read != platform::ReadStatus::Ok) {
    context.note(SkinNoteKind::SkinFile, path + " " + platform::readStatusText(read));
  } else {
    // The file was read, so parsing failed. The site borrows the error's line for this one note
    // and is reset because no object is being handled.
    context.site.line = error.line;
    context.note(SkinNoteKind::SkinFile, path + ": line " + std::to_string(error.line) + ": " + describeXmlError(error));
    context.site.line = 0;
  }
}

// The id of an element as the load gives it and as the file numbers it,
// when a numbered constant before it failed.
void noteShiftedId(SkinContext& context, const XmlNode& element) {
  // Evaluates the id twice, with the constants of this load and with those in report->written, and
  // notes a difference. A negative firstShiftLine means there is nothing to compare. It uses
  // context.reporter unchecked, so call it only with a reporter set.
  ConstantsReport* report = context.constantsReport.get();
  if (report == nullptr || report->firstShiftLine < 0) return;
  for (const XmlAttribute* a = element.firstAttribute; a != nullptr; a = a->next) {
    if (!sameSkinName(a->name, "id") || a->value == nullptr) continue;
    double got = 0;
    double written = 0;
    int p = 0;
    int q = 0;
    // evaluateExpression defines no constants, so this check cannot alter the load. An id that
    // fails in either table is passed over without a note.
    if (!context.constants.evaluateExpression(a->value, p, got, 0)) return;
    if (!report->written.evaluateExpression(a->value, q, written, 0)) return;
    const int idGot = SkinExpression::toInt32(got);
    const int idWritten = SkinExpression::toInt32(written);
    // Ids are compared after truncation, so 7.2 and 7.9 count as the same id.
    if (idGot == idWritten) return;
    SkinNote n;
    n.kind = SkinNoteKind::ShiftedId;
    n.site = context.site;
    n.idGot = idGot;
    n.idWritten = idWritten;
    n.text = std::string("its id \"") + a->value + "\" is " + std::to_string(idGot) + ", where the numbering as written gives " +
             std::to_string(idWritten) + ": a numbered CONSTANTS statement before it failed" +
             (report->firstShiftLine > 0 ? " (line " + std::to_string(report->firstShiftLine) + ")" : std::string()) +
             ", so every numbered constant after that one is one lower";
    context.reporter->note(n);
    return;
  }
}

}  // namespace

bool loadSkin(SkinObjectFactory& factory, SkinContext& context) {
  SkinLoadReporter* reporter = context.reporter;
  // Stays Missing when the condition below skips loadXmlFile; noteSkinFile relies on its own
  // folder test to tell that case apart.
  platform::ReadStatus read = platform::ReadStatus::Missing;
  XmlParseError error;
  // skin.xml itself must lie in the skin folder, links resolved.
  XmlNode* root = context.xmlPath[0] != '\0' && !context.realSkinFolder().empty()
                      ? loadXmlFile(context.xmlPath, context.realSkinFolder(), &read, &error)
                      : nullptr;
  if (root == nullptr) {
    platform::showMessage("Missing file", context.xmlPath, platform::MessageIcon::Error);
    if (reporter != nullptr) {
      noteSkinFile(context, read, error);
      reporter->loadEnds();
    }
    return false;
  }
  if (!sameSkinName(root->name, "GUI")) {
    platform::showMessage("XML error", "<GUI> node missing", platform::MessageIcon::Error);
    context.site.line = root->line;
    context.note(SkinNoteKind::SkinFile, std::string(context.xmlPath) + ": line " + std::to_string(root->line) +
                                             ": the first element is <" + root->name +
                                             ">; a skin file holds one <GUI> element with the objects inside");
    context.site.line = 0;
    // The notes above read the root's name and line, so the tree is freed after them.
    freeXmlTree(root);
    if (reporter != nullptr) reporter->loadEnds();
    return false;
  }
  int number = 0;
  for (XmlNode* child = root->firstChild; child != nullptr; child = child->nextSibling) {
    // Counted before the size pass skips anything, so an element has the same number in both
    // passes.
    ++number;
    if (context.sizePass && !sameSkinName(child->name, "background")) continue;
    TagList tags;
    buildTagList(tags, child);
    // Set before the factory runs so that notes made while creating the object carry its number
    // and line.
    context.site = SkinSite{number, child, child->line};
    if (reporter != nullptr) reporter->objectBegins(context.site, context.xmlPath);
    const int result = factory.createObject(child->name, tags, context);
    if (reporter != nullptr) {
      if (result == -1) {
        context.note(SkinNoteKind::UnknownObject, "is no object type of the skin and was skipped");
      }
      // Runs after createObject, so constants this element defined already count, and before the
      // site is cleared, because the note copies it.
      noteShiftedId(context, *child);
      reporter->objectEnds(context.site, result);
    }
    // The site holds a pointer into the tree; clearing it leaves none behind when the tree is
    // freed.
    context.site = SkinSite{};
  }
  if (reporter != nullptr) reporter->loadEnds();
  freeXmlTree(root);
  return true;
}
bool loadSkin(SkinObjectFactory& factory, const platform::PluginPlaces& places, void* systemWindow, bool sizePass,
              SkinNameList* skinNames) {
  // The context lasts for this one call, so a size pass and a build pass made through here each
  // start with a new one.
  SkinContext context(places, systemWindow, sizePass, skinNames);
  return loadSkin(factory, context);
}
