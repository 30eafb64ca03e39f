/*
 * Turns a skin's XML file into a map of constants and a list of objects, then answers lookups from
 * them. read fills both, and the other methods only consult them, so it has to come first. Tag
 * values stay as text until number or evaluate computes them against the constants. Names are
 * lowered when stored and again when asked for, which is what makes lookups ignore case.
 */
#include "tools/skingen/layout.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/message_box.h"
#include "skin/skin_expression.h"
#include "skin/tags.h"
#include "skin/xml_reader.h"

namespace skingen {

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Messages of the skin engine (a failing constant) fail the generation.
void collectMessage(void* user, const char* title, const char* text) {
  // user is the local string that read registers together with this callback.
  std::string& messages = *static_cast<std::string*>(user);
  messages += std::string(title) + ": " + text + "\n";
}

}  // namespace

bool LayoutObject::has(const std::string& tag) const {
  for (const auto& [name, value] : tags) {
    if (name == lower(tag)) return true;
  }
  return false;
}

// The first of several equal tags wins. An empty result can also be a tag with an empty value; has
// tells the two apart.
std::string LayoutObject::text(const std::string& tag) const {
  for (const auto& [name, value] : tags) {
    if (name == lower(tag)) return value;
  }
  return std::string();
}

bool Layout::read(const std::string& path, std::string& error) {
  XmlNode* root = loadXmlFile(path.c_str());
  if (root == nullptr) {
    error = std::string("cannot read ") + path;
    return false;
  }
  if (lower(root->name) != "gui") {
    freeXmlTree(root);
    error = path + ": the root element is not <GUI>";
    return false;
  }
  // Cleared only once the root is accepted, so an unreadable file leaves the earlier layout in
  // place. A failing expression is reported later, when the new contents are already stored.
  constants_.clear();
  objects_.clear();
  SkinExpression expression;
  std::string messages;
  // The sink holds the address of a local, so it must be reset before this function returns; the
  // loop below therefore has no early exit.
  platform::setMessageSink(collectMessage, &messages);
  for (const XmlNode* child = root->firstChild; child != nullptr; child = child->nextSibling) {
    // Constants blocks do not become objects. They all feed the one expression, whose results are
    // copied into constants_ after the loop.
    if (lower(child->name) == "constants") {
      TagList tags;
      buildTagList(tags, child);
      createConstants(tags, expression);
      continue;
    }
    LayoutObject object;
    object.type = lower(child->name);
    for (const XmlAttribute* a = child->firstAttribute; a != nullptr; a = a->next) {
      // A null value becomes an empty string, since a std::string cannot be built from a null
      // pointer.
      object.tags.emplace_back(lower(a->name), a->value != nullptr ? a->value : "");
    }
    objects_.push_back(std::move(object));
  }
  platform::setMessageSink(nullptr, nullptr);
  freeXmlTree(root);
  for (int32_t i = 0; i < expression.count(); ++i) {
    // Names that differ only in case share one entry, and the later one wins.
    constants_[lower(expression.constant(i).name)] = expression.constant(i).value;
  }
  if (!messages.empty()) {
    error = path + ": " + messages;
    return false;
  }
  return true;
}

// The pointers refer into objects_, in file order, and the next read invalidates them.
std::vector<const LayoutObject*> Layout::objectsOfType(const std::string& type) const {
  std::vector<const LayoutObject*> out;
  for (const LayoutObject& object : objects_) {
    if (object.type == lower(type)) out.push_back(&object);
  }
  return out;
}

bool Layout::evaluate(const std::string& text, double& value) const {
  SkinExpression expression;
  // Each call builds a fresh evaluator and defines every constant again, so one evaluation leaves
  // nothing behind for the next.
  for (const auto& [name, v] : constants_) expression.defineConstant(name.c_str(), v);
  int position = 0;
  return expression.evaluateStatement(text.c_str(), position, value);
}

double Layout::constant(const std::string& name) const {
  auto it = constants_.find(lower(name));
  if (it == constants_.end()) {
    std::fprintf(stderr, "tonmark-skingen: the skin defines no constant %s\n", name.c_str());
    std::exit(1);
  }
  return it->second;
}

double Layout::number(const LayoutObject& object, const std::string& tag) const {
  double value = 0;
  // An absent tag and one that fails to evaluate end the program alike; has is asked first so that
  // a missing tag is never evaluated as empty text.
  if (!object.has(tag) || !evaluate(object.text(tag), value)) {
    std::fprintf(stderr, "tonmark-skingen: %s has no usable tag %s\n", object.type.c_str(),
                 tag.c_str());
    std::exit(1);
  }
  return value;
}

}  // namespace skingen
