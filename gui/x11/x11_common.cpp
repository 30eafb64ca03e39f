/*
 * Turns the frame's 8-bit-per-channel pixels into the pixel format of an X visual and sends them
 * to a drawable, counts X errors per display connection, and translates X state masks into the
 * toolkit's flags. A picture is converted into a client-side image that lives as long as its
 * WindowImage, and just the changed rectangle is sent. Error counting rests on one process-wide
 * handler and a mutex-guarded registry: a display has to be registered before its errors are
 * counted, and the handler is installed with the first and given back with the last.
 */
#include "gui/x11/x11_common.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "gui/cview.h"

namespace x11 {
namespace {

// The zero test matters: countr_zero(0) would give 32, no usable shift. 0xFF00 gives 8.
int lowestBit(uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }
int bitCount(uint32_t mask) { return std::popcount(mask); }

// An 8-bit channel scaled into a field of bits bits at shift.
uint32_t channel(uint32_t value8, int bits, int shift) {
  if (bits <= 0) return 0;
  uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
  // Adding 127 rounds to the nearest step: 128 in 5 bits is (128 * 31 + 127) / 255 = 16. The
  // 64-bit product leaves room for wide fields.
  return static_cast<uint32_t>((static_cast<uint64_t>(value8) * max + 127) / 255) << shift;
}

}  // namespace

WindowImage::WindowImage(Display* display, Visual* visual, int depth, int32_t width, int32_t height)
    : display_(display) {
  if (width <= 0 || height <= 0) return;
  image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image_ == nullptr) return;
  // Allocated with calloc because XDestroyImage releases the data with free.
  image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), static_cast<size_t>(height)));
  if (image_->data == nullptr) {
    XDestroyImage(image_);
    image_ = nullptr;
    return;
  }
  red_ = static_cast<uint32_t>(visual->red_mask);
  green_ = static_cast<uint32_t>(visual->green_mask);
  blue_ = static_cast<uint32_t>(visual->blue_mask);
  redShift_ = lowestBit(red_);
  greenShift_ = lowestBit(green_);
  blueShift_ = lowestBit(blue_);
  redBits_ = bitCount(red_);
  greenBits_ = bitCount(green_);
  blueBits_ = bitCount(blue_);
  // Bits of the pixel beyond the colours (alpha of a 32-bit visual) are
  // set, so that the window is opaque wherever a compositor looks.
  uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1u;
  // With 8-bit colour masks, depth 32 leaves 0xFF000000 and depth 24 leaves 0.
  opaque_ = all & ~(red_ | green_ | blue_);
  const bool littleEndian = std::endian::native == std::endian::little;
  // True when the image's layout and byte order equal the source's, so put() can store whole
  // 32-bit words and skip the scaling.
  direct_ = image_->bits_per_pixel == 32 && red_ == 0xFF0000u && green_ == 0xFF00u && blue_ == 0xFFu &&
            (image_->byte_order == LSBFirst) == littleEndian;
}

WindowImage::~WindowImage() {
  if (image_ != nullptr) XDestroyImage(image_);  // frees the data too
}

void WindowImage::put(Drawable drawable, GC gc, const PixelBuffer& pixels, const CRect& rect) {
  if (image_ == nullptr) return;
  CRect r = rect.intersect(pixels.bounds()).intersect({0, 0, image_->width, image_->height});
  if (r.isEmpty()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint32_t* src = &pixels.pixels[static_cast<size_t>(y) * static_cast<size_t>(pixels.width)];
    if (direct_) {
      auto* dst = reinterpret_cast<uint32_t*>(image_->data + static_cast<ptrdiff_t>(y) * image_->bytes_per_line);
      for (int32_t x = r.left; x < r.right; ++x) dst[x] = src[x] | opaque_;
    } else {
      for (int32_t x = r.left; x < r.right; ++x) {
        uint32_t p = src[x];
        uint32_t v = channel((p >> 16) & 0xFF, redBits_, redShift_) | channel((p >> 8) & 0xFF, greenBits_, greenShift_) |
                     channel(p & 0xFF, blueBits_, blueShift_) | opaque_;
        XPutPixel(image_, x, y, v);
      }
    }
  }
  XPutImage(display_, drawable, gc, image_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.width()),
            static_cast<unsigned>(r.height()));
}

namespace {

std::mutex& registryMutex() {
  static std::mutex m;
  return m;
}
std::map<Display*, int>& registry() {
  static std::map<Display*, int> displays;
  return displays;
}
XErrorHandler previousHandler = nullptr;

int onError(Display* display, XErrorEvent* event) {
  {
    std::lock_guard<std::mutex> lock(registryMutex());
    auto it = registry().find(display);
    if (it != registry().end()) {
      // Returning here keeps the error from Xlib's default handler, which would end the process.
      ++it->second;
      return 0;
    }
  }
  return previousHandler != nullptr ? previousHandler(display, event) : 0;
}

}  // namespace

void registerDisplay(Display* display) {
  std::lock_guard<std::mutex> lock(registryMutex());
  // Only the first display installs the handler; doing it again would save onError as its own
  // predecessor and make it call itself endlessly.
  if (registry().empty()) previousHandler = XSetErrorHandler(onError);
  registry()[display] = 0;
}

void unregisterDisplay(Display* display) {
  std::lock_guard<std::mutex> lock(registryMutex());
  if (registry().erase(display) == 0 || !registry().empty()) return;
  // The last of ours: give the process its handler back, unless someone
  // installed another one since.
  XErrorHandler current = XSetErrorHandler(previousHandler);
  // XSetErrorHandler reveals the current handler only by replacing it, so a foreign one is put
  // back afterwards.
  if (current != onError) XSetErrorHandler(current);
  previousHandler = nullptr;
}

// Errors arrive asynchronously, so call XSync first for a count that covers the requests already
// made.
int errorCount(Display* display) {
  std::lock_guard<std::mutex> lock(registryMutex());
  auto it = registry().find(display);
  return it != registry().end() ? it->second : 0;
}

int32_t modifiersOf(unsigned int state) {
  int32_t m = 0;
  if (state & ShiftMask) m |= kShift;
  if (state & ControlMask) m |= kControl;
  if (state & Mod1Mask) m |= kAlt;
  if (state & Mod4Mask) m |= kApple;
  return m;
}

// In a press event the state dates from just before it, so the button being pressed is not
// included.
int32_t buttonsOf(unsigned int state) {
  int32_t b = 0;
  if (state & Button1Mask) b |= kLButton;
  if (state & Button2Mask) b |= kMButton;
  if (state & Button3Mask) b |= kRButton;
  return b;
}

}  // namespace x11
