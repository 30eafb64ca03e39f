/*
 * Rasterises lines, ellipses, arcs, bitmaps and text into a PixelBuffer. Each operation brings its
 * shape down to pixels inside clip_, and since clip_ is kept within the buffer, that one test also
 * guards the memory access. Lines step through plotPen, all ellipse and arc calls share
 * ellipseSpans, and drawString blends glyph coverage after narrowing clip_ for the duration of the
 * call. Coordinates are widened to 64 bits or double where sums could overflow, and narrowed again
 * only once they are known to be in range.
 */
#include "gui/cdrawcontext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gui/cbitmap.h"
#include "gui/cframe.h"
#include "gui/detmath.h"
#include "gui/font_engine.h"

namespace {

constexpr int32_t kFontSizes[kFontCount] = {12, 18, 14, 12, 11, 10, 9, 13};

int32_t clampFont(int32_t n) { return (n < 0 || n >= kFontCount) ? 0 : n; }

// Accepts corners in either order: {30, 5, 10, 20} becomes {10, 5, 30, 20}.
CRect normalized(const CRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Pixels whose centres lie in the ellipse inscribed in a rectangle (in
// double precision, so that no coordinate overflows). span() gives the
// pixels [x0, x1] of row y, cut to [lo, hi] (a range a little wider than
// the clip rectangle, which keeps the outline test right inside it).
struct Ellipse {
  double cx, cy, a, b;
  int32_t lo, hi;
  Ellipse(double l, double t, double r, double btm, int32_t lowX, int32_t highX)
      : cx((l + r) / 2.0), cy((t + btm) / 2.0), a((r - l) / 2.0), b((btm - t) / 2.0), lo(lowX), hi(highX) {}
  // Solves the ellipse equation at the row's centre for the half width hw. For the rectangle 0..4
  // by 0..4, row 0 has dy = -0.75 and hw = 1.32, which gives pixels 1..2; row 1 has hw = 1.94 and
  // gives 0..3. Returns false when the row holds no pixel, and then x0 and x1 are not set.
  bool span(int64_t y, int32_t& x0, int32_t& x1) const {
    if (a <= 0.0 || b <= 0.0) return false;
    double dy = (static_cast<double>(y) + 0.5 - cy) / b;
    double q = 1.0 - dy * dy;
    if (q < 0.0) return false;
    double hw = a * std::sqrt(q);
    // Pixel x is inside when |x + 0.5 - cx| <= hw.
    double left = std::ceil(cx - hw - 0.5), right = std::floor(cx + hw - 0.5);
    if (left > right) return false;
    // Clamping comes before the cast because converting an out-of-range double to int32_t is
    // undefined. A span wholly to one side collapses onto lo or hi, which lie outside the clip, so
    // the callers' loops draw nothing for it.
    x0 = static_cast<int32_t>(std::fmax(static_cast<double>(lo), std::fmin(static_cast<double>(hi), left)));
    x1 = static_cast<int32_t>(std::fmax(static_cast<double>(lo), std::fmin(static_cast<double>(hi), right)));
    return true;
  }
};

// Positive when b lies counter-clockwise from a (y up), by less than half a turn.
double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether the direction (vx, vy) (y up) lies on the arc running
// counter-clockwise from start through sweep degrees.
struct ArcTest {
  bool full = false;
  bool none = false;
  double sx = 0, sy = 0, ex = 0, ey = 0;
  bool wide = false;
  ArcTest(float startAngle, float endAngle) {
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle)) {
      none = true;
      return;
    }
    double sweep = static_cast<double>(endAngle) - static_cast<double>(startAngle);
    if (sweep == 0.0) {
      none = true;
      return;
    }
    if (sweep >= 360.0 || sweep <= -360.0) {
      full = true;
      return;
    }
    // A negative difference means that the arc passes zero degrees: 350 to 10 gives -340, hence a
    // sweep of 20 that ends at 370.
    if (sweep < 0.0) sweep += 360.0;
    sx = guimath::cosDeg(startAngle);
    sy = guimath::sinDeg(startAngle);
    ex = guimath::cosDeg(static_cast<double>(startAngle) + sweep);
    ey = guimath::sinDeg(static_cast<double>(startAngle) + sweep);
    wide = sweep > 180.0;
  }
  bool contains(double vx, double vy) const {
    if (full) return true;
    if (none) return false;
    // Up to half a turn, the arc is where two half planes meet: counter-clockwise of the start and
    // clockwise of the end. Beyond 180 degrees that intersection no longer describes the arc, so
    // the wide case tests the remaining gap instead.
    if (!wide) return cross(sx, sy, vx, vy) >= 0.0 && cross(vx, vy, ex, ey) >= 0.0;
    // Outside only when strictly inside the complementary arc.
    return !(cross(ex, ey, vx, vy) > 0.0 && cross(vx, vy, sx, sy) > 0.0);
  }
};

}  // namespace

int32_t standardFontSize(int32_t fontNumber) { return kFontSizes[clampFont(fontNumber)]; }
int32_t standardFontFace(int32_t fontNumber) { return clampFont(fontNumber) == 0 ? kBoldFace : kNormalFace; }

CDrawContext::CDrawContext(PixelBuffer* buffer, CFrame* frame) : buffer_(buffer), frame_(frame) {
  resetClipRect();
}

// Without a buffer the clip is empty, which is what keeps plot and plotPen from using the null
// pointer.
void CDrawContext::resetClipRect() { clip_ = buffer_ != nullptr ? buffer_->bounds() : CRect{}; }

void CDrawContext::setClipRect(const CRect& rect) {
  CRect bounds = buffer_ != nullptr ? buffer_->bounds() : CRect{};
  clip_ = normalized(rect).intersect(bounds);
  if (clip_.isEmpty()) clip_ = {};
}

void CDrawContext::plot(int32_t x, int32_t y, uint32_t pixel) {
  if (clip_.pointInside({x, y})) buffer_->at(x, y) = pixel;
}

void CDrawContext::plotPen(int32_t x, int32_t y, uint32_t pixel) {
  if (lineWidth_ == 1) {
    plot(x, y, pixel);
    return;
  }
  // The division truncates towards zero, so even widths extend further right and down: width 2
  // covers offsets 0..1, width 3 covers -1..1 and width 4 covers -1..2.
  int64_t lo = -(lineWidth_ - 1) / 2;
  for (int64_t dy = lo; dy < lo + lineWidth_; ++dy)
    for (int64_t dx = lo; dx < lo + lineWidth_; ++dx) {
      int64_t px = x + dx, py = y + dy;
      if (px >= clip_.left && px < clip_.right && py >= clip_.top && py < clip_.bottom)
        buffer_->at(static_cast<int32_t>(px), static_cast<int32_t>(py)) = pixel;
    }
}

void CDrawContext::blend(int32_t x, int32_t y, uint32_t pixel, int32_t coverage) {
  if (coverage <= 0 || !clip_.pointInside({x, y})) return;
  uint32_t& dst = buffer_->at(x, y);
  if (coverage >= 255) {
    dst = pixel;
    return;
  }
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int32_t s = static_cast<int32_t>((pixel >> shift) & 0xFF);
    int32_t d = static_cast<int32_t>((dst >> shift) & 0xFF);
    // Adding 127 rounds to the nearest value. Source 200 over 100 at coverage 64 gives (12800 +
    // 19100 + 127) / 255 = 125.
    int32_t v = (s * coverage + d * (255 - coverage) + 127) / 255;
    out |= static_cast<uint32_t>(v) << shift;
  }
  dst = out;
}

void CDrawContext::drawPoint(CPoint point, CColor color) {
  if (buffer_ != nullptr) plot(point.x, point.y, color.pixel());
}

void CDrawContext::lineTo(CPoint point) {
  CPoint from = pen_;
  // The pen moves before any early return, so a segment that is not drawn still leaves the next
  // one starting in the right place.
  pen_ = point;
  if (buffer_ == nullptr || clip_.isEmpty()) return;
  int64_t x0 = from.x, y0 = from.y, x1 = point.x, y1 = point.y;
  const int64_t margin = lineWidth_;
  const int64_t cl = clip_.left - margin, ct = clip_.top - margin, cr = clip_.right + margin,
                cb = clip_.bottom + margin;
  // Cheap rejection by bounding box. The margin is the full pen width because a wide pen can reach
  // into the clip from a line that runs just outside it.
  if (std::max(x0, x1) < cl || std::min(x0, x1) >= cr || std::max(y0, y1) < ct || std::min(y0, y1) >= cb) return;
  bool drawEnd = false;
  if (std::max(std::llabs(x1 - x0), std::llabs(y1 - y0)) > 4096) {
    // Liang-Barsky against the clip rectangle grown by the pen.
    double t0 = 0.0, t1 = 1.0;
    const double fx = static_cast<double>(x0), fy = static_cast<double>(y0);
    const double dxf = static_cast<double>(x1 - x0), dyf = static_cast<double>(y1 - y0);
    // One entry per edge, in the order left, right, top, bottom. A negative p means the line
    // enters across that edge and raises t0; a positive p means it leaves and lowers t1.
    const double p[4] = {-dxf, dxf, -dyf, dyf};
    const double q[4] = {fx - cl, (cr - 1) - fx, fy - ct, (cb - 1) - fy};
    for (int i = 0; i < 4; ++i) {
      // Parallel to this edge: either wholly outside it, or not limited by it. This also avoids a
      // division by zero.
      if (p[i] == 0.0) {
        if (q[i] < 0.0) return;
        continue;
      }
      double t = q[i] / p[i];
      if (p[i] < 0.0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
    // From (0, 10) to (10000, 10) with a clip 100 wide starting at 0 and a pen of 1, t1 is 100 /
    // 10000 = 0.01, so the line now ends at x = 100 and the loop below takes 100 steps rather than
    // 10000.
    int64_t nx0 = std::llround(fx + t0 * dxf), ny0 = std::llround(fy + t0 * dyf);
    int64_t nx1 = std::llround(fx + t1 * dxf), ny1 = std::llround(fy + t1 * dyf);
    drawEnd = t1 < 1.0;  // cut short: the new end point is an inner pixel
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
  }
  uint32_t pixel = frameColor_.pixel();
  // Bresenham, end point excluded.
  int64_t x = x0, y = y0;
  int64_t dx = std::llabs(x1 - x), dy = -std::llabs(y1 - y);
  int64_t sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
  // err weighs both axes at once, so one loop serves all slopes. From (0, 0) to (3, 1) it starts
  // at 3 - 1 = 2 and the pixels are (0, 0), (1, 0) and (2, 1).
  int64_t err = dx + dy;
  while (x != x1 || y != y1) {
    plotPen(static_cast<int32_t>(x), static_cast<int32_t>(y), pixel);
    // Taken once before either update, since both tests must see the same error; a diagonal step
    // passes both.
    int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  if (drawEnd) plotPen(static_cast<int32_t>(x), static_cast<int32_t>(y), pixel);
}

void CDrawContext::drawLine(CPoint from, CPoint to) {
  moveTo(from);
  lineTo(to);
}

void CDrawContext::drawRect(const CRect& rect) {
  CRect r = normalized(rect);
  CPoint keep = pen_;
  moveTo({r.left, r.top});
  lineTo({r.right, r.top});
  lineTo({r.right, r.bottom});
  lineTo({r.left, r.bottom});
  lineTo({r.left, r.top});
  // With all four corners equal, each lineTo has zero length and draws nothing, so the single
  // point is plotted here.
  if (r.left == r.right && r.top == r.bottom) plotPen(r.left, r.top, frameColor_.pixel());
  pen_ = keep;
}

void CDrawContext::fillRect(const CRect& rect) {
  if (buffer_ == nullptr) return;
  CRect r = normalized(rect).intersect(clip_);
  if (r.isEmpty()) return;
  uint32_t pixel = fillColor_.pixel();
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint32_t* row = &buffer_->at(0, y);
    std::fill(row + r.left, row + r.right, pixel);
  }
}

// Common code for the four ellipse and arc calls. A fill writes each row's span; an outline writes
// only the pixels of the span that touch the outside. Arcs add a direction test for each pixel.
void CDrawContext::ellipseSpans(const CRect& rect, bool fill, bool arc, float startAngle, float endAngle) {
  if (buffer_ == nullptr || clip_.isEmpty()) return;
  CRect r = normalized(rect);
  if (r.isEmpty() || !r.overlaps(clip_)) return;
  // Two pixels beyond the drawable columns on both sides. Where a span is cut at lo, inner0
  // becomes clip_.left - 1, so the clip's first column is not mistaken for the shape's edge; the
  // same holds at hi.
  const int32_t lo = clip_.left - 2, hi = clip_.right + 1;
  Ellipse e(r.left, r.top, r.right, r.bottom, lo, hi);
  ArcTest test(arc ? startAngle : 0.0f, arc ? endAngle : 360.0f);
  uint32_t pixel = (fill ? fillColor_ : frameColor_).pixel();
  auto onArc = [&](int32_t x, int32_t y) {
    if (!arc) return true;
    // Dividing by the half axes maps the ellipse to a unit circle, so angles are measured on that
    // circle and not on the screen: in a wide ellipse, 45 degrees points towards the rectangle's
    // corner. vy is negated because rows grow downwards while ArcTest has y up.
    double vx = (x + 0.5 - e.cx) / e.a;
    double vy = -(y + 0.5 - e.cy) / e.b;
    if (vx == 0.0 && vy == 0.0) return true;
    return test.contains(vx, vy);
  };
  if (fill) {
    for (int32_t y = std::max(r.top, clip_.top); y < std::min(r.bottom, clip_.bottom); ++y) {
      int32_t x0, x1;
      if (!e.span(y, x0, x1)) continue;
      for (int32_t x = std::max(x0, clip_.left); x <= std::min(x1, clip_.right - 1); ++x)
        if (onArc(x, y)) buffer_->at(x, y) = pixel;
    }
    return;
  }
  // Outline: pixels of the shape with a 4-neighbour outside it; a wider pen
  // repeats it on rings further in.
  for (int32_t ring = 0; ring < lineWidth_; ++ring) {
    const int64_t rl = static_cast<int64_t>(r.left) + ring, rt = static_cast<int64_t>(r.top) + ring;
    const int64_t rr = static_cast<int64_t>(r.right) - ring, rb = static_cast<int64_t>(r.bottom) - ring;
    // A pen thicker than the shape stops once the inset rectangle has no area: 10 by 4 with width
    // 5 draws two rings, 10 by 4 and 8 by 2.
    if (rr <= rl || rb <= rt) break;
    Ellipse er(static_cast<double>(rl), static_cast<double>(rt), static_cast<double>(rr), static_cast<double>(rb), lo,
               hi);
    const int64_t yStart = std::max<int64_t>(rt, clip_.top), yEnd = std::min<int64_t>(rb, clip_.bottom);
    for (int64_t y = yStart; y < yEnd; ++y) {
      int32_t x0, x1;
      if (!er.span(y, x0, x1)) continue;
      int32_t inner0 = x0 + 1, inner1 = x1 - 1;
      int32_t a0, a1, b0, b1;
      if (y > rt && y + 1 < rb && er.span(y - 1, a0, a1) && er.span(y + 1, b0, b1)) {
        // An inner pixel needs its left and right neighbours in this row and those above and below
        // in their own spans. In a 4 by 4 circle, row 1 spans 0..3 and row 0 spans 1..2, so 1..2
        // are inner and only 0 and 3 are drawn.
        inner0 = std::max({inner0, a0, b0});
        inner1 = std::min({inner1, a1, b1});
      } else {
        inner0 = 1;
        inner1 = 0;  // no inner pixels on the first and last rows
      }
      const int32_t yy = static_cast<int32_t>(y);
      for (int32_t x = std::max(x0, clip_.left); x <= std::min(x1, clip_.right - 1); ++x) {
        if (x >= inner0 && x <= inner1) {
          // Jumps over the interior; the loop's increment then continues at the right-hand edge.
          x = inner1;
          continue;
        }
        if (onArc(x, yy)) buffer_->at(x, yy) = pixel;
      }
    }
  }
}

void CDrawContext::drawEllipse(const CRect& rect) { ellipseSpans(rect, false, false, 0, 0); }
void CDrawContext::fillEllipse(const CRect& rect) { ellipseSpans(rect, true, false, 0, 0); }
void CDrawContext::drawArc(const CRect& rect, float startAngle, float endAngle) {
  ellipseSpans(rect, false, true, startAngle, endAngle);
}
void CDrawContext::fillArc(const CRect& rect, float startAngle, float endAngle) {
  ellipseSpans(rect, true, true, startAngle, endAngle);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& rect, CPoint offset, bool transparent) {
  if (buffer_ == nullptr || !bitmap.hasImage()) return;
  CRect r = normalized(rect).intersect(clip_);
  if (r.isEmpty()) return;
  // Where the image's top-left pixel lands; the image covers
  // [originX, originX + width) x [originY, originY + height).
  const int64_t originX = static_cast<int64_t>(rect.left) - offset.x;
  const int64_t originY = static_cast<int64_t>(rect.top) - offset.y;
  // With rect.left 10 and offset.x 3 the origin is 7, so column 10 reads source column 3. Taking
  // the maximum with the origin keeps a negative offset from reading before the image.
  const int64_t left = std::max<int64_t>(r.left, originX), top = std::max<int64_t>(r.top, originY);
  const int64_t right = std::min<int64_t>(r.right, originX + bitmap.getWidth());
  const int64_t bottom = std::min<int64_t>(r.bottom, originY + bitmap.getHeight());
  if (right <= left || bottom <= top) return;
  uint32_t key = bitmap.transparentColor().pixel();
  const std::vector<uint32_t>& src = bitmap.pixels();
  for (int64_t y = top; y < bottom; ++y) {
    const uint32_t* srow = &src[static_cast<size_t>(y - originY) * static_cast<size_t>(bitmap.getWidth())];
    uint32_t* drow = &buffer_->at(0, static_cast<int32_t>(y));
    for (int64_t x = left; x < right; ++x) {
      // The top byte is dropped so that it neither affects the comparison with key nor reaches the
      // picture.
      uint32_t p = srow[x - originX] & 0xFFFFFFu;
      if (transparent && p == key) continue;
      drow[x] = p;
    }
  }
}

void CDrawContext::setFont(int32_t fontNumber, int32_t size, int32_t face) {
  fontNumber_ = clampFont(fontNumber);
  fontSize_ = size > 0 ? std::min(size, kMaxFontSize) : standardFontSize(fontNumber_);
  // The standard face is always OR-ed in, so font 0 with kItalicFace becomes bold italic (3).
  fontFace_ = (face < 0 ? standardFontFace(fontNumber_) : face) | standardFontFace(fontNumber_);
}

int32_t CDrawContext::getStringWidth(const char* text) {
  // A null output list asks for the width alone; drawString takes its width from the same layout
  // call, so measured and drawn text agree.
  return fontengine::layout(fontengine::faceFor(fontFace_), fontSize_, text, nullptr);
}

void CDrawContext::drawString(const char* text, const CRect& rect, bool opaque, int32_t alignment) {
  if (buffer_ == nullptr) return;
  CRect r = normalized(rect);
  // Filled before the test for empty text, so an opaque empty string still erases what was there.
  if (opaque) fillRect(r);
  if (text == nullptr || *text == 0 || !r.overlaps(clip_)) return;
  fontengine::Face face = fontengine::faceFor(fontFace_);
  int32_t width = fontengine::layout(face, fontSize_, text, &placed_);
  fontengine::Metrics m = fontengine::metrics(face, fontSize_);
  const int64_t rw = static_cast<int64_t>(r.right) - r.left, rh = static_cast<int64_t>(r.bottom) - r.top;
  int64_t x;
  switch (alignment) {
    case kLeftText: x = static_cast<int64_t>(r.left) + 1; break;
    case kRightText: x = static_cast<int64_t>(r.right) - 1 - width; break;
    default: x = r.left + (rw - width) / 2; break;
  }
  // Centres the height of ascent plus descent, then goes down to the baseline: with height 20,
  // ascent 10 and descent 3 it lies 3 + 10 = 13 below the top.
  const int64_t baseline = r.top + (rh - (m.ascent + m.descent)) / 2 + m.ascent;
  // blend tests only clip_, so the clip is narrowed to the rectangle here and put back at the end;
  // a return added in between would leave it narrowed.
  CRect keep = clip_;
  clip_ = clip_.intersect(r);
  if (!clip_.isEmpty()) {
    uint32_t pixel = fontColor_.pixel();
    for (const fontengine::PlacedGlyph& g : placed_) {
      const fontengine::Glyph& glyph = *g.glyph;
      const int64_t gx = x + g.x + glyph.xoff, gy = baseline + glyph.yoff;
      // Glyphs wholly outside are skipped while their position is still 64 bits wide, so the casts
      // below only see positions near the clip.
      if (gx >= clip_.right || gy >= clip_.bottom || gx + glyph.width <= clip_.left || gy + glyph.height <= clip_.top)
        continue;
      for (int32_t j = 0; j < glyph.height; ++j)
        for (int32_t i = 0; i < glyph.width; ++i)
          blend(static_cast<int32_t>(gx + i), static_cast<int32_t>(gy + j), pixel,
                glyph.coverage[static_cast<size_t>(j) * glyph.width + i]);
    }
    if ((fontFace_ & kUnderlineFace) != 0) {
      // The underline is one pixel thick and moves down with size: 1 below the baseline at size
      // 12, 2 at size 24.
      const int64_t uy = baseline + std::max(1, fontSize_ / 12);
      if (uy >= clip_.top && uy < clip_.bottom) {
        // These pixels go straight to the buffer without blend's clip test, so the ends are cut to
        // the clip here.
        const int64_t from = std::max<int64_t>(x, clip_.left), to = std::min<int64_t>(x + width, clip_.right);
        for (int64_t i = from; i < to; ++i) buffer_->at(static_cast<int32_t>(i), static_cast<int32_t>(uy)) = pixel;
      }
    }
  }
  clip_ = keep;
}

int32_t CDrawContext::getMouseButtons() const { return frame_ != nullptr ? frame_->getMouseButtons() : 0; }

void CBitmap::draw(CDrawContext* context, const CRect& rect, CPoint offset) const {
  if (context != nullptr) context->drawBitmap(*this, rect, offset, false);
}

void CBitmap::drawTransparent(CDrawContext* context, const CRect& rect, CPoint offset) const {
  if (context != nullptr) context->drawBitmap(*this, rect, offset, true);
}
