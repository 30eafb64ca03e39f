#pragma once
// The effect's eleven parameters: names, unit labels and display texts, by
// parameter index (dsp::ParamIndex). Values are normalised to 0..1.

#include <cstdint>

#include "dsp/amp_chain.h"

namespace plugin {

constexpr int32_t kNumParameters = dsp::kNumParams;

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

// A stable C identifier of the parameter ("comp_threshold" .. "color"), for
// formats that name parameters by symbol; null outside 0..10.
const char* parameterSymbol(int32_t index);

// The unit the display text is in, for formats that carry one.
enum class ParameterUnit { kNone, kDecibel, kMillisecond, kInch, kPercent };
ParameterUnit parameterUnit(int32_t index);

// The inverse of the display: the value 0..1 whose display text is text
// (a number in the displayed scale, a unit after it allowed; for Distort
// "ON"/"OFF" in any case, or 0/1). The value is held to 0..1. False when
// text is no such number or the index is outside 0..10.
bool parseParameterDisplay(int32_t index, const char* text, float& value);

}  // namespace plugin
