#pragma once
// The layout of a skin as its skin.xml gives it: the generator draws the
// panel artwork under the objects the skin file places, so the file stays
// the one source of every position.
//
// The file is read with the skin engine's own XML reader and expression
// evaluator, so the artwork sees exactly the numbers the editor will. Names
// compare without regard to case.

#include <map>
#include <string>
#include <vector>

namespace skingen {

struct LayoutObject {
  std::string type;                          // element name, lower case
  std::vector<std::pair<std::string, std::string>> tags;  // as written, names lower case

  bool has(const std::string& tag) const;
  std::string text(const std::string& tag) const;  // empty when absent
};

class Layout {
 public:
  // Reads skin.xml; false with a message in `error` when it cannot be read or
  // an expression fails.
  bool read(const std::string& path, std::string& error);

  const std::vector<LayoutObject>& objects() const { return objects_; }
  std::vector<const LayoutObject*> objectsOfType(const std::string& type) const;

  // A named constant; a missing one is a fault of the generator's skin code
  // and stops the program with a message.
  double constant(const std::string& name) const;
  // A numeric tag of an object, evaluated against the constants.
  double number(const LayoutObject& object, const std::string& tag) const;
  bool evaluate(const std::string& expression, double& value) const;

 private:
  std::map<std::string, double> constants_;  // lower-case names
  std::vector<LayoutObject> objects_;
};

}  // namespace skingen
