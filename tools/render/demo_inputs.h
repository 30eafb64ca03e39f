#pragma once
// The built-in inputs tonmark-render plays when it is given no file, by the
// names --demo takes (tonmark-render's --help describes each). The first
// is the default.

#include <string>
#include <vector>

namespace render {

struct DemoInput {
  const char* name;                 // as --demo takes it
  std::vector<float> (*samples)();  // mono at kDemoSampleRate
};

const std::vector<DemoInput>& demoInputs();

// The input of that name (exact, lower case), or nullptr.
const DemoInput* findDemoInput(const std::string& name);

// "riff, pluck": the names, for messages.
std::string demoInputNames();

}  // namespace render
