#include "plugin/parameters.h"

#include <cstdio>
#include <cstring>

#include "dsp/amp_chain.h"

namespace plugin {
namespace {

constexpr const char* kNames[kNumParameters] = {
    "Comp.Thresold", "Comp.Ratio", "Comp.Gain", "Comp.Atk", "Comp.Rel", "Presence",
    "Tone",          "Distort",    "Boost",     "Size",     "Color",
};

// A scaled value as "%.1f" or "%.2f"; the arithmetic in double precision.
struct DisplayScale {
  double factor;
  double offset;
  const char* format;
};
constexpr DisplayScale kScales[kNumParameters] = {
    {36.0, -36.0, "%.1f"},   // Comp.Thresold, dB
    {19.0, 1.0, "%.1f"},     // Comp.Ratio
    {36.0, -18.0, "%.1f"},   // Comp.Gain, dB
    {250.0, 0.0, "%.1f"},    // Comp.Atk, ms
    {2475.0, 25.0, "%.1f"},  // Comp.Rel, ms
    {10.0, 0.0, "%.1f"},     // Presence
    {10.0, 0.0, "%.1f"},     // Tone
    {0.0, 0.0, nullptr},     // Distort: "ON" / "OFF"
    {10.0, 0.0, "%.1f"},     // Boost
    {13.0, 2.0, "%.2f"},     // Size, inches
    {100.0, 0.0, "%.2f"},    // Color, percent
};

}  // namespace

const char* parameterName(int32_t index) {
  if (index < 0 || index >= kNumParameters) return nullptr;
  return kNames[index];
}

const char* parameterLabel(int32_t index) {
  if (index == dsp::kSize) return "\"";
  if (index == dsp::kColor) return "%";
  return "";
}

bool formatParameterDisplay(int32_t index, float value, char* text) {
  if (index < 0 || index >= kNumParameters) return false;
  // Values outside 0..1 are shown unchanged, but never longer than the
  // buffer a host is known to give.
  if (index == dsp::kDistort) {
    std::snprintf(text, kDisplayTextSize, "%s", value >= 0.5f ? "ON" : "OFF");
  } else {
    const DisplayScale& s = kScales[index];
    std::snprintf(text, kDisplayTextSize, s.format, s.factor * static_cast<double>(value) + s.offset);
  }
  return true;
}

}  // namespace plugin
