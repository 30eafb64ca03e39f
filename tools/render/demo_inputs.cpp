/*
 * Keeps one table of built-in inputs, which both the lookup by name and the list of names for
 * messages read.
 */
#include "tools/render/demo_inputs.h"

#include "tools/render/demo_pluck.h"
#include "tools/render/demo_riff.h"

namespace render {

const std::vector<DemoInput>& demoInputs() {
  // Built on the first call and never changed, so findDemoInput's pointers stay valid.
  static const std::vector<DemoInput> inputs = {
      {"riff", &demoRiff},
      {"pluck", &demoPluck},
  };
  return inputs;
}

const DemoInput* findDemoInput(const std::string& name) {
  for (const DemoInput& input : demoInputs()) {
    if (name == input.name) return &input;
  }
  return nullptr;
}

std::string demoInputNames() {
  std::string names;
  for (const DemoInput& input : demoInputs()) names += (names.empty() ? "" : ", ") + std::string(input.name);
  return names;
}

}  // namespace render
