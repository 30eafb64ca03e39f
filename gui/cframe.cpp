/*
 * Owns the child views, the off-screen picture and the backend, and connects them. Changes collect
 * in pending_ or in the views' dirty flags; updateOffscreen redraws those places and tells the
 * backend which rectangles to show. Mouse and wheel input goes to one target: the modal view if
 * there is one, otherwise the topmost view hit, while a handled press makes its view the receiver
 * of moves until the release. Each handler that reaches a target ends in afterInput, so the
 * picture is current when it returns.
 */
#include "gui/cframe.h"

#include <algorithm>
#include <new>

#include "gui/cbitmap.h"
#include "gui/headless_backend.h"

CFrame::CFrame(const CRect& size, void* systemWindow, FrameEditListener* editor, FrameBackendFactory backendFactory)
    : CView(size),
      systemWindow_(systemWindow),
      editor_(editor),
      context_(&offscreen_, this) {
  // A picture too large for the memory there is leaves the frame without
  // one (it then draws nothing) instead of ending the host.
  try {
    offscreen_ = PixelBuffer(size.right, size.bottom);
  } catch (const std::bad_alloc&) {
    offscreen_ = PixelBuffer();
  }
  // context_ was built while the picture was still empty, so its clip has to be taken again from
  // the new bounds.
  context_.resetClipRect();
  // The whole picture starts out pending, so the first update draws everything.
  pending_ = offscreen_.bounds();
  if (backendFactory != nullptr) backend_ = backendFactory(*this, systemWindow);
  if (!backend_) backend_ = std::make_unique<HeadlessBackend>(*this);
}

CFrame::~CFrame() {
  // The backend goes first, so nothing below can call into it; the remaining backend calls test
  // for null.
  backend_.reset();
  modalView_ = nullptr;
  editView_ = nullptr;
  removeAll();
}

// On success the frame owns the view and deletes it in removeAll. A view that already has a frame
// is refused, which prevents two owners.
bool CFrame::addView(CView* view) {
  if (view == nullptr || view->getFrame() != nullptr) return false;
  views_.push_back(view);
  view->setFrame(this);
  invalidRect(view->getViewSize());
  return true;
}

bool CFrame::removeView(CView* view, bool deleteView) {
  auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return false;
  views_.erase(it);
  if (modalView_ == view) modalView_ = nullptr;
  // Ends a drag held by the removed view, so later moves are not sent to it.
  if (editView_ == view) {
    editView_ = nullptr;
    if (backend_) backend_->setMouseCapture(false);
  }
  // The view's size is read before the view may be deleted.
  invalidRect(view->getViewSize());
  view->setFrame(nullptr);
  if (deleteView) delete view;
  return true;
}

void CFrame::removeAll() {
  std::vector<CView*> views;
  // The list is emptied before any view is deleted, so code run by a destructor finds no
  // half-deleted children in the frame.
  views.swap(views_);
  modalView_ = nullptr;
  editView_ = nullptr;
  for (CView* v : views) {
    v->setFrame(nullptr);
    delete v;
  }
  invalidate();
}

CView* CFrame::getView(int32_t index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return views_[static_cast<size_t>(index)];
}

bool CFrame::isChild(const CView* view) const {
  return view != nullptr && std::find(views_.begin(), views_.end(), view) != views_.end();
}

CView* CFrame::getViewAt(CPoint where) const {
  // Views are drawn in list order, so searching backwards finds the topmost one first.
  for (auto it = views_.rbegin(); it != views_.rend(); ++it)
    if ((*it)->isVisible() && (*it)->hitTest(where)) return *it;
  return nullptr;
}

CView* CFrame::getCurrentView() const {
  if (modalView_ != nullptr) return modalView_;
  return getViewAt(mouse_);
}

bool CFrame::setModalView(CView* view) {
  // A second modal view is refused until the first is cleared with null.
  if (view != nullptr && modalView_ != nullptr && modalView_ != view) return false;
  if (modalView_ != nullptr) invalidRect(modalView_->getViewSize());
  modalView_ = view;
  if (view != nullptr) invalidRect(view->getViewSize());
  return true;
}

void CFrame::setBackground(CBitmap* bitmap) {
  CView::setBackground(bitmap);
  invalidate();
}

void CFrame::idle() {
  if (backend_) backend_->idle();
  updateOffscreen();
}

void CFrame::invalidRect(const CRect& rect) {
  CRect r = rect.intersect(offscreen_.bounds());
  // One bounding rectangle is kept, not a list: {0, 0, 10, 10} and {90, 90, 100, 100} become {0,
  // 0, 100, 100}.
  if (!r.isEmpty()) pending_ = pending_.unite(r);
}

void CFrame::updateOffscreen() {
  // Snapshot first: drawing one rectangle also draws (parts of) others.
  std::vector<CView*> dirty;
  for (CView* v : views_)
    if (v->isDirty()) dirty.push_back(v);
  CRect bounds = offscreen_.bounds();
  CRect done = pending_;
  if (!pending_.isEmpty()) {
    CRect r = pending_;
    // Cleared before drawing, so a rectangle invalidated by a view's draw is kept for the next
    // update.
    pending_ = {};
    drawRect(&context_, r);
    if (backend_) backend_->invalidate(r);
  }
  for (CView* v : dirty) {
    CRect r = v->getViewSize().intersect(bounds);
    // A union equal to done means that r lies inside the part just drawn, so the view is already
    // up to date.
    if (r.isEmpty() || (!done.isEmpty() && done.unite(r) == done)) continue;
    drawRect(&context_, r);
    if (backend_) backend_->invalidate(r);
  }
  // Hidden views and views outside the picture are cleared too, or they would be collected again
  // at every update.
  for (CView* v : dirty)
    if (isChild(v)) v->setDirty(false);
  context_.resetClipRect();
}

const PixelBuffer& CFrame::render() {
  pending_ = {};
  drawRect(&context_, offscreen_.bounds());
  for (CView* v : views_) v->setDirty(false);
  context_.resetClipRect();
  if (backend_) backend_->invalidate(offscreen_.bounds());
  return offscreen_;
}

void CFrame::drawRect(CDrawContext* context, const CRect& rect) {
  if (context == nullptr) return;
  CRect r = rect.intersect(offscreen_.bounds());
  if (r.isEmpty()) return;
  // The caller's clip is restored at the end, because the context may be one that a caller is
  // still using.
  CRect keep = context->getClipRect();
  context->setClipRect(r);
  if (getBackground() != nullptr && getBackground()->hasImage()) {
    drawBackground(context);
  } else {
    context->setFillColor(kBlackCColor);
    context->fillRect(r);
  }
  for (CView* v : views_) {
    if (v == modalView_ || !v->isVisible() || !v->getViewSize().overlaps(r)) continue;
    // Set again for each view, since the one before may have changed the clip.
    context->setClipRect(r);
    v->draw(context);
  }
  // The modal view is left out of the loop and drawn last, so it covers the others wherever it
  // stands in the list.
  if (modalView_ != nullptr && modalView_->isVisible() && modalView_->getViewSize().overlaps(r)) {
    context->setClipRect(r);
    modalView_->draw(context);
  }
  context->setClipRect(keep);
}

void CFrame::draw(CDrawContext* context) {
  drawRect(context, size_);
  setDirty(false);
}

CDrawContext* CFrame::getContext() {
  // Removes any clip left by earlier drawing, so the caller can reach the whole picture.
  context_.resetClipRect();
  return &context_;
}

void CFrame::afterInput(CView* target) {
  // A listener may have drawn the control straight into the picture; draw
  // its place again in full so that what lies above and beneath it stays
  // right, and show it.
  if (target != nullptr && isChild(target)) invalidRect(target->getViewSize());
  updateOffscreen();
}

CMouseEventResult CFrame::onMouseDown(CPoint where, int32_t buttons) {
  mouse_ = where;
  // While a button is held, further presses go to the view that took the first one, even outside
  // its area.
  CView* target = editView_;
  if (target == nullptr) {
    if (modalView_ != nullptr)
      target = modalView_->hitTest(where) ? modalView_ : nullptr;
    else
      target = getViewAt(where);
  }
  if (target == nullptr) return kMouseEventNotHandled;
  CMouseEventResult result = target->onMouseDown(where, buttons);
  // Capture needs a handled press with a real button and a target that is still a child after its
  // handler ran.
  if (result == kMouseEventHandled && editView_ == nullptr && isChild(target) &&
      (buttons & (kLButton | kMButton | kRButton)) != 0) {
    editView_ = target;
    if (backend_) backend_->setMouseCapture(true);
  }
  afterInput(target);
  return result;
}

CMouseEventResult CFrame::onMouseMoved(CPoint where, int32_t buttons) {
  mouse_ = where;
  if (editView_ == nullptr) return kMouseEventNotHandled;
  CView* target = editView_;
  CMouseEventResult result = target->onMouseMoved(where, buttons);
  afterInput(target);
  return result;
}

CMouseEventResult CFrame::onMouseUp(CPoint where, int32_t buttons) {
  mouse_ = where;
  if (editView_ == nullptr) return kMouseEventNotHandled;
  CView* target = editView_;
  // The drag ends before the handler runs, so input arriving during the handler is not treated as
  // part of it.
  editView_ = nullptr;
  if (backend_) backend_->setMouseCapture(false);
  CMouseEventResult result = target->onMouseUp(where, buttons);
  afterInput(target);
  return result;
}

bool CFrame::onWheel(CPoint where, float distance, int32_t buttons) {
  mouse_ = where;
  CView* target = modalView_ != nullptr ? (modalView_->hitTest(where) ? modalView_ : nullptr) : getViewAt(where);
  if (target == nullptr) return false;
  bool handled = target->onWheel(where, distance, buttons);
  afterInput(target);
  return handled;
}

void CFrame::onMouseExited() {
  // During a drag the last position is kept, as moves still arrive from outside.
  if (editView_ == nullptr) mouse_ = {-1, -1};
}

int32_t CFrame::getMouseButtons() const { return backend_ ? backend_->getMouseButtons() : 0; }

bool CFrame::popupMenu(const PopupMenu& menu, CPoint where, std::vector<int32_t>& path) {
  path.clear();
  if (!backend_ || closing_) return false;
  ++popupDepth_;
  bool chosen = backend_->popupMenu(menu, where, path);
  --popupDepth_;
  // closeDuringPopup can run while the backend's menu is open, so closing_ is tested again after
  // the call. It stays set here, and later menus are refused at once.
  if (closing_) {
    // A choice in the menu of a closed editor is no choice.
    path.clear();
    return false;
  }
  return chosen;
}

void CFrame::closeDuringPopup() {
  if (closing_) return;
  closing_ = true;
  if (backend_) backend_->closeDuringPopup();
}

void CFrame::beginEdit(int32_t tag) {
  if (editor_ != nullptr) editor_->beginEdit(tag);
}

void CFrame::endEdit(int32_t tag) {
  if (editor_ != nullptr) editor_->endEdit(tag);
}
