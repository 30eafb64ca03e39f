// Drives the software renderer with arbitrary operations and coordinates
// (any 32-bit value, any float) on a small picture: nothing may write
// outside it, overflow or take unbounded time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cparamdisplay.h"

namespace {

// Turns the input into operation arguments. Past the end byte() gives zeros, so an operation that
// starts on the last byte still gets all its arguments.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool more() const { return pos < size; }
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
  int32_t int32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    // Mostly small coordinates near the picture, sometimes anything.
    if ((v & 0xC0000000u) != 0xC0000000u) return static_cast<int32_t>(v % 160) - 40;
    // Reached when both top bits are set, so the result lies between -1073741824 and -1. Other
    // inputs fold into -40 to 119: a raw 200 becomes 0.
    return static_cast<int32_t>(v);
  }
  float real() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
    if ((v & 0xF0000000u) == 0xF0000000u) {
      // These bit patterns have the sign bit set, giving hugely negative numbers, minus infinity
      // or NaN. Other inputs become whole numbers from -720 to 719.
      float f;
      std::memcpy(&f, &v, sizeof f);
      return f;  // any float, NaN and infinities included
    }
    return static_cast<float>(static_cast<int32_t>(v % 1440) - 720);
  }
  // Braces evaluate their items from left to right, so the same bytes give the same coordinates
  // with any compiler; function arguments have no such order.
  CPoint point() { return {int32(), int32()}; }
  CRect rect() { return {int32(), int32(), int32(), int32()}; }
  CColor colour() { return {byte(), byte(), byte(), 0}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PixelBuffer buffer(64, 48, 0x123456);
  CDrawContext c(&buffer);
  CBitmap* bitmap = new CBitmap;
  bitmap->setImage(7, 5, [] {
    std::vector<uint32_t> p(35);
    // The largest product, 34 * 0x030507 = 0x66AAEE, stays within 24 bits of colour.
    for (size_t i = 0; i < p.size(); ++i) p[i] = i % 3 == 0 ? 0x00FF00u : static_cast<uint32_t>(i * 0x030507);
    return p;
  }());
  Reader r{data, size};
  int ops = 0;
  // The cap of 64 operations bounds the time spent on a long input.
  while (r.more() && ops++ < 64) {
    switch (r.byte() % 16) {
      case 0: c.setClipRect(r.rect()); break;
      case 1: c.resetClipRect(); break;
      case 2: c.moveTo(r.point()); break;
      case 3: c.lineTo(r.point()); break;
      case 4: c.drawRect(r.rect()); break;
      case 5: c.fillRect(r.rect()); break;
      case 6: c.drawEllipse(r.rect()); break;
      case 7: c.fillEllipse(r.rect()); break;
      case 8: {
        CRect rect = r.rect();
        float a = r.real(), b = r.real();
        c.drawArc(rect, a, b);
        break;
      }
      case 9: {
        CRect rect = r.rect();
        float a = r.real(), b = r.real();
        c.fillArc(rect, a, b);
        break;
      }
      case 10: {
        // Read into locals first, so that bytes are taken in a fixed order whatever order the call
        // evaluates its arguments in.
        CRect rect = r.rect();
        CPoint offset = r.point();
        c.drawBitmap(*bitmap, rect, offset, (r.byte() & 1) != 0);
        break;
      }
      case 11: c.setLineWidth(static_cast<int32_t>(r.int32())); break;
      case 12: {
        int32_t font = r.int32(), fontSize = r.byte() % 40, face = r.int32();
        c.setFont(font, fontSize, face);
        break;
      }
      case 13: {
        std::string text;
        for (int n = r.byte() % 24; n > 0; --n) {
          char ch = static_cast<char>(r.byte());
          // A zero byte is consumed but dropped, since it would end the text early when passed
          // through c_str().
          if (ch != 0) text += ch;
        }
        CRect rect = r.rect();
        bool opaque = (r.byte() & 1) != 0;
        c.drawString(text.c_str(), rect, opaque, r.int32());
        break;
      }
      case 14: {
        c.setFrameColor(r.colour());
        c.setFillColor(r.colour());
        c.setFontColor(r.colour());
        break;
      }
      // Only the value 15 arrives here. The display is built afresh and draws into the same
      // context, so it meets whatever clip, font and colours earlier operations left.
      default: {
        CRect rect = r.rect();
        CParamDisplay d(rect, (r.byte() & 1) != 0 ? bitmap : nullptr, r.int32());
        d.setFont(r.int32());
        d.setTxtFace(r.int32());
        d.setHoriAlign(r.int32());
        d.setTransparency((r.byte() & 1) != 0);
        d.setTextTransparency((r.byte() & 1) != 0);
        d.setBackOffset(r.point());
        d.setValue(r.real());
        d.draw(&c);
        break;
      }
    }
  }
  // Released after the loop because any later operation may still draw from it.
  bitmap->forget();
  return 0;
}
