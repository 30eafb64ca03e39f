#pragma once
// Drawing pieces shared by the skins' artwork, and the skins themselves.

#include <string>

#include "tools/skingen/font.h"
#include "tools/skingen/layout.h"
#include "tools/skingen/raster.h"

namespace skingen {

struct Fonts {
  Font bold;       // lettering and titles
  Font regular;    // small print
  Font condensed;  // control labels
};

// Knob positions run from 0 (pointing down-left, 135 degrees before 12
// o'clock) to 1 (135 degrees after), the range the stacked frames cover.
inline constexpr float kKnobSweepDegrees = 270.0f;
inline constexpr int kKnobFrames = 65;

// Direction of a knob position, as a unit vector in screen coordinates.
Vec knobDirection(float position);

// Panel short names of the eleven parameters.
const char* panelLabel(int parameter);

// A skin's artwork: reads the skin folder's skin.xml and writes its bitmaps
// into the same folder. False, after a message on standard error, when
// something cannot be read or written.
bool generateDefaultSkin(const std::string& folder, const Fonts& fonts);
bool generateCompactSkin(const std::string& folder, const Fonts& fonts);

// Helpers for the skins.
void drawBrushedMetal(Image& image, int x, int y, int w, int h, Rgb base, std::uint32_t seed,
                      float strength);
void drawRecess(Image& image, float left, float top, float right, float bottom, float radius,
                Rgb fill, float depth);
void drawSoftShadow(Image& image, float cx, float cy, float radius, float softness, float opacity);

}  // namespace skingen
