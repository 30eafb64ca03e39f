/*
 * Holds the rectangle, background and redraw state that views share. The setters for these return
 * early when nothing changes and otherwise mark the view dirty; those for place and visibility
 * also invalidate the area in the frame, if there is one.
 */
#include "gui/cview.h"

#include "gui/cbitmap.h"
#include "gui/cdrawcontext.h"
#include "gui/cframe.h"

CView::CView(const CRect& size) : size_(size) {}

CView::~CView() {
  if (background_ != nullptr) background_->forget();
}

void CView::draw(CDrawContext* context) {
  drawBackground(context, transparent_);
  setDirty(false);
}

CMouseEventResult CView::onMouseDown(CPoint, int32_t) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseMoved(CPoint, int32_t) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseUp(CPoint, int32_t) { return kMouseEventNotHandled; }
bool CView::onWheel(CPoint, float, int32_t) { return false; }

void CView::setViewSize(const CRect& rect) {
  if (rect == size_) return;
  // The old rectangle has to be reported before size_ is overwritten, or the place the view leaves
  // would not be redrawn.
  if (frame_ != nullptr) frame_->invalidRect(size_);
  size_ = rect;
  if (frame_ != nullptr) frame_->invalidRect(size_);
  setDirty(true);
}

void CView::setTransparency(bool transparent) {
  if (transparent_ == transparent) return;
  transparent_ = transparent;
  setDirty(true);
}

void CView::setVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (frame_ != nullptr) frame_->invalidRect(size_);
  setDirty(true);
}

void CView::setBackground(CBitmap* bitmap) {
  if (bitmap == background_) return;
  // The new reference is taken before the old one is given back; the destructor gives back the
  // last one.
  if (bitmap != nullptr) bitmap->remember();
  if (background_ != nullptr) background_->forget();
  background_ = bitmap;
  setDirty(true);
}

void CView::setBackOffset(CPoint offset) {
  if (offset == backOffset_) return;
  backOffset_ = offset;
  setDirty(true);
}

void CView::drawBackground(CDrawContext* context, bool transparent) const {
  if (background_ == nullptr || context == nullptr) return;
  context->drawBitmap(*background_, size_, backOffset_, transparent);
}
