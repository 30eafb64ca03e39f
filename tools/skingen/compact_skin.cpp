// The compact skin: a light aluminium strip with a row of faders, green
// read-outs and one push button for the drive, about half the default
// skin's size. Above the faders a row of three dark windows: the
// compressor curve, the hint line and the speaker.

#include <algorithm>
#include <cmath>

#include "tools/skingen/artwork.h"

namespace skingen {

namespace {

const Rgb kFace = hex(0xc9cdd2);
const Rgb kInk = hex(0x1d1f22);
const Rgb kAccent = hex(0xc23a2b);
const Rgb kLcd = hex(0x0c1a10);
const Rgb kDigits = hex(0x8cff9e);  // the displays' colour
const Rgb kView = rgb(23, 31, 40);  // the background the speaker and curve views fill

void drawFaderSlot(Image& image, float cx, float top, float bottom, float handleH) {
  // The handle's centre travels from top + H/2 to bottom - H/2.
  const float y0 = top + handleH * 0.5f, y1 = bottom - handleH * 0.5f;
  // Eleven ticks climb from the handle's lowest centre position, i = 0, to its highest, i = 10.
  // The ends and the middle get the longer, stronger mark.
  for (int i = 0; i <= 10; ++i) {
    const float y = y1 + (y0 - y1) * static_cast<float>(i) / 10.0f;
    const float len = (i % 5 == 0) ? 7.0f : 4.5f;
    image.fill(cx - 16, y - 2, cx + 16, y + 2,
               [&](Vec p) {
                 // The smaller of two distances joins both shapes, so one fill paints the tick on
                 // each side of the slot.
                 return std::min(segment(p, Vec{cx - 8 - len, y}, Vec{cx - 8, y}, 0.5f),
                                 segment(p, Vec{cx + 8, y}, Vec{cx + 8 + len, y}, 0.5f));
               },
               [](Vec) { return kInk; }, i % 5 == 0 ? 0.85f : 0.55f);
  }
  // The slot runs three pixels past the first and last tick, so the handle's centre never sits
  // right at its end.
  drawRecess(image, cx - 2.5f, y0 - 3, cx + 2.5f, y1 + 3, 2.5f, hex(0x16181b), 1.0f);
}

Image drawFaderHandle(int w, int h) {
  Image handle(w, h, kFace);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  handle.fill(0, 0, fw, fh, [&](Vec p) { return box(p, 0, 0, fw, fh, 0); },
              [&](Vec p) {
                // A black cap with ridges, lit from above.
                const float t = p.y / fh;
                // The cosine keeps the brightness factor between 0.7 and 1.0, on top of the
                // gradient from top to bottom.
                const float ridge = 0.85f + 0.15f * std::cos(p.y * 3.14159265f * 1.5f);
                return scale(mix(hex(0x3a3d42), hex(0x121315), t), ridge);
              });
  // Taking the larger of the outer box and the negated inner one cuts the inner box out, leaving a
  // frame one pixel wide.
  handle.fill(0, 0, fw, fh, [&](Vec p) { return std::max(box(p, 0, 0, fw, fh, 0), -box(p, 1, 1, fw - 1, fh - 1, 0)); },
              [](Vec) { return hex(0x5a5e64); }, 0.9f);
  const float cy = fh * 0.5f;
  handle.fill(2, cy - 2, fw - 2, cy + 2, [&](Vec p) { return segment(p, Vec{3, cy}, Vec{fw - 3, cy}, 0.8f); },
              [](Vec) { return hex(0xf2f2f2); });
  return handle;
}

// Paints one state over a copy of the bare panel, so the metal still shows around the rounded cap.
// The layers go from back to front: shadow, cap, glow, lamp.
Image drawButtonState(const Image& under, bool on) {
  Image state = under;
  const float w = static_cast<float>(state.width()), h = static_cast<float>(state.height());
  drawSoftShadow(state, w * 0.5f + 0.8f, h * 0.5f + 1.5f, w * 0.5f - 3, 2.0f, 0.55f);
  state.fill(0, 0, w, h, [&](Vec p) { return box(p, 2, 2, w - 2, h - 2, 4); },
             [&](Vec p) {
               // Runs from 0 at the cap's upper edge to 1 at its lower edge, since the cap is
               // inset by two pixels.
               const float t = (p.y - 2) / (h - 4);
               return on ? mix(hex(0x2e3034), hex(0x1a1b1e), t) : mix(hex(0x4a4d53), hex(0x2b2d31), t);
             });
  // The lamp in the cap.
  const Vec lamp{w * 0.5f, h * 0.5f};
  if (on) {
    state.fill(0, 0, w, h, [&](Vec p) { return circle(p, lamp, 9); },
               [&](Vec p) {
                 // The glow fades to black at nine pixels from the centre. The lamp drawn next
                 // hides its inner 4.5 pixels.
                 const float r = std::hypot(p.x - lamp.x, p.y - lamp.y) / 9.0f;
                 return scale(hex(0xff4a2a), std::max(0.0f, 1.0f - r));
               },
               0.55f);
  }
  state.fill(0, 0, w, h, [&](Vec p) { return circle(p, lamp, 4.5f); },
             [&](Vec p) {
               // The gradient's centre lies one pixel up and left of the lamp's, like a reflected
               // light. The far edge would then reach about 1.3, so the value is capped at 1.
               const float r = std::min(1.0f, std::hypot(p.x - lamp.x + 1, p.y - lamp.y + 1) / 4.5f);
               return on ? mix(hex(0xffd9c0), hex(0xe3301a), r) : mix(hex(0x743428), hex(0x2c0e09), r);
             });
  return state;
}

}  // namespace

// Paints the whole faceplate first, then cuts the button's background out of it, and last draws
// the about box on an image of its own. Each bitmap is written as soon as it is ready, so a
// failure leaves the earlier ones in the folder.
bool generateCompactSkin(const std::string& folder, const Fonts& fonts) {
  Layout layout;
  if (!readSkinLayout(folder, layout)) return false;
  const int width = static_cast<int>(layout.constant("WIDTH"));
  const int height = static_cast<int>(layout.constant("HEIGHT"));
  const float topH = static_cast<float>(layout.constant("TOP_H"));
  const float col = static_cast<float>(layout.constant("COL"));
  const float groupY = static_cast<float>(layout.constant("GROUP_Y"));
  const float labelY = static_cast<float>(layout.constant("LABEL_Y"));
  const float sliderLen = static_cast<float>(layout.constant("SLIDER_LEN"));
  const float handleW = static_cast<float>(layout.constant("HANDLE_W"));
  const float button = static_cast<float>(layout.constant("BUTTON"));
  // Fixed here and not read from the layout. The slot ends, the ticks and the handle bitmap all
  // use this one value, so they stay in step.
  const float handleH = 14;

  Image panel(width, height, kFace);
  drawBrushedMetal(panel, 0, 0, width, height, kFace, 31, 0.07f);
  // Dark header strip with a red rule.
  panel.fill(0, 0, static_cast<float>(width), topH, [&](Vec p) { return box(p, 0, 0, static_cast<float>(width), topH); },
             [&](Vec p) { return mix(hex(0x2a2c30), hex(0x1b1c1f), p.y / topH); });
  panel.fill(0, topH - 1, static_cast<float>(width), topH + 2,
             [&](Vec p) { return std::fabs(p.y - (topH + 0.5f)) - 1.0f; }, [](Vec) { return kAccent; });
  // Screws in the corners of the strip.
  for (float sx : {7.0f, width - 7.0f}) {
    for (float sy : {topH + 9.0f, height - 9.0f}) {
      panel.fill(sx - 5, sy - 5, sx + 5, sy + 5, [&](Vec p) { return circle(p, Vec{sx, sy}, 3.5f); },
                 [&](Vec p) { return scale(hex(0x9ea3a9), 1.1f - 0.3f * (p.y - sy + 3) / 7); });
      panel.fill(sx - 4, sy - 4, sx + 4, sy + 4,
                 [&](Vec p) { return segment(p, Vec{sx - 2.2f, sy + 2.2f}, Vec{sx + 2.2f, sy - 2.2f}, 0.5f); },
                 [](Vec) { return hex(0x43474c); });
    }
  }

  for (const LayoutObject* about : layout.objectsOfType("about")) {
    const Box r = objectBox(layout, *about);
    // Adding half the height of the capitals to the box's middle gives the baseline that centres
    // them vertically.
    fonts.bold.draw(panel, "TONMARK", r.left, r.cy() + fonts.bold.capHeight(17) * 0.5f, 17,
                    hex(0xf0f0f0), Align::Left, 2.0f);
    // Starts six pixels after the first word. The size and tracking given to measure must match
    // those it was drawn with.
    fonts.condensed.draw(panel, "COMPACT", r.left + fonts.bold.measure("TONMARK", 17, 2.0f) + 6,
                         r.cy() + fonts.bold.capHeight(17) * 0.5f, 11, kAccent, Align::Left, 1.0f);
  }
  for (const char* type : {"wizard", "skinselector"}) {
    for (const LayoutObject* menu : layout.objectsOfType(type)) {
      const Box r = objectBox(layout, *menu);
      panel.fill(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1,
                 [&](Vec p) { return box(p, r.left, r.top, r.right, r.bottom, 3); },
                 [&](Vec p) { return mix(hex(0xe6e8eb), hex(0xbfc3c8), (p.y - r.top) / (r.bottom - r.top)); });
      const float ax = r.right - 9, ay = r.cy() + 1;
      panel.fill(ax - 5, ay - 5, ax + 5, ay + 5,
                 [&](Vec p) {
                   // Pointing down: the menu opens below the button.
                   const float dx = std::fabs(p.x - ax), dy = p.y - ay;
                   // Intersects a flat top edge with two slanted sides. The top lies two pixels
                   // above ay and is seven wide; the sides meet about 2.7 pixels below it.
                   return std::max(-dy - 2.0f, (dx * 0.8f + dy * 0.6f) - 1.6f);
                 },
                 [](Vec) { return kInk; });
      // The std::string makes this a comparison of text; two plain pointers would compare
      // addresses. The style is only read when the object has one.
      if (type == std::string("skinselector") && menu->has("style") &&
          (static_cast<int>(layout.number(*menu, "style")) & 2048) != 0) {
        fonts.regular.draw(panel, "Change skin", r.cx() - 5, r.cy() + fonts.regular.capHeight(11) * 0.5f, 11,
                           kInk, Align::Centre);
      }
    }
  }

  // The x member holds the name of a layout constant, which the loop below looks up, not a
  // coordinate.
  struct Group {
    const char* x;
    int columns;
    const char* title;
  };
  // The column counts 5, 4 and 2 add up to the eleven parameters and follow the order of
  // panelLabel.
  const Group groups[] = {{"COMP_X", 5, "COMPRESSOR"}, {"AMP_X", 4, "AMPLIFIER"}, {"CAB_X", 2, "CABINET"}};
  for (const Group& g : groups) {
    const float x = static_cast<float>(layout.constant(g.x));
    const float right = x + col * static_cast<float>(g.columns);
    const float tw = fonts.bold.measure(g.title, 9.5f, 1.5f);
    const float cx = (x + right) * 0.5f;
    fonts.bold.draw(panel, g.title, cx, groupY + 3.5f, 9.5f, kAccent, Align::Centre, 1.5f);
    panel.fill(x, groupY - 2, right, groupY + 2,
               [&](Vec p) {
                 // The rule stops five pixels short of the title on either side. With cx = 200 and
                 // tw = 60 the gap runs from 165 to 235.
                 return std::min(segment(p, Vec{x + 4, groupY}, Vec{cx - tw * 0.5f - 5, groupY}, 0.5f),
                                 segment(p, Vec{cx + tw * 0.5f + 5, groupY}, Vec{right - 4, groupY}, 0.5f));
               },
               [](Vec) { return kAccent; }, 0.8f);
  }

  // Every caption shares the baseline labelY, so faders and buttons line up whatever their own
  // boxes are.
  auto label = [&](const LayoutObject& control, float cx) {
    const int id = static_cast<int>(layout.number(control, "id"));
    fonts.condensed.draw(panel, panelLabel(id), cx, labelY, 9.5f, kInk, Align::Centre, 0.6f);
  };
  const auto sliders = layout.objectsOfType("slider");
  for (const LayoutObject* s : sliders) {
    // The size comes from the constants and not from the object's own w and h, so that the slot
    // fits the handle bitmap.
    const Box r = objectBox(layout, *s, handleW, sliderLen);
    drawFaderSlot(panel, r.cx(), r.top, r.bottom, handleH);
    label(*s, r.cx());
  }
  const auto buttons = layout.objectsOfType("onoff");
  // Only the captions are painted for buttons. The cap must stay off the panel, because the button
  // frames are built on a crop of this spot.
  for (const LayoutObject* b : buttons) label(*b, objectBox(layout, *b, button, button).cx());
  // The views paint their own background; the bezel shows a thin rim of
  // the same colour around them.
  for (const char* type : {"compdisp", "speaker"}) {
    for (const LayoutObject* view : layout.objectsOfType(type)) {
      const Box r = objectBox(layout, *view);
      drawRecess(panel, r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, 3, kView, 1.0f);
    }
  }
  // A parameter display shows the number; its window goes on by UNIT_W,
  // where the panel prints the unit.
  const float unitW = static_cast<float>(layout.constant("UNIT_W"));
  for (const char* type : {"autodisp", "anydisp"}) {
    for (const LayoutObject* display : layout.objectsOfType(type)) {
      const Box r = objectBox(layout, *display);
      const bool parameter = type == std::string("autodisp");
      // Only parameter windows are widened to the right by unitW; the others keep their own box.
      drawRecess(panel, r.left, r.top, r.right + (parameter ? unitW : 0), r.bottom, 2, kLcd, 0.8f);
      if (!parameter) continue;
      // The link value is used as the parameter number. For a parameter without a unit the text is
      // empty.
      const char* unit = panelUnit(static_cast<int>(layout.number(*display, "link")));
      fonts.condensed.draw(panel, unit, r.right + unitW * 0.5f - 1, r.cy() + fonts.condensed.capHeight(8) * 0.5f, 8,
                           kDigits, Align::Centre, 0.2f, 0.7f);
    }
  }
  if (!writeArtwork(panel, folder + "/faceplate.bmp")) return false;
  if (!writeArtwork(drawFaderHandle(static_cast<int>(handleW), static_cast<int>(handleH)), folder + "/fader.bmp")) {
    return false;
  }
  // With no button in the layout, button.bmp is not written. With several, the one bitmap takes
  // its background from the first.
  if (!buttons.empty()) {
    const Box r = objectBox(layout, *buttons.front(), button, button);
    // The crop has to come after all painting on the panel, or the button would show a patch that
    // differs from its surroundings.
    const Image under = panel.crop(static_cast<int>(r.left), static_cast<int>(r.top),
                                   static_cast<int>(button), static_cast<int>(button));
    // The off state is the first frame and the on state the second.
    if (!writeArtwork(stackFrames({drawButtonState(under, false), drawButtonState(under, true)}),
                      folder + "/button.bmp")) {
      return false;
    }
  }

  // The about box covers the strip; the editor writes its notices in the
  // band 50 to 15 pixels above the bottom.
  Image about(width, height, hex(0x1b1c1f));
  // A seed other than the faceplate's gives this metal its own streaks.
  drawBrushedMetal(about, 0, 0, width, height, hex(0x24262a), 32, 0.1f);
  // For a height of 300 this is 125, which puts the three baselines at 113, 137 and 173, above the
  // notices that start at 250.
  const float mid = (static_cast<float>(height) - 50) * 0.5f;  // of the part above the notices
  fonts.bold.draw(about, "TONMARK", width * 0.5f, mid - 12, 36, hex(0xf0f0f0), Align::Centre, 5);
  fonts.condensed.draw(about, "COMPACT  GUITAR  AMPLIFIER", width * 0.5f, mid + 12, 12, kAccent, Align::Centre,
                       1.5f);
  fonts.regular.draw(about, "Version 1.0  -  click anywhere to close", width * 0.5f, mid + 48, 12,
                     hex(0xd8dade), Align::Centre);
  return writeArtwork(about, folder + "/about.bmp");
}

}  // namespace skingen
