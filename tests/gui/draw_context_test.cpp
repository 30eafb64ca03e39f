// The software renderer: what each primitive covers, clipping, bitmaps and
// text placement.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"

namespace {

// Anything that differs from this colour counts as painted in the helpers below, so a test that
// uses them has to draw in another colour.
constexpr uint32_t kBg = 0x000000;
constexpr uint32_t kInk = 0xFFFFFF;

// The painted pixels of a buffer as rows of '.' and '#', for readable
// expectations.
std::string picture(const PixelBuffer& b) {
  // The top row comes first and each row ends with a newline, the last one too, so the expected
  // strings need it as well.
  std::string s;
  for (int32_t y = 0; y < b.height; ++y) {
    for (int32_t x = 0; x < b.width; ++x) s += b.at(x, y) == kBg ? '.' : '#';
    s += '\n';
  }
  return s;
}

CRect inked(const PixelBuffer& b) {
  // Starts inside out and grows with each painted pixel; the right and bottom edges are one past
  // the last. A blank 4 by 4 buffer therefore gives {4, 4, 0, 0}.
  CRect r{b.width, b.height, 0, 0};
  for (int32_t y = 0; y < b.height; ++y)
    for (int32_t x = 0; x < b.width; ++x)
      if (b.at(x, y) != kBg) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r;
}

struct Canvas {
  // Has to stay ahead of the context, which is constructed with this buffer's address.
  PixelBuffer buffer;
  CDrawContext context;
  // Frame, fill and font colours are all white, so whatever a primitive paints shows as ink unless
  // a test sets another colour.
  Canvas(int32_t w, int32_t h) : buffer(w, h, kBg), context(&buffer) {
    context.setFrameColor(kWhiteCColor);
    context.setFillColor(kWhiteCColor);
    context.setFontColor(kWhiteCColor);
  }
};

// The corner at (4, 0) is painted only because the second line starts there; its end at (4, 2)
// stays blank, although the pen has moved to it. The outline of {1, 1, 4, 3} does include column 4
// and row 3, which makes it 4 by 3 pixels.
TEST(DrawContextShapes, LinesStopBeforeTheirEndPointAndRectanglesIncludeTheirEdges) {
  Canvas c(6, 5);
  c.context.moveTo({0, 0});
  c.context.lineTo({4, 0});
  c.context.lineTo({4, 2});
  EXPECT_EQ(picture(c.buffer),
            "#####.\n"
            "....#.\n"
            "......\n"
            "......\n"
            "......\n");
  EXPECT_EQ(c.context.getPenPosition(), (CPoint{4, 2}));

  Canvas r(6, 5);
  r.context.drawRect({1, 1, 4, 3});
  EXPECT_EQ(picture(r.buffer),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
}

TEST(DrawContextShapes, FillRectCoversHalfOpenRectangleAndInvertedRectanglesAreNormalised) {
  // Both rectangles name the same corners in a different order. Unlike the outline, the fill
  // leaves out the right and bottom edges and covers 3 by 2 pixels.
  for (CRect rect : {CRect{1, 1, 4, 3}, CRect{4, 3, 1, 1}}) {
    Canvas c(5, 4);
    c.context.fillRect(rect);
    EXPECT_EQ(picture(c.buffer),
              ".....\n"
              ".###.\n"
              ".###.\n"
              ".....\n");
  }
}

TEST(DrawContextShapes, ClippingKeepsEveryPrimitiveInsideTheClipAndTheBuffer) {
  Canvas c(8, 8);
  c.context.setClipRect({2, 2, 6, 6});
  // This fill alone covers the whole clip, so any larger box at the end means that some primitive
  // has painted outside it.
  c.context.fillRect({-10, -10, 100, 100});
  c.context.drawLine({-5, 0}, {20, 7});
  c.context.fillEllipse({0, 0, 8, 8});
  c.context.drawString("W", {0, 0, 8, 8});
  EXPECT_EQ(inked(c.buffer), (CRect{2, 2, 6, 6}));

  // A clip outside the buffer is cut to it; drawing far outside is safe.
  Canvas d(4, 4);
  d.context.setClipRect({-100, -100, 100, 100});
  EXPECT_EQ(d.context.getClipRect(), (CRect{0, 0, 4, 4}));
  d.context.drawEllipse({-1000, -1000, -900, -900});
  // The outline surrounds the buffer with every edge outside it, so it must leave no trace, unlike
  // a fill of the same rectangle.
  d.context.drawRect({-50, -50, 50, 50});
  EXPECT_EQ(inked(d.buffer), (CRect{4, 4, 0, 0}));  // nothing inked
}

TEST(DrawContextShapes, EllipsesStayInsideTheirRectangleAndAreSymmetric) {
  struct Case {
    CRect rect;
    bool fill;
  };
  for (Case k : {Case{{1, 1, 12, 8}, true}, Case{{1, 1, 12, 8}, false}, Case{{2, 0, 10, 14}, false},
                 Case{{0, 0, 1, 1}, true}}) {
    Canvas c(14, 14);
    if (k.fill)
      c.context.fillEllipse(k.rect);
    else
      c.context.drawEllipse(k.rect);
    // The box must match exactly: the shape reaches all four sides of its rectangle, even at one
    // pixel by one, and does not cross them.
    EXPECT_EQ(inked(c.buffer), k.rect);
    for (int32_t y = k.rect.top; y < k.rect.bottom; ++y)
      for (int32_t x = k.rect.left; x < k.rect.right; ++x) {
        // The mirrored column and row. For a rectangle from 1 to 12, x = 1 gives 1 + 12 - 1 - 1 =
        // 11, the last column inside.
        int32_t mx = k.rect.left + k.rect.right - 1 - x, my = k.rect.top + k.rect.bottom - 1 - y;
        ASSERT_EQ(c.buffer.at(x, y), c.buffer.at(mx, y)) << x << "," << y;
        ASSERT_EQ(c.buffer.at(x, y), c.buffer.at(x, my)) << x << "," << y;
      }
  }
  // The outline is closed: its inside is not reached from the outside.
  Canvas o(9, 9);
  o.context.drawEllipse({0, 0, 9, 9});
  EXPECT_EQ(o.buffer.at(4, 4), kBg);
  EXPECT_EQ(o.buffer.at(4, 0), kInk);
  EXPECT_EQ(o.buffer.at(0, 4), kInk);
}

TEST(DrawContextShapes, ArcsRunCounterClockwiseFromTheStartAngle) {
  // Quarter from 0 (three o'clock) to 90 (twelve o'clock): the upper right.
  Canvas c(20, 20);
  c.context.fillArc({0, 0, 20, 20}, 0.0f, 90.0f);
  // Angles grow upwards while y grows downwards, so the first quarter is x 10 to 20 and y 0 to 10.
  EXPECT_EQ(inked(c.buffer), (CRect{10, 0, 20, 10}));
  // From 90 to 0 runs the long way round: three quarters.
  Canvas d(20, 20);
  d.context.fillArc({0, 0, 20, 20}, 90.0f, 0.0f);
  EXPECT_EQ(d.buffer.at(15, 5), kBg);
  EXPECT_EQ(d.buffer.at(5, 5), kInk);
  EXPECT_EQ(d.buffer.at(5, 15), kInk);
  EXPECT_EQ(d.buffer.at(15, 15), kInk);
  // The frame of an arc is a part of the ellipse's outline.
  Canvas e(20, 20), full(20, 20);
  // From nine o'clock to six o'clock, the lower left quarter. The full outline is drawn next to it
  // so that each pixel of the arc can be looked up there.
  e.context.drawArc({0, 0, 20, 20}, 180.0f, 270.0f);
  full.context.drawEllipse({0, 0, 20, 20});
  EXPECT_EQ(inked(e.buffer), (CRect{0, 10, 10, 20}));
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 20; ++x)
      if (e.buffer.at(x, y) != kBg) {
        ASSERT_NE(full.buffer.at(x, y), kBg);
      }
}

TEST(DrawContextShapes, ExtremeCoordinatesAndAnglesAreSafeAndLongLinesKeepTheirCourse) {
  Canvas c(10, 10);
  // The smallest value is written as a subtraction because 2147483648 does not fit an int. The
  // distance between the two is 4294967295, more than 32-bit signed arithmetic can hold.
  const int32_t big = 2147483647, small = -2147483647 - 1;
  c.context.drawLine({small, small}, {big, big});  // through the picture's diagonal
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(c.buffer.at(i, i), kInk) << i;
  // From here on nothing is compared: the calls only have to return, whatever the coordinates, and
  // the same goes for the angles that are not a number or infinite.
  c.context.drawRect({small, small, big, big});
  c.context.fillEllipse({small, small, big, big});
  c.context.drawEllipse({small, 0, big, 10});
  c.context.drawArc({0, 0, 10, 10}, std::numeric_limits<float>::quiet_NaN(), 90.0f);
  c.context.fillArc({0, 0, 10, 10}, 0.0f, std::numeric_limits<float>::infinity());
  c.context.drawString("far", {big - 5, big - 5, big, big});
  c.context.drawString("wide", {small, 0, big, 10});
  CBitmap* b = new CBitmap;
  b->setImage(2, 2, {1, 2, 3, 4});
  c.context.drawBitmap(*b, {0, 0, 10, 10}, {small, big}, false);
  b->forget();
  // A long line cut to the picture still runs where the whole one would.
  Canvas d(10, 10);
  // The start is clipped away 10000 pixels to the left, yet row 5 must be painted in all ten
  // columns.
  d.context.drawLine({-10000, 5}, {10000, 5});
  EXPECT_EQ(inked(d.buffer), (CRect{0, 5, 10, 6}));
}

// The line itself covers x 1 to 5 in row 3. A pen of width 3 adds one pixel on every side, at the
// ends too, which gives x 0 to 6 and y 2 to 4.
TEST(DrawContextShapes, WiderPensThickenLines) {
  Canvas c(7, 7);
  c.context.setLineWidth(3);
  c.context.drawLine({1, 3}, {6, 3});
  EXPECT_EQ(inked(c.buffer), (CRect{0, 2, 7, 5}));
}

TEST(DrawContextBitmaps, OffsetSelectsThePartAndPureGreenIsLeftOutWhenTransparent) {
  // A 3 by 2 image: red, pure green, blue / white, nearly green, black.
  CBitmap* b = new CBitmap;
  // The pixels are given row by row from the top. The nearly green 0x00FE00 checks that only an
  // exact match with pure green is left out.
  b->setImage(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x00FE00, 0x000000});
  PixelBuffer buf(3, 2, 0x123456);
  CDrawContext ctx(&buf);
  b->drawTransparent(&ctx, {0, 0, 3, 2});
  EXPECT_EQ(buf.pixels, (std::vector<uint32_t>{0xFF0000, 0x123456, 0x0000FF, 0xFFFFFF, 0x00FE00, 0x000000}));
  b->draw(&ctx, {0, 0, 3, 2});
  EXPECT_EQ(buf.at(1, 0), 0x00FF00u);

  // Offset (1, 1) into a 2 by 2 rectangle: only the one pixel that exists.
  PixelBuffer part(2, 2, 0x123456);
  CDrawContext pctx(&part);
  b->draw(&pctx, {0, 0, 2, 2}, {1, 1});
  // The offset picks columns 1 and 2 of the image's last row. The row after it does not exist, so
  // the lower half of the buffer keeps its colour.
  EXPECT_EQ(part.pixels, (std::vector<uint32_t>{0x00FE00, 0x000000, 0x123456, 0x123456}));

  // A bitmap without an image draws nothing.
  CBitmap* empty = new CBitmap;
  empty->draw(&pctx, {0, 0, 2, 2});
  EXPECT_EQ(part.at(0, 1), 0x123456u);
  // Bitmaps are released with forget, which gives up the reference obtained from new; they are not
  // deleted directly.
  empty->forget();
  b->forget();
}

TEST(DrawContextText, FontTableSizesFacesAndOutOfRangeNumbers) {
  struct Case {
    int32_t number;
    int32_t size;
    int32_t face;
  };
  // Numbers outside the table, here 9 and -1, fall back to font 0, size 12 and bold.
  for (Case k : {Case{0, 12, kBoldFace}, Case{1, 18, 0}, Case{2, 14, 0}, Case{3, 12, 0}, Case{4, 11, 0},
                 Case{5, 10, 0}, Case{6, 9, 0}, Case{7, 13, 0}, Case{9, 12, kBoldFace}, Case{-1, 12, kBoldFace}}) {
    PixelBuffer b(1, 1);
    CDrawContext c(&b);
    c.setFont(k.number);
    EXPECT_EQ(c.getFontSize(), k.size) << k.number;
    EXPECT_EQ(c.getFontFace(), k.face) << k.number;
  }
  PixelBuffer b(1, 1);
  CDrawContext c(&b);
  // The face passed in is added to the one from the table, while a size passed in, as with 20
  // below, replaces the table's.
  c.setFont(0, 0, kItalicFace);
  EXPECT_EQ(c.getFontFace(), kBoldFace | kItalicFace);  // font 0 stays bold
  c.setFont(3, 20, kNormalFace);
  EXPECT_EQ(c.getFontSize(), 20);
  c.setFont(3, 1000000, kNormalFace);
  // An oversized request is limited to the maximum, not refused.
  EXPECT_EQ(c.getFontSize(), kMaxFontSize);
}

TEST(DrawContextText, WidthGrowsWithTextSizeAndBoldness) {
  PixelBuffer b(1, 1);
  CDrawContext c(&b);
  c.setFont(3);
  // The width to compare with: each check below changes one thing against it, a longer text, a
  // larger font or the bold face.
  int32_t w12 = c.getStringWidth("Comp.Ratio");
  EXPECT_GT(w12, 30);
  EXPECT_GT(c.getStringWidth("Comp.Ratio:"), w12);
  EXPECT_EQ(c.getStringWidth(""), 0);
  c.setFont(1);
  EXPECT_GT(c.getStringWidth("Comp.Ratio"), w12);
  c.setFont(3, 0, kBoldFace);
  EXPECT_GT(c.getStringWidth("Comp.Ratio"), w12);
}

TEST(DrawContextText, AlignmentPlacesTheTextAndItIsCentredVertically) {
  const CRect rect{10, 10, 110, 40};
  std::vector<CRect> boxes;
  // The order fixes the meaning of the boxes below: 0 is left, 1 is centred, 2 is right.
  for (int32_t align : {kLeftText, kCenterText, kRightText}) {
    Canvas c(120, 50);
    c.context.setFont(3);
    c.context.drawString("Tone", rect, false, align);
    boxes.push_back(inked(c.buffer));
  }
  // The text keeps a small margin from the edge it is aligned to, 1 to 2 pixels on the left and 1
  // to 3 on the right.
  EXPECT_GE(boxes[0].left, rect.left + 1);
  EXPECT_LE(boxes[0].left, rect.left + 2);
  EXPECT_LE(boxes[2].right, rect.right - 1);
  EXPECT_GE(boxes[2].right, rect.right - 3);
  int32_t mid = (boxes[1].left + boxes[1].right) / 2;
  EXPECT_NEAR(mid, (rect.left + rect.right) / 2, 2);
  for (const CRect& b : boxes) {
    // Horizontal alignment must not move the text up or down, so all three boxes share one top.
    EXPECT_EQ(b.top, boxes[0].top);
    // Dividing by 2.0 keeps half pixels. The middle of the rectangle is (10 + 40) / 2 = 25, and
    // the ink may be 2.5 away from it.
    EXPECT_NEAR((b.top + b.bottom) / 2.0, (rect.top + rect.bottom) / 2.0, 2.5);
  }
}

TEST(DrawContextText, OpaqueFillsAndTextIsClippedToItsRectangle) {
  Canvas c(60, 30);
  c.context.setFillColor({0, 0, 255, 0});
  // The text is far wider than the 20 pixels it is given, so it must be cut at the right edge.
  c.context.drawString("Presence and more", {5, 5, 25, 20}, true, kLeftText);
  EXPECT_EQ(c.buffer.at(24, 19), 0x0000FFu);  // filled corner
  // The opaque fill already covers the rectangle, so a larger box would mean letters outside it.
  EXPECT_EQ(inked(c.buffer), (CRect{5, 5, 25, 20}));
}

TEST(DrawContextText, UnderlineAddsARowBelowTheBaseline) {
  Canvas plain(60, 30), under(60, 30);
  plain.context.setFont(3);
  under.context.setFont(3, 0, kUnderlineFace);
  // None of these letters reaches below the baseline, so the lowest ink of the plain text is the
  // baseline itself and the underline has to lie under it.
  plain.context.drawString("ace", {0, 0, 60, 30});
  under.context.drawString("ace", {0, 0, 60, 30});
  EXPECT_GT(inked(under.buffer).bottom, inked(plain.buffer).bottom);
}

}  // namespace
