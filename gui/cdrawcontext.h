#pragma once
// The toolkit's software renderer. Every view draws through a CDrawContext
// into a PixelBuffer (the frame's off-screen picture); the result is the
// same, pixel for pixel, on every platform, because nothing here asks the
// system: shapes are rasterised with integer and double arithmetic and text
// is drawn from the embedded font.
//
// Coordinates are those of the frame (the editor window). Every pixel that
// is written lies inside the clip rectangle and the buffer.
//
// Conventions, the same for every operation:
// - moveTo/lineTo draw from the pen position up to, but not including, the
//   end point (so a polyline draws no pixel twice); a line longer than
//   4096 pixels is first cut to the clip rectangle, so drawing far outside
//   the picture costs nothing;
// - fillRect covers [left, right) x [top, bottom);
// - drawRect outlines the rectangle through its four corner points, the
//   right and bottom edges included;
// - ellipses and arcs lie inside [left, right) x [top, bottom).
//
// Text: fonts 0..7 of the toolkit's font table (character heights in
// pixels: 0 bold 12, 1 18, 2 14, 3 12, 4 11, 5 10, 6 9, 7 13; a number
// outside 0..7 selects font 0), face bits kBoldFace, kItalicFace and
// kUnderlineFace, one line of text centred vertically in its rectangle.
//
// A context is used on the editor's thread only; it allocates nothing while
// drawing shapes, and caches rendered glyphs.

#include <cstdint>
#include <vector>

#include "gui/font_engine.h"
#include "gui/geometry.h"
#include "gui/pixel_buffer.h"

class CBitmap;
class CFrame;

// Face bits; they combine.
enum CTxtFace : int32_t {
  kNormalFace = 0,
  kBoldFace = 1,
  kItalicFace = 2,
  kUnderlineFace = 4,
};

// Horizontal text alignment.
enum CHoriTxtAlign : int32_t {
  kLeftText = 0,    // the text starts one pixel in from the left edge
  kCenterText = 1,
  kRightText = 2,   // the text ends one pixel in from the right edge
};

inline constexpr int32_t kFontCount = 8;
// The largest character height setFont accepts (larger sizes are cut).
inline constexpr int32_t kMaxFontSize = 200;

// Standard character height and face of a font number (0..7; others are
// font 0).
int32_t standardFontSize(int32_t fontNumber);
int32_t standardFontFace(int32_t fontNumber);

class CDrawContext {
 public:
  // Draws into buffer (not owned; it must outlive the context). frame, if
  // given, answers getMouseButtons.
  explicit CDrawContext(PixelBuffer* buffer, CFrame* frame = nullptr);
  CDrawContext(const CDrawContext&) = delete;
  CDrawContext& operator=(const CDrawContext&) = delete;

  PixelBuffer* buffer() const { return buffer_; }
  CFrame* getFrame() const { return frame_; }

  // Clipping. The clip rectangle is always within the buffer.
  void setClipRect(const CRect& rect);
  CRect getClipRect() const { return clip_; }
  void resetClipRect();

  // Pen and fill.
  void setFrameColor(CColor color) { frameColor_ = color; }
  CColor getFrameColor() const { return frameColor_; }
  void setFillColor(CColor color) { fillColor_ = color; }
  CColor getFillColor() const { return fillColor_; }
  void setFontColor(CColor color) { fontColor_ = color; }
  CColor getFontColor() const { return fontColor_; }
  // Pen width in pixels, 1 to 64.
  void setLineWidth(int32_t width) { lineWidth_ = width < 1 ? 1 : (width > 64 ? 64 : width); }
  int32_t getLineWidth() const { return lineWidth_; }

  // Lines, rectangles, ellipses and arcs. Outlines use the frame colour and
  // line width; fills use the fill colour.
  void moveTo(CPoint point) { pen_ = point; }
  CPoint getPenPosition() const { return pen_; }
  void lineTo(CPoint point);
  void drawLine(CPoint from, CPoint to);
  void drawPoint(CPoint point, CColor color);
  void drawRect(const CRect& rect);
  void fillRect(const CRect& rect);
  void drawEllipse(const CRect& rect);
  void fillEllipse(const CRect& rect);
  // Angles in degrees, counter-clockwise from three o'clock; the arc runs
  // counter-clockwise from startAngle to endAngle (equal angles: nothing;
  // a difference of 360 or more: the whole ellipse; an angle that is not
  // finite: nothing). fillArc fills the pie.
  void drawArc(const CRect& rect, float startAngle, float endAngle);
  void fillArc(const CRect& rect, float startAngle, float endAngle);

  // Bitmaps: the image from offset on, into rect.
  void drawBitmap(const CBitmap& bitmap, const CRect& rect, CPoint offset, bool transparent);

  // Text.
  // size 0 takes the font's standard size (at most kMaxFontSize); face -1
  // its standard face. The faces of font 0 always include bold.
  void setFont(int32_t fontNumber, int32_t size = 0, int32_t face = -1);
  int32_t getFont() const { return fontNumber_; }
  int32_t getFontSize() const { return fontSize_; }
  int32_t getFontFace() const { return fontFace_; }
  // Width in pixels of text in the current font.
  int32_t getStringWidth(const char* text);
  // One line in the font colour, centred vertically in rect and aligned as
  // given; opaque fills rect with the fill colour first. Clipped to rect.
  void drawString(const char* text, const CRect& rect, bool opaque = false, int32_t alignment = kCenterText);

  // Mouse buttons and modifier keys now held (CButtonState bits; the left
  // button is 1), as the frame's window reports them; 0 without a frame.
  int32_t getMouseButtons() const;

 private:
  void plot(int32_t x, int32_t y, uint32_t pixel);
  void plotPen(int32_t x, int32_t y, uint32_t pixel);
  void blend(int32_t x, int32_t y, uint32_t pixel, int32_t coverage);
  void ellipseSpans(const CRect& rect, bool fill, bool arc, float startAngle, float endAngle);

  PixelBuffer* buffer_;
  CFrame* frame_;
  CRect clip_;
  CPoint pen_;
  CColor frameColor_ = kBlackCColor;
  CColor fillColor_ = kWhiteCColor;
  CColor fontColor_ = kWhiteCColor;
  int32_t lineWidth_ = 1;
  int32_t fontNumber_ = 3;
  int32_t fontSize_ = 12;
  int32_t fontFace_ = kNormalFace;
  std::vector<fontengine::PlacedGlyph> placed_;  // reused by drawString
};
