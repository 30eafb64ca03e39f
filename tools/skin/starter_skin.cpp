/*
 * Writes a complete skin folder from data held in the code: pictures computed pixel by pixel, and
 * the skin, preset and help files as text. Each painter is a function from x and y to a colour,
 * which bmp() calls for every pixel and packs into a file image. The painters, the skin text and
 * the help text share sizes, positions and file names without a common definition for most of
 * them, so a change to one usually needs the same change in the others. The folder is checked
 * first and the pictures are all built in memory before the first file is written.
 */
#include "tools/skin/starter_skin.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

#include "plugin/exit_status.h"

namespace skintool {

namespace {

namespace fs = std::filesystem;

using Pixel = std::function<uint32_t(int32_t x, int32_t y)>;  // 0xRRGGBB

constexpr uint32_t kTransparent = 0x00FF00;  // the skin engine's transparent colour

// Low byte first, as BMP files want it, whatever the machine's own byte order: 0x1234 is written
// as 34 12.
void put16(std::vector<char>& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::vector<char>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// A 24-bit bottom-up BMP file.
std::vector<char> bmp(int32_t width, int32_t height, const Pixel& pixel) {
  // BMP rows are padded to a multiple of four bytes. A width of 30 needs 90 bytes and gets 92; 340
  // needs 1020 and stays as it is.
  const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t data = row * static_cast<uint32_t>(height);
  std::vector<char> out;
  out.push_back('B');
  out.push_back('M');
  // 54 is the 14 bytes of the file header plus the 40 of the info header, so it is both the size
  // before the pixels and, two fields on, their offset.
  put32(out, 54 + data);
  put32(out, 0);
  put32(out, 54);
  put32(out, 40);
  put32(out, static_cast<uint32_t>(width));
  // A positive height tells readers that the bottom row comes first, which the loop below must
  // match.
  put32(out, static_cast<uint32_t>(height));
  put16(out, 1);
  put16(out, 24);
  put32(out, 0);
  put32(out, data);
  // The resolution in pixels per metre, across and down; 2835 is about 72 per inch.
  put32(out, 2835);
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  // Rows go out from the last to the first, but the painter is still asked with y 0 at the top.
  for (int32_t y = height - 1; y >= 0; --y) {
    uint32_t written = 0;
    for (int32_t x = 0; x < width; ++x, written += 3) {
      const uint32_t c = pixel(x, y);
      // Blue, green, red: the reverse of the order in 0xRRGGBB.
      out.push_back(static_cast<char>(c & 0xFF));
      out.push_back(static_cast<char>((c >> 8) & 0xFF));
      out.push_back(static_cast<char>((c >> 16) & 0xFF));
    }
    // Fills the row up to its padded length: at width 30, two zero bytes after the 90 written.
    for (; written < row; ++written) out.push_back(0);
  }
  return out;
}

uint32_t grey(int32_t v) {
  // Clamped because a value above 255 would spill into the next channel once shifted; 40 gives
  // 0x282828.
  const uint32_t c = static_cast<uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  return (c << 16) | (c << 8) | c;
}

constexpr int32_t kWidth = 340;
constexpr int32_t kHeight = 180;
constexpr int32_t kKnob = 32;
// 31 frames make 30 steps of 9 degrees over the 270 degree turn, with frame 15 exactly in the
// middle. The strip is 32 x 992.
constexpr int32_t kKnobFrames = 31;

// The panel: a dark gradient, a light frame, a well under each group.
uint32_t panel(int32_t x, int32_t y) {
  if (x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2) return 0xA0A0A8;
  // The wells are rows 36 to 95 and 104 to 147. They surround the controls that skinXml() places
  // from ROW 48 and ROW2 112, so moving a row there means moving its well here.
  const bool well = (y >= 36 && y < 96 && x >= 10 && x < kWidth - 10) || (y >= 104 && y < 148 && x >= 10 && x < kWidth - 10);
  // The slider's slot (the slider at x 108, y 120, 100 long, handle 16 high).
  if (x >= 110 && x < 206 && y >= 126 && y < 130) return 0x101014;
  // Grows by one every eight rows, from 40 at the top to 62 at the bottom; the wells are 14 darker
  // at the same height.
  const int32_t shade = 40 + y / 8;
  return well ? grey(shade - 14) : (grey(shade) | 0x000008);
}

// A film strip of knob frames one below the other, value 0 at the top,
// pointing from lower left (225 degrees) clockwise to lower right.
uint32_t knobFrame(int32_t x, int32_t y) {
  // Row 40 of the strip, for example, is row 8 of frame 1.
  const int32_t frame = y / kKnob;
  // 15.5 lies between the two middle pixels, which keeps the disc symmetrical in an even width.
  const double cx = (kKnob - 1) / 2.0;
  const double dx = x - cx;
  const double dy = (y % kKnob) - cx;
  const double r = std::sqrt(dx * dx + dy * dy);
  // Beyond a radius of 15 the pixel is left to the panel behind; the knobs in skinXml() ask for
  // this with transparent="yes".
  if (r > kKnob / 2.0 - 1) return kTransparent;
  // Frame 0 gives 225 degrees, frame 15 gives 90 (straight up) and frame 30 gives -45.
  const double angle = (225.0 - 270.0 * frame / (kKnobFrames - 1)) * 3.14159265358979323846 / 180.0;
  const double px = std::cos(angle);
  // Negated because y grows downwards in the picture while the angle is counted upwards.
  const double py = -std::sin(angle);
  // px and py form a unit vector, so this is the distance from the centre along the pointer,
  // negative on the far side, and the next line is the distance sideways from it.
  const double along = dx * px + dy * py;
  const double across = std::fabs(dx * py - dy * px);
  // The pointer runs from 3 to 13 pixels out, about three wide. It is tested before the body
  // colour, which would otherwise cover it.
  if (along > 3 && along < kKnob / 2.0 - 3 && across < 1.6) return 0xF0D070;
  return r > kKnob / 2.0 - 3 ? 0x303038 : 0x5A5A66;
}

// Two states one above the other (off, then on).
uint32_t button(int32_t x, int32_t y) {
  const bool on = y >= 24;
  // The % 24 gives each of the two states a border of its own, so each looks like a whole button
  // when shown alone.
  if (x == 0 || x == 23 || y % 24 == 0 || y % 24 == 23) return 0x141414;
  return on ? 0xE8442C : 0x5A2A24;
}

// Three positions one below the other: a bar at the left, middle or right
// (a vertical and a horizontal switch share it).
uint32_t switchPositions(int32_t x, int32_t y) {
  const int32_t position = y / 14;
  if (x == 0 || x == 29 || y % 14 == 0 || y % 14 == 13) return 0x141414;
  // The bar starts at x 3, 12 or 21 and is six wide, so the last one ends at 26, clear of the
  // border at 29.
  const int32_t bar = 3 + position * 9;
  return (x >= bar && x < bar + 6) ? 0xF0D070 : 0x3A3A44;
}

// The mark at columns 5 and 6 is the middle of the twelve; the border tests assume the 12 x 16
// passed to bmp().
uint32_t sliderHandle(int32_t x, int32_t y) { return (x == 0 || x == 11 || y == 0 || y == 15) ? 0x202020 : (x == 5 || x == 6 ? 0xF0D070 : 0xB0B0BC); }

uint32_t aboutPicture(int32_t x, int32_t y) {
  // A frame three pixels wide; 197 and 97 follow from the 200 x 100 that writeStarterSkin() passes
  // to bmp().
  if (x < 3 || y < 3 || x >= 197 || y >= 97) return 0xF0D070;
  return grey(30 + y / 2);
}

// Repeats file names, sizes, ids and positions from the painters and from skinXml(), so it has to
// be kept in step with them by hand.
const char* const kReadme =
    "This is a starter skin. Change anything: the editor is built from skin.xml,\n"
    "and 'tonmark-skin check FOLDER' says what it sees (no message and no note\n"
    "now); 'tonmark-skin render FOLDER -o editor.png' draws it. The format is\n"
    "described in docs/skins.md. skin.xml takes no comments, so they are here.\n"
    "\n"
    "Files\n"
    "  skin.xml         the objects, in order; the first is the background\n"
    "  panel.bmp        the background: its size is the editor's (340 x 180)\n"
    "  knob.bmp         a film strip of 31 frames of 32 x 32, value 0 at the top;\n"
    "                   pure green (00FF00) is transparent\n"
    "  button.bmp       the on/off button: off above on, 24 x 24 each\n"
    "  switch.bmp       three positions of 30 x 14, one below the other, for the\n"
    "                   vertical and the horizontal switch\n"
    "  handle.bmp       the slider's handle\n"
    "  about.bmp        the picture the about box shows\n"
    "  wizard.xml       the presets of the wizard menu\n"
    "\n"
    "The objects of skin.xml\n"
    "  CONSTANTS        names for numbers used below (ROW, KNOB, ...): move a row\n"
    "                   by changing one number\n"
    "  background       panel.bmp\n"
    "  skinselector     top left: the skins of the plug-in folder\n"
    "  wizard           top middle: the presets of wizard.xml. Its source is named\n"
    "                   from the plug-in folder (this folder's parent), so it\n"
    "                   starts with this folder's name: rename both together, or\n"
    "                   move wizard.xml beside the plug-in and name it alone\n"
    "  about            top right: a click there shows about.bmp\n"
    "  knob x 7         ids 0 to 6: Comp.Thresold, Comp.Ratio, Comp.Gain,\n"
    "                   Comp.Atk, Comp.Rel, Presence, Tone\n"
    "  autodisp         the value of Tone (id 6) under its knob\n"
    "  onoff            id 7, Distort\n"
    "  optionmenu       id 7 as well: Distort as a menu of the entries of its list\n"
    "  slider           id 8, Boost\n"
    "  vswitch          id 9, Size (three positions)\n"
    "  hswitch          id 10, Color (three positions)\n"
    "  anydisp          the hint line at the bottom: the control under the mouse\n";

// The name goes into the wizard's source alone: for a folder "MySkin" it reads
// "MySkin/wizard.xml". The slider's place, LEFT + 88 = 108 and ROW2 + 8 = 120, must agree with the
// slot that panel() paints.
std::string skinXml(const std::string& name) {
  return "<GUI>\n"
         "  <CONSTANTS>\n"
         "    TOP = 8, ROW = 48, ROW2 = 112, KNOB = 32, STEP = 44, LEFT = 20\n"
         "  </CONSTANTS>\n"
         "  <background filename=\"panel.bmp\"/>\n"
         "  <skinselector x=\"LEFT\" y=\"TOP\" w=\"100\" h=\"18\" fontcolor=\"F0D070\" backcolor=\"202028\" "
         "framecolor=\"A0A0A8\"/>\n"
         "  <wizard x=\"130\" y=\"TOP\" w=\"110\" h=\"18\" source=\"" +
         name +
         "/wizard.xml\" fontcolor=\"F0D070\" backcolor=\"202028\" framecolor=\"A0A0A8\"/>\n"
         "  <about x=\"290\" y=\"TOP\" w=\"30\" h=\"18\" bitmap_pop=\"about.bmp\"/>\n"
         "  <knob x=\"LEFT\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"0\" stackbmp=\"yes\" bitmap_handle=\"knob.bmp\" "
         "transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"1\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP * 2\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"2\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP * 3\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"3\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP * 4\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"4\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP * 5\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"5\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <knob x=\"LEFT + STEP * 6\" y=\"ROW\" w=\"KNOB\" h=\"KNOB\" id=\"6\" stackbmp=\"yes\" "
         "bitmap_handle=\"knob.bmp\" transparent=\"yes\"/>\n"
         "  <autodisp x=\"LEFT + STEP * 6 - 8\" y=\"ROW + KNOB + 2\" w=\"48\" h=\"12\" id=\"6\" link=\"6\" "
         "transparent=\"yes\" fontcolor=\"F0D070\"/>\n"
         "  <onoff x=\"LEFT\" y=\"ROW2 + 4\" id=\"7\" bitmap_handle=\"button.bmp\"/>\n"
         "  <optionmenu x=\"LEFT + 32\" y=\"ROW2 + 7\" w=\"44\" h=\"18\" id=\"7\" fontcolor=\"F0D070\" "
         "backcolor=\"202028\" framecolor=\"A0A0A8\">\n"
         "    <list><entry>Off</entry><entry>On</entry></list>\n"
         "  </optionmenu>\n"
         "  <slider x=\"LEFT + 88\" y=\"ROW2 + 8\" len=\"100\" id=\"8\" style=\"9\" bitmap_handle=\"handle.bmp\"/>\n"
         "  <vswitch x=\"LEFT + 200\" y=\"ROW2 + 9\" id=\"9\" entries=\"3\" bitmap_handle=\"switch.bmp\"/>\n"
         "  <hswitch x=\"LEFT + 250\" y=\"ROW2 + 9\" id=\"10\" entries=\"3\" bitmap_handle=\"switch.bmp\"/>\n"
         "  <anydisp x=\"LEFT\" y=\"156\" w=\"300\" h=\"16\" idle=\"Starter skin\" transparent=\"yes\" "
         "fontcolor=\"C8C8D0\"/>\n"
         "</GUI>\n";
}

// Both presets set the same three parameters (7, 8 and 6), so choosing one replaces everything the
// other set. The ids are those the skin's controls use.
const char* const kWizard =
    "<settings>\n"
    "  <PRESET name=\"Clean\">\n"
    "    <SET param=\"7\" value=\"0\"/>\n"
    "    <SET param=\"8\" value=\"0.2\"/>\n"
    "    <SET param=\"6\" value=\"0.5\"/>\n"
    "  </PRESET>\n"
    "  <PRESET name=\"Crunch\">\n"
    "    <SET param=\"7\" value=\"1\"/>\n"
    "    <SET param=\"8\" value=\"0.6\"/>\n"
    "    <SET param=\"6\" value=\"0.7\"/>\n"
    "  </PRESET>\n"
    "</settings>\n";

bool writeFile(const fs::path& path, const std::vector<char>& bytes) {
  // Binary mode matters on Windows, where text mode would put a carriage return before every byte
  // 0x0A and so break the pictures. If the file cannot be opened the stream is in a failed state
  // and the result is false.
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool writeText(const fs::path& path, const std::string& text) { return writeFile(path, {text.begin(), text.end()}); }

}  // namespace

int writeStarterSkin(const std::string& folder, std::FILE* err) {
  // Passing an error code keeps the filesystem calls from throwing. A folder whose content cannot
  // be read makes is_empty() return false, so it is refused like a full one.
  std::error_code ec;
  fs::path dir(folder);
  if (fs::exists(dir, ec)) {
    if (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)) {
      std::fprintf(err, "tonmark-skin: %s exists and is not an empty folder; nothing was written\n", folder.c_str());
      return plugin::kExitFailed;
    }
  } else if (!fs::create_directories(dir, ec)) {
    std::fprintf(err, "tonmark-skin: cannot make the folder %s: %s\n", folder.c_str(), ec.message().c_str());
    return plugin::kExitFailed;
  }
  // The name the wizard's source is given by: the folder's own.
  fs::path clean = dir.lexically_normal();
  // A path given with a closing separator, such as "skins/My/", has an empty last part after
  // normalising; its parent is "skins/My", which gives the name "My".
  if (clean.filename().empty()) clean = clean.parent_path();
  const std::string name = clean.filename().string();
  // The sizes here must match the numbers inside the painters, which know nothing of the size they
  // are called for.
  const struct {
    const char* file;
    std::vector<char> bytes;
  } files[] = {
      {"panel.bmp", bmp(kWidth, kHeight, panel)},
      {"knob.bmp", bmp(kKnob, kKnob * kKnobFrames, knobFrame)},
      {"button.bmp", bmp(24, 48, button)},
      {"switch.bmp", bmp(30, 42, switchPositions)},
      {"handle.bmp", bmp(12, 16, sliderHandle)},
      {"about.bmp", bmp(200, 100, aboutPicture)},
  };
  bool ok = true;
  // After the first failure no further file is tried. Those already written stay, so the folder is
  // no longer empty and another run refuses it until it is cleared.
  for (const auto& f : files) ok = ok && writeFile(dir / f.file, f.bytes);
  ok = ok && writeText(dir / "skin.xml", skinXml(name)) && writeText(dir / "wizard.xml", kWizard) &&
       writeText(dir / "README.txt", kReadme);
  if (!ok) {
    std::fprintf(err, "tonmark-skin: cannot write the skin into %s\n", folder.c_str());
    return plugin::kExitFailed;
  }
  return plugin::kExitOk;
}

}  // namespace skintool
