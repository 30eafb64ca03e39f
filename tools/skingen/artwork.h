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

// The unit a parameter's display shows its value in ("dB", ":1", "ms",
// "in", "%"), or "" for none; the panel prints it beside the display, which
// shows the number only.
const char* panelUnit(int parameter);

// A skin's artwork: reads the skin folder's skin.xml and writes its bitmaps
// into the same folder. False, after a message on standard error, when
// something cannot be read or written.
bool generateDefaultSkin(const std::string& folder, const Fonts& fonts);
bool generateCompactSkin(const std::string& folder, const Fonts& fonts);

// A skin object's box on the panel, its corners cut to whole pixels.
struct Box {
  float left, top, right, bottom;
  float width() const { return right - left; }
  float height() const { return bottom - top; }
  float cx() const { return (left + right) * 0.5f; }
  float cy() const { return (top + bottom) * 0.5f; }
};

// The box of an object at its x and y, w by h (its own w and h where they
// are negative).
Box objectBox(const Layout& layout, const LayoutObject& object, float w = -1, float h = -1);

// Reads folder/skin.xml; false after a message on standard error.
bool readSkinLayout(const std::string& folder, Layout& layout);

// Writes a bitmap of the artwork; false after a message on standard error.
bool writeArtwork(const Image& image, const std::string& path, Rgb matte = Rgb{});

// Helpers for the skins.
void drawBrushedMetal(Image& image, int x, int y, int w, int h, Rgb base, std::uint32_t seed,
                      float strength);
void drawRecess(Image& image, float left, float top, float right, float bottom, float radius,
                Rgb fill, float depth);
void drawSoftShadow(Image& image, float cx, float cy, float radius, float softness, float opacity);

}  // namespace skingen
