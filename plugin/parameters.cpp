/*
 * Converts parameter values between the normalised range 0..1 and the text people read, and
 * answers the fixed facts about a parameter by its index. The tables here and kParameterHostNames
 * run in parallel, so an entry's position alone ties it to its parameter, and a change of order
 * must be made in all of them. Display and parsing share kScales, one applying a row and the other
 * undoing it, while Distort takes a branch of its own in both.
 */
#include "plugin/parameters.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/amp_chain.h"
#include "plugin/name_lookup.h"

namespace plugin {
namespace {


// A scaled value as "%.1f" or "%.2f"; the arithmetic in double precision.
struct DisplayScale {
  // The shown number is factor * value + offset: for Comp.Thresold a value of 0.7 gives 36 * 0.7 -
  // 36, shown as "-10.8".
  double factor;
  double offset;
  const char* format;
};
// The row of Distort has a zero factor and a null format, so code must branch on kDistort before
// it divides by the one or prints with the other.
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

constexpr const char* kSymbols[kNumParameters] = {
    "comp_threshold", "comp_ratio", "comp_gain", "comp_attack", "comp_release", "presence",
    "tone",           "distort",    "boost",     "size",        "color",
};

constexpr ParameterUnit kUnits[kNumParameters] = {
    ParameterUnit::kDecibel,     ParameterUnit::kNone, ParameterUnit::kDecibel, ParameterUnit::kMillisecond,
    ParameterUnit::kMillisecond, ParameterUnit::kNone, ParameterUnit::kNone,    ParameterUnit::kNone,
    ParameterUnit::kNone,        ParameterUnit::kInch, ParameterUnit::kPercent,
};

bool equalsIgnoringCase(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  }
  // Equal only if both strings ended together; "on" against "one" stops at 0 and 'e' and fails.
  return *a == *b;
}

}  // namespace

const char* parameterSymbol(int32_t index) {
  if (index < 0 || index >= kNumParameters) return nullptr;
  return kSymbols[index];
}

ParameterUnit parameterUnit(int32_t index) {
  if (index < 0 || index >= kNumParameters) return ParameterUnit::kNone;
  return kUnits[index];
}

bool parseParameterDisplay(int32_t index, const char* text, float& value) {
  if (index < 0 || index >= kNumParameters || text == nullptr) return false;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (index == dsp::kDistort) {
    char word[8] = {};
    size_t n = 0;
    // At most seven characters are copied, so word stays zero-terminated. The rest of a longer
    // word is met by the next loop, which refuses it.
    while (text[n] != 0 && !std::isspace(static_cast<unsigned char>(text[n])) && n < sizeof word - 1) {
      word[n] = text[n];
      ++n;
    }
    for (size_t k = n; text[k] != 0; ++k) {
      if (!std::isspace(static_cast<unsigned char>(text[k]))) return false;
    }
    if (equalsIgnoringCase(word, "on") || std::strcmp(word, "1") == 0) {
      value = 1.0f;
      return true;
    }
    if (equalsIgnoringCase(word, "off") || std::strcmp(word, "0") == 0) {
      value = 0.0f;
      return true;
    }
    return false;
  }
  char* end = nullptr;
  const double shown = std::strtod(text, &end);
  // end == text means that no number was read. strtod also accepts "inf" and "nan", which isfinite
  // turns away.
  if (end == text || !std::isfinite(shown)) return false;
  // What may follow the number: blanks and the unit as displayed or written.
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  // The whole rest of the text must equal one of these; the empty entry admits a bare number.
  static constexpr const char* kSuffixes[] = {"", "db", "ms", "\"", "in", "%", ":1"};
  bool suffixOk = false;
  for (const char* suffix : kSuffixes) {
    if (equalsIgnoringCase(end, suffix)) suffixOk = true;
  }
  if (!suffixOk) return false;
  const DisplayScale& s = kScales[index];
  // Undoes the display scale: "4:1" for Comp.Ratio gives (4 - 1) / 19, about 0.158. A number
  // beyond the scale is held at its end, so "-40" for Comp.Thresold becomes 0.
  double v = (shown - s.offset) / s.factor;
  if (v < 0.0) v = 0.0;
  if (v > 1.0) v = 1.0;
  value = static_cast<float>(v);
  return true;
}

const char* parameterName(int32_t index) {
  if (index < 0 || index >= kNumParameters) return nullptr;
  return kParameterHostNames[index];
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
    // snprintf cuts the text at kDisplayTextSize and still terminates it, so text must have room
    // for that many bytes.
    std::snprintf(text, kDisplayTextSize, "%s", value >= 0.5f ? "ON" : "OFF");
  } else {
    const DisplayScale& s = kScales[index];
    std::snprintf(text, kDisplayTextSize, s.format, s.factor * static_cast<double>(value) + s.offset);
  }
  return true;
}

}  // namespace plugin
