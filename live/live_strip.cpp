/*
 * Draws the control strip with its level meters, tuner, program controls and two text lines, and
 * turns mouse clicks into calls on a StripListener. What is shown comes from model_, which
 * setModel replaces; the click handlers never change it themselves. partRect is the one source of
 * geometry for the clickable parts, used for drawing and for hit testing alike, so the two cannot
 * drift apart. A click takes two steps: the press stores the part in pressed_, and the release
 * acts only if it lands on that same part.
 */
#include "live/live_strip.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

namespace live {
namespace {

constexpr CColor kPanel{0x22, 0x23, 0x27, 0};
constexpr CColor kEdge{0x44, 0x46, 0x4C, 0};
constexpr CColor kText{0xD8, 0xD8, 0xD2, 0};
constexpr CColor kDim{0x8A, 0x8C, 0x90, 0};
constexpr CColor kWell{0x12, 0x12, 0x14, 0};
constexpr CColor kGreen{0x3C, 0xC8, 0x5A, 0};
constexpr CColor kYellow{0xE6, 0xC8, 0x32, 0};
constexpr CColor kRed{0xE8, 0x3A, 0x30, 0};
constexpr CColor kButton{0x3A, 0x3C, 0x42, 0};
constexpr CColor kLit{0xC8, 0x7A, 0x1E, 0};

// The level at the left end of a meter bar; the right end is 0 dB, so the bar spans 60 dB.
constexpr float kMeterFloorDb = -60.0f;

// Columns: meters, tuner, programs.
constexpr int32_t kMeterLeft = 8;
constexpr int32_t kMeterBarLeft = 44;
constexpr int32_t kMeterBarRight = 170;
constexpr int32_t kTunerLeft = 196;
constexpr int32_t kTunerRight = 366;
constexpr int32_t kProgramLeft = 376;
constexpr int32_t kStatusTop = 68;

}  // namespace

// Most parts sit at fixed places from the left; only Next and the right edge of ProgramName follow
// the width. At a width of 700, Next covers 668 to 692 and the name 404 to 664. Coordinates count
// from the view's origin at 0,0, where the constructor puts it, so a strip placed elsewhere would
// need an offset here.
CRect LiveStrip::partRect(Part part, int32_t width) {
  const int32_t right = width - 8;
  switch (part) {
    case Part::InputClip: return {kMeterBarRight + 4, 10, kMeterBarRight + 18, 24};
    case Part::OutputClip: return {kMeterBarRight + 4, 34, kMeterBarRight + 18, 48};
    case Part::Mute: return {kTunerRight - 52, 8, kTunerRight, 26};
    case Part::Previous: return {kProgramLeft, 8, kProgramLeft + 24, 30};
    case Part::Next: return {right - 24, 8, right, 30};
    case Part::ProgramName: return {kProgramLeft + 28, 8, right - 28, 30};
    case Part::SaveBank: return {kProgramLeft, 38, kProgramLeft + 86, 58};
    case Part::Learn: return {kProgramLeft + 92, 38, kProgramLeft + 170, 58};
    case Part::None: break;
  }
  return {};
}

// A width below kMinWidth is raised to it, so the view can be wider than the caller asked for.
LiveStrip::LiveStrip(int32_t width, StripListener& listener)
    : CView(CRect{0, 0, std::max(width, kMinWidth), kHeight}), listener_(listener) {}

// An unchanged model returns early, so the caller can pass one in at every tick without causing a
// redraw.
void LiveStrip::setModel(const StripModel& model) {
  if (model == model_) return;
  model_ = model;
  setDirty(true);
}

void LiveStrip::drawButton(CDrawContext* c, Part part, const char* text, bool lit) {
  const CRect r = partRect(part, getViewSize().width());
  c->setFillColor(lit ? kLit : kButton);
  c->fillRect(r);
  c->setFrameColor(kEdge);
  c->drawRect({r.left, r.top, r.right - 1, r.bottom - 1});
  c->setFont(4);
  c->setFontColor(kText);
  c->drawString(text, r, false, kCenterText);
}

void LiveStrip::drawMeter(CDrawContext* c, int32_t y, const char* label, float db, bool clipped, Part clip) {
  c->setFont(4);
  c->setFontColor(kDim);
  c->drawString(label, {kMeterLeft, y, kMeterBarLeft - 4, y + 14}, false, kLeftText);
  const CRect well{kMeterBarLeft, y, kMeterBarRight, y + 14};
  c->setFillColor(kWell);
  c->fillRect(well);
  // Levels below the floor, including minus infinity, clamp to an empty bar, and levels above 0 dB
  // to a full one. For -12 dB the fraction is 48/60 = 0.8, which on the 124 inner pixels gives a
  // length of 99.
  const float fraction = std::clamp((db - kMeterFloorDb) / -kMeterFloorDb, 0.0f, 1.0f);
  const int32_t length = static_cast<int32_t>(std::lround(fraction * static_cast<float>(well.width() - 2)));
  // Green up to -12 dBFS, yellow to -3, red above.
  const auto at = [&](float mark) {
    return well.left + 1 + static_cast<int32_t>((mark - kMeterFloorDb) / -kMeterFloorDb * static_cast<float>(well.width() - 2));
  };
  const int32_t end = well.left + 1 + length;
  // With the bar's inside starting at x = 45, yellow begins at 144 and red at 162.
  const int32_t yellow = at(-12.0f), red = at(-3.0f);
  // Each colour runs from its own start to the bar's end or the next mark, whichever comes first.
  // At -6 dB the end is 157: green fills 45 to 144, yellow 144 to 157, and red is skipped. The
  // tests keep a rectangle from being drawn with its right edge left of its start.
  if (end > well.left + 1) {
    c->setFillColor(kGreen);
    c->fillRect({well.left + 1, y + 2, std::min(end, yellow), y + 12});
  }
  if (end > yellow) {
    c->setFillColor(kYellow);
    c->fillRect({yellow, y + 2, std::min(end, red), y + 12});
  }
  if (end > red) {
    c->setFillColor(kRed);
    c->fillRect({red, y + 2, end, y + 12});
  }
  // The light follows the clipped flag and not db, so it can stay red after the level has fallen.
  const CRect light = partRect(clip, getViewSize().width());
  c->setFillColor(clipped ? kRed : kWell);
  c->fillRect(light);
  c->setFrameColor(kEdge);
  c->drawRect({light.left, light.top, light.right - 1, light.bottom - 1});
}

void LiveStrip::draw(CDrawContext* c) {
  const CRect all = getViewSize();
  // The background has to come first, since it covers the whole view and everything after is
  // painted over it.
  c->setFillColor(kPanel);
  c->fillRect(all);
  c->setFrameColor(kEdge);
  c->drawLine({all.left, all.top}, {all.right, all.top});
  c->drawLine({kTunerLeft - 12, 6}, {kTunerLeft - 12, kStatusTop - 6});
  c->drawLine({kProgramLeft - 6, 6}, {kProgramLeft - 6, kStatusTop - 6});
  c->drawLine({all.left, kStatusTop}, {all.right, kStatusTop});

  drawMeter(c, 10, "IN", model_.inputDb, model_.inputClipped, Part::InputClip);
  drawMeter(c, 34, "OUT", model_.outputDb, model_.outputClipped, Part::OutputClip);
  char text[96];
  c->setFont(5);
  c->setFontColor(kDim);
  // Values at or below -100 are printed as "-inf", which also keeps minus infinity away from
  // lround, where the result would be unspecified. The temporary strings behind c_str() live until
  // the snprintf call is finished.
  std::snprintf(text, sizeof text, "peak %s / %s dBFS",
                model_.inputDb > -100.0f ? std::to_string(static_cast<int>(std::lround(model_.inputDb))).c_str() : "-inf",
                model_.outputDb > -100.0f ? std::to_string(static_cast<int>(std::lround(model_.outputDb))).c_str() : "-inf");
  c->drawString(text, {kMeterLeft, 50, kMeterBarRight + 18, 64}, false, kLeftText);

  // The tuner: the note, its cents on a scale of +-50, the frequency.
  c->setFont(1);
  c->setFontColor(model_.tunerValid ? kText : kDim);
  c->drawString(model_.tunerValid ? model_.note.c_str() : "--", {kTunerLeft, 6, kTunerLeft + 54, 30}, false,
                kLeftText);
  c->setFont(4);
  if (model_.tunerValid) {
    std::snprintf(text, sizeof text, "%+.1f ct", model_.cents);
    c->drawString(text, {kTunerLeft + 52, 8, kTunerRight - 56, 26}, false, kLeftText);
  }
  drawButton(c, Part::Mute, "MUTE", model_.mute);
  const CRect scale{kTunerLeft, 34, kTunerRight, 48};
  c->setFillColor(kWell);
  c->fillRect(scale);
  const int32_t middle = (scale.left + scale.right) / 2;
  c->setFrameColor(kDim);
  for (int mark = -50; mark <= 50; mark += 10) {
    // Half the scale less two pixels, here 83, stands for 50 cents around the middle at 281.
    // Integer division truncates toward zero, so the marks are symmetric: +10 falls on 297 and -10
    // on 265. The zero mark is drawn at full height.
    const int32_t x = middle + mark * (scale.width() / 2 - 2) / 50;
    c->drawLine({x, mark == 0 ? scale.top : scale.bottom - 4}, {x, scale.bottom});
  }
  if (model_.tunerValid) {
    // Only the needle's position is clamped; the number printed above keeps the real deviation. At
    // 7.3 cents the needle is 12 pixels right of the middle.
    const double cents = std::clamp(model_.cents, -50.0, 50.0);
    const int32_t x = middle + static_cast<int32_t>(std::lround(cents * (scale.width() / 2 - 2) / 50.0));
    // Green means in tune within 2 cents either way.
    c->setFillColor(std::fabs(model_.cents) <= 2.0 ? kGreen : kYellow);
    c->fillRect({x - 2, scale.top + 1, x + 3, scale.bottom - 1});
  }
  c->setFont(5);
  c->setFontColor(kDim);
  if (model_.tunerValid) {
    std::snprintf(text, sizeof text, "%.2f Hz", model_.frequency);
  } else {
    std::snprintf(text, sizeof text, "tuner: play one string");
  }
  c->drawString(text, {kTunerLeft, 50, kTunerRight, 64}, false, kLeftText);

  // Programs.
  drawButton(c, Part::Previous, "<", false);
  drawButton(c, Part::Next, ">", false);
  const CRect name = partRect(Part::ProgramName, all.width());
  c->setFillColor(kWell);
  c->fillRect(name);
  c->setFont(2);
  c->setFontColor(kText);
  // snprintf cuts a program name too long for the buffer and still terminates the text.
  std::snprintf(text, sizeof text, "%d  %s", static_cast<int>(model_.program), model_.programName.c_str());
  c->drawString(text, name, false, kCenterText);
  drawButton(c, Part::SaveBank, "Save bank", false);
  drawButton(c, Part::Learn, model_.learning ? "Learning..." : "MIDI learn", model_.learning);

  // The status line, and what the program said last.
  c->setFont(5);
  c->setFontColor(kText);
  c->drawString(model_.status.c_str(), {kMeterLeft, kStatusTop + 2, all.right - 8, kStatusTop + 16}, false,
                kLeftText);
  c->setFontColor(kDim);
  c->drawString(model_.message.c_str(), {kMeterLeft, kStatusTop + 16, all.right - 8, kStatusTop + 30}, false,
                kLeftText);
  // Cleared last, once the picture matches model_; the next setModel with a different model sets
  // it again.
  setDirty(false);
}

// Gives None for the gaps between parts as well as for the meters, the tuner and the text lines.
// The point must be in the same coordinates as partRect.
LiveStrip::Part LiveStrip::partAt(CPoint where) const {
  const int32_t width = getViewSize().width();
  for (Part p : {Part::InputClip, Part::OutputClip, Part::Mute, Part::Previous, Part::Next, Part::ProgramName,
                 Part::SaveBank, Part::Learn}) {
    if (partRect(p, width).pointInside(where)) return p;
  }
  return Part::None;
}

CMouseEventResult LiveStrip::onMouseDown(CPoint where, int32_t buttons) {
  // Other buttons are passed on and leave a pending press as it was.
  if ((buttons & kLButton) == 0) return kMouseEventNotHandled;
  pressed_ = partAt(where);
  return pressed_ != Part::None ? kMouseEventHandled : kMouseEventNotHandled;
}

CMouseEventResult LiveStrip::onMouseUp(CPoint where, int32_t buttons) {
  (void)buttons;
  // Copied and cleared before anything is called, so the press is used up even if the release does
  // nothing, and a mouse event arriving while the popup or a listener call runs finds no old
  // press.
  const Part part = pressed_;
  pressed_ = Part::None;
  // Letting go on another part cancels the click, which is how a user backs out of a wrong press.
  if (part == Part::None || partAt(where) != part) return kMouseEventHandled;
  switch (part) {
    // Both lights lead to the same call, so clicking either one resets the pair.
    case Part::InputClip:
    case Part::OutputClip:
      listener_.resetClips();
      break;
    case Part::Mute:
      listener_.toggleMute();
      break;
    case Part::Previous:
      listener_.previousProgram();
      break;
    case Part::Next:
      listener_.nextProgram();
      break;
    case Part::SaveBank:
      listener_.saveBank();
      break;
    case Part::Learn:
      listener_.toggleLearn();
      break;
    case Part::ProgramName:
      // The popup belongs to the frame, so without one a click on the name does nothing.
      if (getFrame() != nullptr) {
        PopupMenu menu;
        const std::vector<std::string> names = listener_.programNames();
        for (size_t i = 0; i < names.size(); ++i) {
          PopupMenu::Entry entry;
          // Numbered from 0, like the number draw puts before the current program's name.
          entry.text = std::to_string(i) + "  " + names[i];
          entry.checked = static_cast<int32_t>(i) == model_.program;
          menu.entries.push_back(std::move(entry));
        }
        const CRect r = partRect(Part::ProgramName, getViewSize().width());
        std::vector<int32_t> path;
        // The menu is flat and its entries are in the order of names, so the first step of the
        // path is the program index. A dismissed menu or an empty path leaves the program as it
        // is.
        if (getFrame()->popupMenu(menu, {r.left, r.bottom}, path) && !path.empty()) listener_.chooseProgram(path[0]);
      }
      break;
    case Part::None:
      break;
  }
  return kMouseEventHandled;
}

}  // namespace live
