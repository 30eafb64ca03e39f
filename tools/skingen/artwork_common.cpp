/*
 * Turns layout values and parameter numbers into the boxes, captions and surfaces that the skin
 * generators paint with. A generator reads its layout first, asks for object boxes, paints into an
 * image in memory and hands that over for writing at the end. Failures are reported here on
 * standard error, so callers only pass the false on. The painting helpers keep no state and draw
 * over what the image already holds, which makes the order of calls matter.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/skingen/artwork.h"

namespace skingen {

// The far corner is cut after adding the size, not before. With x = 10.6 and w = 20.6 the box runs
// from 10 to 31, so it is 21 wide.
Box objectBox(const Layout& layout, const LayoutObject& object, float w, float h) {
  const float x = static_cast<float>(layout.number(object, "x"));
  const float y = static_cast<float>(layout.number(object, "y"));
  if (w < 0) w = static_cast<float>(layout.number(object, "w"));
  if (h < 0) h = static_cast<float>(layout.number(object, "h"));
  return Box{std::trunc(x), std::trunc(y), std::trunc(x + w), std::trunc(y + h)};
}

bool readSkinLayout(const std::string& folder, Layout& layout) {
  std::string error;
  if (!layout.read(folder + "/skin.xml", error)) {
    std::fprintf(stderr, "tonmark-skingen: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool writeArtwork(const Image& image, const std::string& path, Rgb matte) {
  if (!image.writeBmp(path, matte)) {
    std::fprintf(stderr, "tonmark-skingen: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

Vec knobDirection(float position) {
  // Position 0 gives -135 degrees and the vector (-0.71, 0.71), which is down-left because y grows
  // downwards. Position 0.5 gives (0, -1), straight up.
  const float degrees = (position - 0.5f) * kKnobSweepDegrees;
  const float radians = degrees * 3.14159265f / 180.0f;
  return Vec{std::sin(radians), -std::cos(radians)};
}

const char* panelLabel(int parameter) {
  static const char* const labels[] = {"THRESHOLD", "RATIO", "GAIN",  "ATTACK", "RELEASE", "PRESENCE",
                                       "TONE",      "DRIVE", "BOOST", "SIZE",   "COLOR"};
  return parameter >= 0 && parameter < 11 ? labels[parameter] : "";
}

const char* panelUnit(int parameter) {
  static const char* const units[] = {"dB", ":1", "dB", "ms", "ms", "", "", "", "", "in", "%"};
  return parameter >= 0 && parameter < 11 ? units[parameter] : "";
}

void drawBrushedMetal(Image& image, int x, int y, int w, int h, Rgb base, std::uint32_t seed,
                      float strength) {
  for (int py = y; py < y + h; ++py) {
    // Streaks: noise stretched along x, varied per row.
    for (int px = x; px < x + w; ++px) {
      const float streak = smoothNoise(seed, static_cast<float>(px) / 40.0f, static_cast<float>(py));
      const float grain = noise(seed + 7, px, py);
      const float k = 1.0f + strength * ((streak - 0.5f) * 0.8f + (grain - 0.5f) * 0.35f);
      image.blend(px, py, scale(base, k), 1.0f);
    }
  }
}

void drawRecess(Image& image, float left, float top, float right, float bottom, float radius,
                Rgb fill, float depth) {
  // Highlight below and right, shadow above and left, then the floor.
  image.fill(left, top, right + 1, bottom + 1,
             [&](Vec p) { return box(p, left + 1, top + 1, right + 1, bottom + 1, radius); },
             [](Vec) { return Rgb{1, 1, 1}; }, 0.10f * depth);
  // This dark box sits one pixel up and left of the floor, which then covers all but that rim.
  image.fill(left - 1, top - 1, right, bottom,
             [&](Vec p) { return box(p, left - 1, top - 1, right, bottom, radius); },
             [](Vec) { return Rgb{0, 0, 0}; }, 0.55f * depth);
  image.fill(left, top, right, bottom, [&](Vec p) { return box(p, left, top, right, bottom, radius); },
             [&](Vec p) {
               // Inner shadow along the top edge.
               const float t = std::clamp((p.y - top) / 4.0f, 0.0f, 1.0f);
               // The floor starts at 55% of its colour at the top edge and reaches the full colour
               // four pixels down.
               return mix(scale(fill, 0.55f), fill, t);
             });
}

void drawSoftShadow(Image& image, float cx, float cy, float radius, float softness, float opacity) {
  const int x0 = static_cast<int>(cx - radius - softness) - 1;
  const int x1 = static_cast<int>(cx + radius + softness) + 2;
  const int y0 = static_cast<int>(cy - radius - softness) - 1;
  const int y1 = static_cast<int>(cy + radius + softness) + 2;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float d = circle(Vec{x + 0.5f, y + 0.5f}, Vec{cx, cy}, radius);
      if (d > softness) continue;
      // Full strength up to softness inside the radius, half at the radius, nothing at softness
      // outside it. Softness must be above zero, as it divides here.
      float t = 1.0f - std::clamp((d + softness) / (2 * softness), 0.0f, 1.0f);
      t = t * t * (3 - 2 * t);
      image.blend(x, y, Rgb{0, 0, 0}, t * opacity);
    }
  }
}

}  // namespace skingen
