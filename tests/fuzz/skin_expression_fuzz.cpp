// Any bytes as tag values and CONSTANTS text: evaluation either fails or
// stops inside the text, and the constant table stays within its limits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/message_box.h"
#include "skin/skin_expression.h"
#include "skin/tags.h"
#include "skin/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  platform::setMessageSink([](void*, const char*, const char*) {}, nullptr);
  const std::string text(reinterpret_cast<const char*>(data), size);
  SkinExpression e;
  e.defineConstant("BLUE", 10);
  e.defineConstant("huge", 1e308);

  // The text as one statement, then as an expression at every precedence.
  int position = 0;
  double value = 0;
  if (e.evaluateStatement(text.c_str(), position, value) && static_cast<std::size_t>(position) > text.size()) {
    __builtin_trap();
  }
  const int minPrecedence = size > 0 ? static_cast<int>(data[0] % 22) - 1 : 0;
  position = 0;
  if (e.evaluateExpression(text.c_str(), position, value, minPrecedence) &&
      static_cast<std::size_t>(position) > text.size()) {
    __builtin_trap();
  }

  // The text as the body of a CONSTANTS object.
  TagList tags;
  tags.text = text.c_str();
  createConstants(tags, e);
  for (int32_t i = 0; i < e.count(); ++i) {
    if (std::strlen(e.constant(i).name) > static_cast<std::size_t>(SkinExpression::kMaxNameLength)) {
      __builtin_trap();
    }
  }
  platform::setMessageSink(nullptr, nullptr);
  return 0;
}
