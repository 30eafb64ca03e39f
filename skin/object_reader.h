#pragma once
// Reading the tags of one skin object in order, stopping at the first
// failure: a required tag that is missing, or a numeric tag that does not
// evaluate (getTag has shown the message). Used by every object of the
// catalogue.

#include <cstddef>

#include "skin/skin_context.h"
#include "skin/tags.h"

struct ObjectTagReader {
  const char* typeName;
  TagList& tags;
  SkinContext& context;
  bool ok = true;

  double required(const char* tag) {
    double value = 0.0;
    if (ok && getTag(typeName, tag, tags, false, value, context) != 1) ok = false;
    return value;
  }
  // Absent, or present but not evaluating (after its message): fallback,
  // and the object goes on.
  double optionalOrFallback(const char* tag, double fallback) {
    double value = fallback;
    if (ok && getTag(typeName, tag, tags, true, value, context) != 1) value = fallback;
    return value;
  }
  // Absent: fallback. Present but not evaluating: the object ends.
  double optional(const char* tag, double fallback) {
    if (!ok) return fallback;
    double value = fallback;
    const int found = getTag(typeName, tag, tags, true, value, context);
    if (found == 0) ok = false;
    return found == 1 ? value : fallback;
  }
  // A required text; false once the object has failed.
  template <std::size_t N>
  bool text(const char* tag, char (&out)[N]) {
    out[0] = '\0';
    if (ok && getTag(typeName, tag, tags, false, out) != 1) ok = false;
    return ok;
  }
  // An optional text; false when absent.
  template <std::size_t N>
  bool optionalText(const char* tag, char (&out)[N]) {
    out[0] = '\0';
    return ok && getTag(typeName, tag, tags, true, out) == 1;
  }
};
