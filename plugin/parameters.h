#pragma once
// The effect's eleven parameters: names, unit labels and display texts, by
// parameter index (dsp::ParamIndex). Values are normalised to 0..1.

#include <cstdint>

namespace plugin {

constexpr int32_t kNumParameters = 11;

// The name of a parameter, or null outside 0..10.
const char* parameterName(int32_t index);

// The unit label: the inch mark for "Size", "%" for "Color", empty for every
// other index, in range or not.
const char* parameterLabel(int32_t index);

// The display text of value for the parameter ("-36.0", "ON", "15.00"),
// written into text (at least kDisplayTextSize bytes). False, with text left
// unchanged, outside 0..10.
constexpr int kDisplayTextSize = 24;
bool formatParameterDisplay(int32_t index, float value, char* text);

}  // namespace plugin
