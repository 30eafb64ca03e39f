// The default skin: a dark amplifier head with a brushed gunmetal control
// plate, chrome-capped knobs over engraved scales, amber read-outs, and the
// speaker and compressor views set into bezels.

#include <algorithm>
#include <cmath>

#include "tools/skingen/artwork.h"

namespace skingen {

namespace {

const Rgb kTolex = hex(0x19191b);
const Rgb kPlate = hex(0x383b40);
const Rgb kCream = hex(0xeadfc6);
const Rgb kGold = hex(0xc4a468);
const Rgb kLcd = hex(0x170f07);
const Rgb kAmber = hex(0xffb84d);  // the displays' colour
const Rgb kButton = hex(0x232427);

// Replaces each pixel of the image, so it has to run before anything else is drawn. The noise
// depends on the pixel position and fixed seeds alone, so the panel and the about box get the same
// covering.
void drawTolex(Image& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // A pebbled vinyl covering: two octaves of soft noise and a fine grain.
      const float pebble = smoothNoise(11, x / 2.3f, y / 2.3f) * 0.6f +
                           smoothNoise(12, x / 5.0f, y / 5.0f) * 0.4f;
      const float grain = noise(13, x, y);
      // The two octave weights add up to 1, so the 0.22 here sets the full strength of the
      // pebbles, against 0.06 for the grain.
      const float k = 0.86f + pebble * 0.22f + grain * 0.06f;
      image.blend(x, y, scale(kTolex, k), 1.0f);
    }
  }
}

// Builds the plate in an image of its own and lays that over the shadow at the end. The shading
// and the bevel can then work in coordinates that start at the plate's corner.
void drawPlate(Image& image, const Box& r) {
  // Drop shadow of the plate on the covering, then the brushed face with a
  // bevel: light along the top edge, dark along the bottom.
  image.fill(r.left - 4, r.top - 2, r.right + 4, r.bottom + 6,
             [&](Vec p) { return box(p, r.left - 2, r.top, r.right + 2, r.bottom + 4, 8); },
             [](Vec) { return Rgb{0, 0, 0}; }, 0.5f);
  Image metal(static_cast<int>(r.width()), static_cast<int>(r.height()), kPlate);
  drawBrushedMetal(metal, 0, 0, metal.width(), metal.height(), kPlate, 21, 0.16f);
  const float w = r.width(), h = r.height();
  // The metal is an opaque rectangle, so its colours are copied through a rounded shape into this
  // second image, which has no backing colour.
  Image face(metal.width(), metal.height());
  face.fill(0, 0, w, h, [&](Vec p) { return box(p, 0, 0, w, h, 6); },
            [&](Vec p) {
              const Rgb c = metal.colourAt(static_cast<int>(p.x), static_cast<int>(p.y));
              // Brightens the metal by 6% at the top and darkens it by 6% at the bottom.
              const float shade = 1.06f - 0.12f * (p.y / h);
              return scale(c, shade);
            });
  // The rounded box minus one a pixel smaller leaves a thin ring. It is pure white down to a
  // seventh of the height, pure black from six sevenths on, and passes through grey between them.
  face.fill(0, 0, w, h, [&](Vec p) { return std::max(box(p, 0, 0, w, h, 6), -box(p, 1, 1, w - 1, h - 1, 5)); },
            [&](Vec p) { return mix(Rgb{1, 1, 1}, Rgb{0, 0, 0}, std::clamp(p.y / h * 1.4f - 0.2f, 0.0f, 1.0f)); },
            0.28f);
  image.draw(face, static_cast<int>(r.left), static_cast<int>(r.top));
}

void drawSection(Image& image, const Fonts& fonts, const Box& r, const char* title) {
  // An engraved outline broken by the section title.
  const float size = 13.0f, tracking = 2.0f;
  // Size and tracking must be the same here and in the draw calls below, or the gap in the outline
  // would not fit the title.
  const float textWidth = fonts.bold.measure(title, size, tracking);
  // Leaves eight pixels free on each side of the title.
  const float gapLeft = r.cx() - textWidth * 0.5f - 8, gapRight = r.cx() + textWidth * 0.5f + 8;
  auto outline = [&](Vec p) {
    float d = std::fabs(box(p, r.left, r.top, r.right, r.bottom, 7)) - 0.6f;
    if (p.y < r.top + 3 && p.x > gapLeft && p.x < gapRight) d = 10;
    return d;
  };
  // Engraving: a dark line with a light one a pixel lower.
  image.fill(r.left - 2, r.top - 2, r.right + 2, r.bottom + 3,
             [&](Vec p) { return outline(Vec{p.x, p.y - 1}); }, [](Vec) { return Rgb{1, 1, 1}; },
             0.14f);
  // The dark line comes second so that it covers the light one where the two overlap.
  image.fill(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, outline,
             [](Vec) { return Rgb{0, 0, 0}; }, 0.5f);
  // Puts the middle of the capitals on the outline's top edge, where the gap is.
  const float baseline = r.top + fonts.bold.capHeight(size) * 0.5f;
  // A faint black copy one pixel lower goes under the title. It has to be drawn first.
  fonts.bold.draw(image, title, r.cx(), baseline + 1, size, Rgb{0, 0, 0}, Align::Centre, tracking,
                  0.45f);
  fonts.bold.draw(image, title, r.cx(), baseline, size, kCream, Align::Centre, tracking);
}

// Draws eleven ticks, 27 degrees apart, with the same knobDirection that places the pointer, so
// pointer and scale agree. They start 27.5 pixels from the centre, clear of the knob's radius of
// 23.
void drawKnobScale(Image& image, const Fonts& fonts, float cx, float cy) {
  for (int i = 0; i <= 10; ++i) {
    const Vec d = knobDirection(static_cast<float>(i) / 10.0f);
    const bool major = i == 0 || i == 5 || i == 10;
    const float r0 = 27.5f, r1 = major ? 32.5f : 30.5f;
    const Vec a{cx + d.x * r0, cy + d.y * r0}, b{cx + d.x * r1, cy + d.y * r1};
    // The two ends of a tick can lie either way round, depending on its direction. Taking the
    // minimum and maximum gives a valid area, and two pixels more leave room for the line's width.
    image.fill(std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 2,
               std::max(a.y, b.y) + 2, [&](Vec p) { return segment(p, a, b, major ? 0.9f : 0.6f); },
               [](Vec) { return kCream; }, major ? 0.9f : 0.6f);
  }
  (void)fonts;
}

// Paints one knob position from back to front: shadow, skirt, rim, face, pointer, cap, index line.
// Only the ridges, the pointer and the index line follow the position. Shadow, shading and
// reflection stay put, so the light seems fixed while the knob turns.
void drawKnobFrame(Image& frame, float position) {
  const float cx = frame.width() * 0.5f, cy = frame.height() * 0.5f;
  const float outer = 23.0f, skirtTop = 19.0f, cap = 14.0f;
  const Vec centre{cx, cy};
  // The same angle as in knobDirection, in radians, for turning the ridges.
  const float turn = (position - 0.5f) * kKnobSweepDegrees * 3.14159265f / 180.0f;

  drawSoftShadow(frame, cx + 1.2f, cy + 2.4f, outer - 0.5f, 3.0f, 0.65f);

  // Knurled skirt: ridges that turn with the knob, lit from above.
  frame.fill(cx - outer, cy - outer, cx + outer, cy + outer, [&](Vec p) { return circle(p, centre, outer); },
             [&](Vec p) {
               const float dx = p.x - cx, dy = p.y - cy;
               const float r = std::hypot(dx, dy);
               // With these arguments the angle counts clockwise from 12 o'clock, as the knob
               // positions do. A point straight to the right gives 90 degrees, less the knob's
               // turn.
               const float phi = std::atan2(dx, -dy) - turn;
               // Ranges from 1.25 at the top of the skirt to 0.55 at the bottom.
               float k = 0.9f - 0.35f * (dy / outer);
               // Forty ridges, one every 9 degrees, each varying the brightness between 0.78 and
               // 1.10. The number must be whole, or a seam would show where the angle jumps from
               // 180 to -180 degrees.
               if (r > skirtTop) k *= 0.78f + 0.32f * (0.5f + 0.5f * std::cos(40.0f * phi));
               return scale(hex(0x1d1d1f), k);
             });
  // Rim light on the upper edge of the skirt.
  frame.fill(cx - outer, cy - outer, cx + outer, cy + outer,
             [&](Vec p) { return std::fabs(circle(p, centre, outer - 0.8f)) - 0.7f; },
             [&](Vec p) {
               // The value is 1 at the top and falls to 0 at the centre's height. From there down
               // the ring is black, so it darkens the lower edge slightly.
               const float up = std::max(0.0f, -(p.y - cy) / outer);
               return scale(Rgb{1, 1, 1}, up);
             },
             0.35f);
  // The face of the skirt between the knurl and the cap.
  frame.fill(cx - skirtTop, cy - skirtTop, cx + skirtTop, cy + skirtTop,
             [&](Vec p) { return circle(p, centre, skirtTop); },
             [&](Vec p) {
               const float t = (p.y - (cy - skirtTop)) / (2 * skirtTop);
               return mix(hex(0x2e2e31), hex(0x121213), t);
             });
  // Pointer on the skirt.
  const Vec d = knobDirection(position);
  // The pointer runs from radius 15.5 to 21.5, between the cap's dark edge and the rim.
  const Vec a{cx + d.x * (cap + 1.5f), cy + d.y * (cap + 1.5f)};
  const Vec b{cx + d.x * (outer - 1.5f), cy + d.y * (outer - 1.5f)};
  frame.fill(cx - outer, cy - outer, cx + outer, cy + outer, [&](Vec p) { return segment(p, a, b, 1.3f); },
             [](Vec) { return kCream; });
  // Chrome cap: a fixed reflection that does not turn, darker towards its edge.
  frame.fill(cx - cap - 1, cy - cap - 1, cx + cap + 1, cy + cap + 1,
             [&](Vec p) { return circle(p, centre, cap + 0.8f); }, [](Vec) { return hex(0x0c0c0d); });
  frame.fill(cx - cap, cy - cap, cx + cap, cy + cap, [&](Vec p) { return circle(p, centre, cap); },
             [&](Vec p) {
               const float dx = p.x - cx, dy = p.y - cy;
               const float phi = std::atan2(dy, dx);
               const float r = std::hypot(dx, dy) / cap;
               // The first cosine makes two bright bands on opposite sides of the cap, the second
               // adds six fainter ones. The angle leaves out the knob's turn, which is what keeps
               // the reflection still.
               float k = 0.66f + 0.2f * std::cos(2.0f * (phi + 0.9f)) + 0.07f * std::cos(6.0f * phi);
               // Darkens by 18% at the edge and hardly at all near the middle, as r is squared.
               k *= 1.0f - 0.18f * r * r;
               return scale(hex(0xd4d6da), k);
             });
  // Engraved index line across the cap.
  const Vec c0{cx + d.x * 3.0f, cy + d.y * 3.0f}, c1{cx + d.x * (cap - 2.0f), cy + d.y * (cap - 2.0f)};
  // Must follow the cap, which would cover it. It lies on the pointer's direction, from radius 3
  // to 12.
  frame.fill(cx - cap, cy - cap, cx + cap, cy + cap, [&](Vec p) { return segment(p, c0, c1, 0.8f); },
             [](Vec) { return hex(0x2a2a2c); }, 0.8f);
}

// Draws one state on a copy of the panel piece, so the ON and OFF lettering already painted there
// is kept. Nut and bushing come before the bat that rises out of them. Both states share these
// parts; the bat's direction and the lamp differ.
Image drawSwitchState(const Image& under, bool on) {
  Image state = under;
  const float w = static_cast<float>(state.width()), h = static_cast<float>(state.height());
  const float cx = w * 0.5f, cy = h * 0.5f + 2;
  // Hex nut and bushing.
  drawSoftShadow(state, cx + 1, cy + 2, 10, 2.5f, 0.6f);
  state.fill(cx - 12, cy - 12, cx + 12, cy + 12,
             [&](Vec p) {
               const float dx = std::fabs(p.x - cx), dy = std::fabs(p.y - cy);
               return std::max(dx * 0.866f + dy * 0.5f, dx) - 9.5f;
             },
             [&](Vec p) { return scale(hex(0xbfc2c6), 1.05f - 0.3f * (p.y - cy + 10) / 20); });
  state.fill(cx - 7, cy - 7, cx + 7, cy + 7, [&](Vec p) { return circle(p, Vec{cx, cy}, 5.5f); },
             [&](Vec p) { return scale(hex(0x8d9095), 1.1f - 0.4f * (p.y - cy + 6) / 12); });
  // The bat, thrown up for on and down for off.
  const float dir = on ? -1.0f : 1.0f;
  // As y grows downwards, a dir of -1 puts the tip 21 pixels above the bushing.
  const Vec tip{cx, cy + dir * 21.0f};
  const Vec base{cx, cy};
  drawSoftShadow(state, tip.x + 1.5f, tip.y + 2, 4, 2, 0.5f);
  state.fill(cx - 8, cy - 26, cx + 8, cy + 26,
             [&](Vec p) {
               // Multiplying by dir makes t run from 0 at the bushing to 1 at the tip for either
               // throw. The bat's radius grows with it from 2.2 to 3.8 pixels.
               const float t = std::clamp(((p.y - base.y) * dir) / 21.0f, 0.0f, 1.0f);
               return segment(p, base, tip, 2.2f + 1.6f * t);
             },
             [&](Vec p) {
               // A highlight down the bat's length, brightest 0.8 pixels left of its middle and
               // gone three pixels to either side. The factor falls from 1.2 to 0.75.
               const float k = 0.75f + 0.45f * std::max(0.0f, 1.0f - std::fabs(p.x - cx + 0.8f) / 3.0f);
               return scale(hex(0xd9dbde), k);
             });
  // Pilot lamp to the side.
  const Vec lamp{w - 7, 8};
  // This dark disc is one pixel larger than the lens drawn last, which leaves a rim around it.
  state.fill(lamp.x - 6, lamp.y - 6, lamp.x + 6, lamp.y + 6, [&](Vec p) { return circle(p, lamp, 4.5f); },
             [](Vec) { return hex(0x0e0e0e); });
  // The glow is laid over the rim and under the lens, so it lights the surroundings without
  // changing the lens colours.
  if (on) {
    state.fill(lamp.x - 8, lamp.y - 8, lamp.x + 8, lamp.y + 8,
               [&](Vec p) { return circle(p, lamp, 7.0f); },
               [&](Vec p) {
                 const float r = std::hypot(p.x - lamp.x, p.y - lamp.y);
                 return scale(hex(0xff3a1a), std::max(0.0f, 1.0f - r / 7.0f));
               },
               0.6f);
  }
  state.fill(lamp.x - 5, lamp.y - 5, lamp.x + 5, lamp.y + 5, [&](Vec p) { return circle(p, lamp, 3.5f); },
             [&](Vec p) {
               // Measured from a point one pixel up and left of the lamp's centre. On the far side
               // it passes 1, hence the min in the mixes.
               const float r = std::hypot(p.x - lamp.x + 1, p.y - lamp.y + 1) / 3.5f;
               return on ? mix(hex(0xffd2b0), hex(0xe0260c), std::min(r, 1.0f))
                         : mix(hex(0x6a2a20), hex(0x2a0c08), std::min(r, 1.0f));
             });
  return state;
}

// The caption stands outside the box: it is aligned right and ends ten pixels left of it. The
// layout has to leave space there.
void drawMenuButton(Image& image, const Fonts& fonts, const Box& r, const char* caption) {
  drawRecess(image, r.left, r.top, r.right, r.bottom, 4, kButton, 1.0f);
  // Drop-down arrow, pointing down: the menu opens below the button.
  const float ax = r.right - 12, ay = r.cy();
  image.fill(ax - 6, ay - 5, ax + 6, ay + 5,
             [&](Vec p) {
               const float dx = std::fabs(p.x - ax), dy = p.y - ay;
               // Cuts a flat top edge, 2.5 pixels above ay, with two slanted sides that meet about
               // 3.3 pixels below it.
               return std::max(-dy - 2.5f, (dx * 0.8f + dy * 0.6f) - 2.0f);
             },
             [](Vec) { return kGold; });
  fonts.bold.draw(image, caption, r.left - 10, r.cy() + fonts.bold.capHeight(11) * 0.5f, 11, kCream,
                  Align::Right, 1.5f);
}

// Spacing and subtitle scale with size, so one function serves the top bar and the about box. At
// size 40 the subtitle is 12 high and 20 pixels below the baseline; at 64 it is 19.2 high and 32
// below.
void drawLogo(Image& image, const Fonts& fonts, const Box& r, float size) {
  const float baseline = r.cy() + fonts.bold.capHeight(size) * 0.35f;
  fonts.bold.draw(image, "TONMARK", r.cx() + 1, baseline + 2, size, Rgb{0, 0, 0}, Align::Centre,
                  size * 0.12f, 0.6f);
  fonts.bold.draw(image, "TONMARK", r.cx(), baseline, size, kGold, Align::Centre, size * 0.12f);
  fonts.condensed.draw(image, "GUITAR  AMPLIFIER", r.cx(), baseline + size * 0.5f, size * 0.3f,
                       kCream, Align::Centre, size * 0.05f, 0.85f);
}

}  // namespace

// Paints everything that stays still into the panel and writes it, then makes the moving parts
// from it: the knob frames take their matte from the panel, the switch frames a crop. Later paint
// covers earlier paint, so covering and plate come before the sections, windows and lettering.
bool generateDefaultSkin(const std::string& folder, const Fonts& fonts) {
  Layout layout;
  if (!readSkinLayout(folder, layout)) return false;
  const int width = static_cast<int>(layout.constant("WIDTH"));
  const int height = static_cast<int>(layout.constant("HEIGHT"));
  const float topH = static_cast<float>(layout.constant("TOP_H"));
  const float margin = static_cast<float>(layout.constant("MARGIN"));
  const float sectionY = static_cast<float>(layout.constant("SECTION_Y"));
  const float sectionBottom = static_cast<float>(layout.constant("SECTION_BOTTOM"));

  Image panel(width, height, kTolex);
  drawTolex(panel);
  // Gold piping under the top bar.
  panel.fill(0, topH - 1, static_cast<float>(width), topH + 2,
             [&](Vec p) { return std::fabs(p.y - (topH + 0.5f)) - 1.0f; },
             [&](Vec p) { return scale(kGold, 0.9f + 0.2f * smoothNoise(5, p.x / 30, 0)); });
  // With a margin of 20 the plate keeps 10 pixels from the sides and 8 from the bottom, and starts
  // 6 below the top bar.
  const Box plate{margin * 0.5f, topH + 6, width - margin * 0.5f, height - margin * 0.4f};
  drawPlate(panel, plate);

  // The x and w members name layout constants, looked up in the loop below.
  struct Section {
    const char* x;
    const char* w;
    const char* title;
  };
  const Section sections[] = {{"COMP_X", "COMP_W", "COMPRESSOR"},
                              {"AMP_X", "AMP_W", "AMPLIFIER"},
                              {"CAB_X", "CAB_W", "CABINET"}};
  for (const Section& s : sections) {
    const float x = static_cast<float>(layout.constant(s.x));
    const float w = static_cast<float>(layout.constant(s.w));
    drawSection(panel, fonts, Box{x, sectionY, x + w, sectionBottom}, s.title);
  }

  for (const char* type : {"compdisp", "speaker"}) {
    for (const LayoutObject* view : layout.objectsOfType(type)) {
      const Box r = objectBox(layout, *view);
      // The recess is three pixels larger than the view on every side, which leaves a dark rim
      // around it.
      drawRecess(panel, r.left - 3, r.top - 3, r.right + 3, r.bottom + 3, 4, hex(0x171f28), 1.2f);
    }
  }
  for (const LayoutObject* about : layout.objectsOfType("about")) {
    drawLogo(panel, fonts, objectBox(layout, *about), 40);
  }

  const auto knobs = layout.objectsOfType("knob");
  for (const LayoutObject* knob : knobs) {
    const Box r = objectBox(layout, *knob);
    // The ticks belong to the panel and not to the knob frames, so they stay still while the
    // frames change.
    drawKnobScale(panel, fonts, r.cx(), r.cy());
  }
  auto label = [&](const LayoutObject& control, const Box& r) {
    const int id = static_cast<int>(layout.number(control, "id"));
    // The caption's baseline is twelve pixels below the control's box, for knobs and switches
    // alike.
    fonts.condensed.draw(panel, panelLabel(id), r.cx(), r.bottom + 12, 10.5f, kCream, Align::Centre,
                         1.0f);
  };
  for (const LayoutObject* knob : knobs) label(*knob, objectBox(layout, *knob));
  const auto switches = layout.objectsOfType("onoff");
  const float switchW = static_cast<float>(layout.constant("SWITCH_W"));
  const float switchH = static_cast<float>(layout.constant("SWITCH_H"));
  for (const LayoutObject* s : switches) {
    // The constants replace the object's own size, so that lettering, crop and switch bitmap share
    // one box.
    const Box r = objectBox(layout, *s, switchW, switchH);
    label(*s, r);
    // ON stands at the upper end and OFF at the lower, matching the way the bat is thrown.
    fonts.condensed.draw(panel, "ON", r.cx() - 12, r.top + 7, 8.5f, kCream, Align::Centre, 0.5f, 0.8f);
    fonts.condensed.draw(panel, "OFF", r.cx() - 12, r.bottom - 1, 8.5f, kCream, Align::Centre, 0.5f, 0.8f);
  }
  // A parameter display shows the number; its window goes on by UNIT_W,
  // where the panel prints the unit.
  const float unitW = static_cast<float>(layout.constant("UNIT_W"));
  for (const char* type : {"autodisp", "anydisp"}) {
    for (const LayoutObject* display : layout.objectsOfType(type)) {
      const Box r = objectBox(layout, *display);
      const bool parameter = type == std::string("autodisp");
      // Parameter windows grow to the right by unitW; other displays keep their own box.
      drawRecess(panel, r.left, r.top, r.right + (parameter ? unitW : 0), r.bottom, 3, kLcd, 1.0f);
      if (!parameter) continue;
      const char* unit = panelUnit(static_cast<int>(layout.number(*display, "link")));
      // The unit is centred in the added strip, less one pixel.
      fonts.condensed.draw(panel, unit, r.right + unitW * 0.5f - 1, r.cy() + fonts.condensed.capHeight(9) * 0.5f, 9,
                           kAmber, Align::Centre, 0.3f, 0.75f);
    }
  }
  for (const LayoutObject* menu : layout.objectsOfType("wizard")) {
    drawMenuButton(panel, fonts, objectBox(layout, *menu), "PRESETS");
  }
  for (const LayoutObject* menu : layout.objectsOfType("skinselector")) {
    const Box r = objectBox(layout, *menu);
    drawMenuButton(panel, fonts, r, "SKIN");
    // A selector that draws no entry text (the menu shows its first entry,
    // whichever skin is open) gets its caption painted in.
    if (menu->has("style") && (static_cast<int>(layout.number(*menu, "style")) & 2048) != 0) {
      // Centred six pixels left of the middle, to keep away from the arrow at the right end.
      fonts.regular.draw(panel, "Change skin", r.cx() - 6, r.cy() + fonts.regular.capHeight(12) * 0.5f, 12,
                         kCream, Align::Centre);
    }
  }
  if (!writeArtwork(panel, folder + "/panel.bmp")) return false;

  // Knob frames, laid over the plate colour where a knob sits.
  if (!knobs.empty()) {
    const Box r = objectBox(layout, *knobs.front());
    // The frames are square, with the first knob's width as their side. The one bitmap serves all
    // knobs, so they need the same size.
    const int size = static_cast<int>(r.width());
    std::vector<Image> frames;
    for (int i = 0; i < kKnobFrames; ++i) {
      Image frame(size, size);
      // Frame 0 is position 0, frame 32 is 0.5 and frame 64 is 1. The odd number of frames gives
      // the straight-up position a frame of its own.
      drawKnobFrame(frame, static_cast<float>(i) / (kKnobFrames - 1));
      frames.push_back(std::move(frame));
    }
    // One average colour of the panel under the first knob goes behind the frames of all knobs,
    // unlike the switch, which gets the actual pixels.
    const Rgb matte = panel.meanColour(static_cast<int>(r.left), static_cast<int>(r.top), size, size);
    if (!writeArtwork(stackFrames(frames), folder + "/knob.bmp", matte)) return false;
  }

  // The switch is drawn opaque over the piece of panel it covers.
  if (!switches.empty()) {
    const Box r = objectBox(layout, *switches.front(), switchW, switchH);
    // Taken from the finished panel, so the lettering near the switch is part of both frames. The
    // first switch supplies the background for all of them.
    const Image under = panel.crop(static_cast<int>(r.left), static_cast<int>(r.top),
                                   static_cast<int>(switchW), static_cast<int>(switchH));
    // Off is the first frame, on the second.
    if (!writeArtwork(stackFrames({drawSwitchState(under, false), drawSwitchState(under, true)}),
               folder + "/switch.bmp")) {
      return false;
    }
  }

  // The about box covers the whole panel; the editor writes its notices in
  // the band 50 to 15 pixels above the bottom, which stays plain.
  Image about(width, height, kTolex);
  drawTolex(about);
  // The plate ends 64 pixels above the bottom and its shadow four pixels lower, so both stay above
  // the band for the notices.
  drawPlate(about, Box{24, 24, width - 24.0f, height - 64.0f});
  // Only the centre of this box matters to drawLogo: half the width across, and 85 pixels down.
  drawLogo(about, fonts, Box{0, 40, static_cast<float>(width), 130}, 64);
  const char* const lines[] = {
      "Guitar amplifier: compressor, tone stage, oversampled pre-amp and power amp, cabinet",
      "Version 1.0",
      "Click anywhere to close",
  };
  // The baselines of the three lines fall at 170, 194 and 218, below the logo.
  float y = 170;
  for (const char* line : lines) {
    fonts.regular.draw(about, line, width * 0.5f, y, 15, kCream, Align::Centre);
    y += 24;
  }
  return writeArtwork(about, folder + "/about.bmp");
}

}  // namespace skingen
