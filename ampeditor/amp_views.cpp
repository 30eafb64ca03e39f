/*
 * Paints the speaker cabinet and the compressor curve. Each draw fills the panel, fetches two
 * parameters from the effect, has the geometry functions compute the shapes, and then strokes or
 * fills them. The views cache no values, so a changed parameter shows only at the next draw. The
 * effect pointer is shared and must outlive the view.
 */
#include "ampeditor/amp_views.h"

#include "ampeditor/amp_view_geometry.h"
#include "gui/cdrawcontext.h"
#include "vst/audio_effect.h"

namespace {

// A null effect, or one with too few parameters, reads as 0, so the view still draws.
double parameter(AudioEffect* effect, int32_t index) {
  return effect != nullptr && index < effect->getNumParams() ? effect->getParameter(index) : 0.0;
}

}  // namespace

SpeakerView::SpeakerView(const CRect& size, AudioEffect* effect) : CControl(size), effect(effect) {}

void SpeakerView::draw(CDrawContext* context) {
  context->setFillColor(kPanelColor);
  context->fillRect(size_);
  const SpeakerGeometry g =
      speakerGeometry(size_, parameter(effect, kSizeParameter), parameter(effect, kColorParameter));
  context->setFrameColor(g.color);
  context->setFillColor(g.color);
  context->drawRect(g.front);
  context->drawEllipse(g.cone);
  context->fillEllipse(g.dome);
  context->moveTo(g.side[0]);
  for (size_t i = 1; i < g.side.size(); ++i) context->lineTo(g.side[i]);
  // The side ends at the front's top left corner, but the top starts at the rear one; without this
  // move a stray line would join them.
  context->moveTo(g.top[0]);
  for (size_t i = 1; i < g.top.size(); ++i) context->lineTo(g.top[i]);
  setDirty(false);
}

CompDispView::CompDispView(const CRect& size, AudioEffect* effect) : CControl(size), effect(effect) {}

void CompDispView::draw(CDrawContext* context) {
  context->setFillColor(kPanelColor);
  context->fillRect(size_);
  const CompressorCurve c =
      compressorCurve(size_, parameter(effect, kThresholdParameter), parameter(effect, kRatioParameter));
  context->setFrameColor(kGridColor);
  for (size_t i = 0; i < c.rows.size(); ++i) {
    context->moveTo({size_.left, c.rows[i]});
    context->lineTo({size_.right, c.rows[i]});
    context->moveTo({c.columns[i], size_.top});
    context->lineTo({c.columns[i], size_.bottom});
  }
  // The curve comes after the grid so that it lies on top where they cross.
  context->setFrameColor(kCurveColor);
  context->moveTo(c.points[0]);
  context->lineTo(c.points[1]);
  context->lineTo(c.points[2]);
  setDirty(false);
}
