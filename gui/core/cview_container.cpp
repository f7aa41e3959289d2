/*
 * Implements a view that holds child views in a doubly linked list of CCView nodes, and each node
 * holds its own reference to its child. List order is painting order: the first child is drawn
 * first and the last lies on top. Mouse, key, wheel and drag dispatch therefore walk from the last
 * node back, so the topmost child is asked first. Drawing goes either straight onto the given
 * context, shifted to the container's origin, or into an offscreen buffer of the container's size
 * that is then copied back. currentDragView carries the drag target from one drag event to the
 * next and is cleared whenever that child is removed.
 */
#include "gui/core/cview_container.h"

#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/coffscreen_context.h"
#include "gui/core/focus_ring.h"

namespace {

// Mouseable areas include all four edges, unlike CRect::pointInside.
bool insideWithEdges(const CRect& rect, const CPoint& point) {
  // Example: for the area (0,0,10,10), the point (10,10) is inside here but outside for
  // CRect::pointInside.
  return point.h >= rect.left && point.h <= rect.right && point.v >= rect.top &&
         point.v <= rect.bottom;
}

}  // namespace

CCView::CCView(CView* view) : view(view) {
  // The list's own reference, dropped in ~CCView, so a child lives at least as long as its node.
  if (view) view->remember();
}

CCView::~CCView() {
  if (view) view->forget();
}

CViewContainer::CViewContainer(const CRect& size, CFrame* frame, CBitmap* background)
    : CView(size) {
  // Set directly: a container may be built with its frame before it has a parent.
  parentFrame = frame;
  // setBackground takes the container's own reference on the bitmap.
  if (background) setBackground(background);
}

CViewContainer::~CViewContainer() {
  // Children are detached and forgotten before the offscreen buffer goes.
  removeAll(true);
  releaseOffscreen();
}

// --- Children ----------------------------------------------------------------

void CViewContainer::addView(CView* view) {
  if (!view) return;
  // Appended at the tail, so the new child is drawn last, on top, and is the first one asked for
  // mouse events.
  auto* node = new CCView(view);
  // Parent and frame are set before attached, so the child can use them there.
  view->setParentView(this);
  view->setFrame(parentFrame);
  node->previous = lastView;
  if (lastView)
    lastView->next = node;
  else
    firstView = node;
  lastView = node;
  view->attached(this);
  // Marked dirty so the next update pass draws the new child.
  view->setDirty(true);
}

void CViewContainer::addView(CView* view, CRect& mouseableArea, bool mouseEnabled) {
  if (!view) return;
  view->setMouseEnabled(mouseEnabled);
  // Applied before addView, so the area is in place when attached runs.
  view->setMouseableArea(mouseableArea);
  addView(view);
}

CCView* CViewContainer::nodeOf(CView* view) const {
  for (CCView* node = firstView; node; node = node->next)
    if (node->view == view) return node;
  return nullptr;
}

void CViewContainer::unlink(CCView* node) {
  // The node must be in this list. firstView and lastView are moved when the node is at either
  // end.
  if (node->previous)
    node->previous->next = node->next;
  else
    firstView = node->next;
  if (node->next)
    node->next->previous = node->previous;
  else
    lastView = node->previous;
}

// Takes `node` out of the tree. The frame forgets any focus, modal or drag
// pointer into the leaving subtree first, so none is left dangling. With
// `withForget` the creator's reference goes as well, but never a reference
// the view does not have: a view whose only holder is the list is destroyed
// exactly once.
static void detachChild(CViewContainer* container, CFrame* frame, CCView* node, bool withForget,
                        CView*& currentDragView) {
  CView* view = node->view;
  if (frame) frame->viewWillBeRemoved(view);
  if (currentDragView == view) currentDragView = nullptr;
  view->removed(container);
  view->setParentView(nullptr);
  view->setFrame(nullptr);
  if (withForget && view->getNbReference() > 1) view->forget();
  // Deleting the node drops the list's reference, which may destroy the view, so this comes after
  // every call on the view.
  delete node;
}

void CViewContainer::removeView(CView* view, const bool& withForget) {
  if (!view) return;
  // Focus is cleared even when the view is not a child of this container.
  if (parentFrame && parentFrame->getFocusView() == view) parentFrame->setFocusView(nullptr);
  CCView* node = nodeOf(view);
  if (!node) return;
  unlink(node);
  detachChild(this, parentFrame, node, withForget, currentDragView);
}

void CViewContainer::removeAll(const bool& withForget) {
  // Always takes the current head, so the loop ends when the list is empty.
  while (CCView* node = firstView) {
    unlink(node);
    detachChild(this, parentFrame, node, withForget, currentDragView);
  }
}

bool CViewContainer::isChild(CView* view) const { return view && nodeOf(view) != nullptr; }

long CViewContainer::getNbViews() const {
  long count = 0;
  for (CCView* node = firstView; node; node = node->next) ++count;
  return count;
}

CView* CViewContainer::getView(long index) const {
  // Walks the list counting down: index 2 gives the third child, and an index past the end gives
  // null.
  if (index < 0) return nullptr;
  for (CCView* node = firstView; node; node = node->next, --index)
    if (index == 0) return node->view;
  return nullptr;
}

// --- Appearance ----------------------------------------------------------------

void CViewContainer::setBackgroundColor(CColor color) {
  backgroundColor = color;
  setDirty(true);
}

void CViewContainer::releaseOffscreen() {
  // The pointer is nulled, so a repeated release does nothing.
  if (offscreenContext) offscreenContext->forget();
  offscreenContext = nullptr;
}

void CViewContainer::createOffscreen() {
  releaseOffscreen();
  // The buffer matches the container's current size, so it must be rebuilt whenever the size
  // changes.
  offscreenContext = new COffscreenContext(parentFrame, size.width(), size.height(), kBlackCColor);
}

void CViewContainer::useOffscreen(bool enable) {
  drawInOffscreen = enable;
  // Enabling creates nothing: the buffer is made on attach or lazily on the first draw.
  if (!enable) releaseOffscreen();
}

bool CViewContainer::attached(CView*) {
  if (drawInOffscreen && !offscreenContext) createOffscreen();
  return true;
}

bool CViewContainer::removed(CView*) {
  releaseOffscreen();
  return true;
}

void CViewContainer::setViewSize(CRect& rect) {
  CView::setViewSize(rect);
  // Only an existing buffer is rebuilt here; a missing one is created on the next draw.
  if (offscreenContext && drawInOffscreen) createOffscreen();
}

// --- Drawing ---------------------------------------------------------------------

CDrawContext* CViewContainer::drawingTarget(CDrawContext* context) {
  // Creates the buffer lazily when offscreen drawing is on. The result is the buffer in that case
  // and otherwise the caller's context.
  if (offscreenContext) {
    if (transparencyEnabled) offscreenContext->copyTo(context, size, CPoint(0, 0));
  } else if (drawInOffscreen) {
    createOffscreen();
    if (transparencyEnabled) offscreenContext->copyTo(context, size, CPoint(0, 0));
  }
  if (drawInOffscreen && offscreenContext) return offscreenContext;
  return context;
}

CRect CViewContainer::workingClip(const CRect& savedClip) const {
  // True when this container is the frame itself, the root of the tree.
  const bool isFrame = static_cast<const CView*>(parentFrame) == this;
  if (drawInOffscreen && offscreenContext && !isFrame)
    return CRect(0, 0, savedClip.width(), savedClip.height());
  return savedClip;
}

void CViewContainer::draw(CDrawContext* context) {
  if (!context) return;
  CDrawContext* target = drawingTarget(context);
  const bool offscreen = target != context;
  // Drawn directly, the children draw in this container's coordinates.
  ShiftedContext shifted(offscreen ? nullptr : context, size.topLeft());

  // The whole container in its own coordinates.
  CRect local(0, 0, size.width(), size.height());
  CRect savedClip;
  target->getClipRect(savedClip);
  const CRect working = workingClip(savedClip);
  CRect clip = local;
  target->setClipRect(clip.bound(working));

  if (background) {
    if (transparencyEnabled)
      background->drawTransparent(target, local, backgroundOffset);
    else
      background->draw(target, local, backgroundOffset);
  } else if (!transparencyEnabled) {
    target->setFillColor(backgroundColor);
    target->fillRect(local);
  }

  for (CCView* node = firstView; node; node = node->next) {
    CRect childClip;
    node->view->getViewSize(childClip);
    // Each child is clipped to its own rectangle within the working clip, so it cannot paint over
    // its siblings' areas.
    target->setClipRect(childClip.bound(working));
    node->view->draw(target);
    // The ring is drawn after the child, so it stays on top of the child's pixels.
    drawFocusRingOf(node->view, target);
  }

  target->setClipRect(savedClip);
  // Buffer pixel (0,0) lands on the container's top-left in the caller's context.
  if (offscreen) offscreenContext->copyFrom(context, size, CPoint(0, 0));
  setDirty(false);
}

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
  if (!context) return;
  CDrawContext* target = drawingTarget(context);
  const bool offscreen = target != context;
  // Drawn directly, the children draw in this container's coordinates.
  ShiftedContext shifted(offscreen ? nullptr : context, size.topLeft());

  CRect update = updateRect;
  // updateRect is in parent coordinates. Example: with size (100,100,300,200), the update
  // (50,150,150,250) becomes (100,150,150,200) here and (0,50,50,100) in local.
  update.bound(size);
  CRect local = update;
  local.offset(-size.left, -size.top);

  CRect savedClip;
  target->getClipRect(savedClip);
  const CRect working = workingClip(savedClip);
  CRect visible = local;
  visible.bound(working);
  target->setClipRect(visible);

  drawBackgroundRect(target, local);

  const bool scrolls = isTypeOf("CScrollContainer");
  for (CCView* node = firstView; node; node = node->next) {
    CView* child = node->view;
    // Children's rectangles are in container coordinates, so they are tested against local.
    if (!child->checkUpdate(local)) continue;
    CRect childSize;
    child->getViewSize(childSize);
    CRect childClip = childSize;
    childClip.bound(visible);
    // A child left with nothing visible after clipping is skipped entirely.
    if (childClip.width() <= 0 || childClip.height() <= 0) continue;
    target->setClipRect(childClip);
    const bool wasDirty = child->isDirty();
    child->drawRect(target, local);
    drawFocusRingOf(child, target);
    // Only part of a dirty child was drawn: keep it dirty so that a later
    // update draws it whole.
    if (wasDirty && !(childClip == childSize) && !scrolls) child->setDirty(true);
  }

  target->setClipRect(savedClip);
  // With the example above, buffer pixel (0,50) lands on (100,150), so only the updated part is
  // copied back.
  if (offscreen) offscreenContext->copyFrom(context, update, CPoint(local.left, local.top));
  setDirty(false);
}

void CViewContainer::drawFocusRingOf(CView* child, CDrawContext* context) const {
  // Only the frame's focus view gets a ring, and only if it wants focus.
  if (!parentFrame || parentFrame->getFocusView() != child || !child->wantsFocus()) return;
  CRect area;
  drawFocusRing(context, child->getViewSize(area));
}

void CViewContainer::drawBackgroundRect(CDrawContext* context, CRect& rect) {
  if (background) {
    CRect savedClip;
    context->getClipRect(savedClip);
    CRect clip = rect;
    context->setClipRect(clip.bound(savedClip));
    // The whole bitmap is drawn, but the clip of rect within the current clip limits what changes.
    // Without a bitmap, a transparent container paints nothing.
    CRect whole(0, 0, background->getWidth(), background->getHeight());
    if (transparencyEnabled)
      background->drawTransparent(context, whole, backgroundOffset);
    else
      background->draw(context, whole, backgroundOffset);
    context->setClipRect(savedClip);
  } else if (!transparencyEnabled) {
    context->setFillColor(backgroundColor);
    context->fillRect(rect);
  }
}

void CViewContainer::redrawRect(CDrawContext* context, const CRect& rect) {
  if (!context) return;
  CRect inParent = rect;
  // rect is in this container's coordinates. With size.left = 100, the rect (0,0,10,10) becomes
  // (100,0,110,10) in the parent.
  inParent.offset(size.left, size.top);
  if (transparencyEnabled) {
    // What lies behind shows through: the parent has to draw the area.
    if (parentView)
      parentView->redrawRect(context, inParent);
    else if (parentFrame)
      parentFrame->drawRect(context, inParent);
    return;
  }
  // drawRect takes parent coordinates: the context moves to the parent's origin.
  CPoint parentOrigin(0, 0);
  // The parent's origin in frame coordinates. Without a parent view it stays (0,0).
  if (parentView) parentView->localToFrame(parentOrigin);
  ShiftedContext shifted(context, parentOrigin);
  drawRect(context, inParent);
}

void CViewContainer::update(CDrawContext* context) {
  const CRect local(0, 0, size.width(), size.height());
  // Full mode redraws the whole container when it or any visible child is dirty. Dirty-children
  // mode does the same only when the container itself is dirty.
  if (mode == kFullRedrawMode || (mode == kDirtyChildrenMode && dirty)) {
    if (isDirty()) {
      redrawRect(context, local);
      setDirty(false);
    }
    return;
  }
  // In any other mode nothing is drawn and the dirty flag stays set.
  if (mode != kDirtyChildrenMode) return;
  for (CCView* node = firstView; node; node = node->next) {
    CView* child = node->view;
    // A copy, because checkUpdate takes a non-const reference.
    CRect bounds = local;
    if (!child->isDirty() || !child->checkUpdate(bounds)) continue;
    if (child->notify(this, kMsgCheckIfViewContainer) == 1) {
      // A child container walks its own dirty children instead of being redrawn whole.
      child->update(context);
    } else {
      CRect area;
      child->getViewSize(area);
      // The child's own redrawRect passes the area back through this container, which converts it
      // to parent coordinates.
      child->redrawRect(context, area.bound(local));
    }
  }
  setDirty(false);
}

bool CViewContainer::isDirty() const {
  if (dirty) return true;
  const CRect local(0, 0, size.width(), size.height());
  for (CCView* node = firstView; node; node = node->next) {
    // A dirty child counts only if part of it lies inside the container. A child at (-50,0,-10,20)
    // is ignored.
    if (!node->view->isDirty()) continue;
    CRect area;
    node->view->getViewSize(area);
    area.bound(local);
    if (area.width() > 0 && area.height() > 0) return true;
  }
  return false;
}

// --- Events ------------------------------------------------------------------------

bool CViewContainer::hitTest(const CPoint& where, const long buttons) {
  return CView::hitTest(where, buttons);
}

bool CViewContainer::hitTestSubViews(const CPoint& where, const long buttons) {
  const CPoint local(where.h - size.left, where.v - size.top);
  // Asks children from the topmost down, in container coordinates.
  for (CCView* node = lastView; node; node = node->previous)
    if (node->view->getMouseEnabled() && node->view->hitTest(local, buttons)) return true;
  return false;
}

void CViewContainer::mouse(CDrawContext* context, CPoint& where, long buttons) {
  CPoint local(where.h - size.left, where.v - size.top);
  // -1 means "not given", so the context is asked for the current buttons.
  if (context && buttons == -1) buttons = context->getMouseButtons();
  for (CCView* node = lastView; node; node = node->previous) {
    CView* child = node->view;
    // Only the first enabled child hit from the top gets the event, with the point in container
    // coordinates. If none is hit, the click goes nowhere.
    if (child->getMouseEnabled() && child->hitTest(local, buttons)) {
      child->mouse(context, local, buttons);
      return;
    }
  }
}

long CViewContainer::onKeyDown(VstKeyCode& keyCode) {
  // Keys are not tied to a position: children are asked from the topmost down until one returns
  // something other than -1.
  for (CCView* node = lastView; node; node = node->previous) {
    const long result = node->view->onKeyDown(keyCode);
    if (result != -1) return result;
  }
  return -1;
}

long CViewContainer::onKeyUp(VstKeyCode& keyCode) {
  for (CCView* node = lastView; node; node = node->previous) {
    const long result = node->view->onKeyUp(keyCode);
    if (result != -1) return result;
  }
  return -1;
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, float distance) {
  return onWheel(context, where, kMouseWheelVertical, distance);
}

bool CViewContainer::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
                             float distance) {
  // Not deep and not filtered by mouse enabling: the topmost child whose mouseable area holds the
  // point gets the wheel, and a container child picks its own target.
  CView* target = getViewAt(where, false);
  if (!target) return false;
  const CPoint local(where.h - size.left, where.v - size.top);
  ShiftedContext shifted(context, size.topLeft());
  return target->onWheel(context, local, axis, distance);
}

void CViewContainer::looseFocus(CDrawContext* context) {
  for (CCView* node = firstView; node; node = node->next) node->view->looseFocus(context);
}

void CViewContainer::takeFocus(CDrawContext* context) {
  for (CCView* node = firstView; node; node = node->next) node->view->takeFocus(context);
}

bool CViewContainer::advanceNextFocusView(CView* oldFocus, bool reverse) {
  // With no old focus the search starts at the first child in walking order. Otherwise children up
  // to and including oldFocus are skipped, and an oldFocus that is not a child gives false.
  bool passedOld = oldFocus == nullptr;
  for (CCView* node = reverse ? lastView : firstView; node;
       node = reverse ? node->previous : node->next) {
    CView* child = node->view;
    if (!passedOld) {
      passedOld = child == oldFocus;
      continue;
    }
    if (child->wantsFocus()) {
      if (parentFrame) parentFrame->setFocusView(child);
      return true;
    }
    // Descends into a child container from its start. A false result means nothing after oldFocus
    // at this level wants focus.
    if (child->isTypeOf("CViewContainer") &&
        static_cast<CViewContainer*>(child)->advanceNextFocusView(nullptr, reverse))
      return true;
  }
  return false;
}

CView* CViewContainer::getViewAt(const CPoint& where, bool deep) const {
  // Without a frame, no child is reported.
  if (!parentFrame) return nullptr;
  const CPoint local(where.h - size.left, where.v - size.top);
  for (CCView* node = lastView; node; node = node->previous) {
    CView* child = node->view;
    CRect area;
    child->getMouseableArea(area);
    if (!insideWithEdges(area, local)) continue;
    // When deep, the result is the innermost view. When not deep, it may be a child container.
    if (deep && child->isTypeOf("CViewContainer"))
      return static_cast<CViewContainer*>(child)->getViewAt(local, deep);
    return child;
  }
  return nullptr;
}

CView* CViewContainer::getCurrentView() const {
  if (!parentFrame) return nullptr;
  CPoint where;
  parentFrame->getCurrentLocation(where);
  // The frame position is brought into this container's coordinates, the space its children's
  // areas use.
  frameToLocal(where);
  for (CCView* node = lastView; node; node = node->previous) {
    CRect area;
    node->view->getMouseableArea(area);
    if (insideWithEdges(area, where)) return node->view;
  }
  return nullptr;
}

// --- Drag and drop -------------------------------------------------------------------

void CViewContainer::onDragEnter(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
  if (!parentFrame) return;
  CView* target = getViewAt(where, false);
  const CPoint local(where.h - size.left, where.v - size.top);
  ShiftedContext shifted(context, size.topLeft());
  // The previous target is told to leave before the new one is entered.
  if (currentDragView) currentDragView->onDragLeave(context, drag, local);
  currentDragView = target;
  if (target) target->onDragEnter(context, drag, local);
}

void CViewContainer::onDragMove(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
  if (!parentFrame) return;
  CView* target = getViewAt(where, false);
  const CPoint local(where.h - size.left, where.v - size.top);
  ShiftedContext shifted(context, size.topLeft());
  // Crossing from one child to another sends leave and enter; staying over the same child sends
  // move.
  if (target != currentDragView) {
    if (currentDragView) currentDragView->onDragLeave(context, drag, local);
    if (target) target->onDragEnter(context, drag, local);
    currentDragView = target;
  } else if (target) {
    target->onDragMove(context, drag, local);
  }
}

void CViewContainer::onDragLeave(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
  if (!parentFrame) return;
  const CPoint local(where.h - size.left, where.v - size.top);
  ShiftedContext shifted(context, size.topLeft());
  if (currentDragView) currentDragView->onDragLeave(context, drag, local);
  currentDragView = nullptr;
}

bool CViewContainer::onDrop(CDrawContext* context, CDragContainer* drag, const CPoint& where) {
  if (!parentFrame) return false;
  CView* target = getViewAt(where, false);
  const CPoint local(where.h - size.left, where.v - size.top);
  ShiftedContext shifted(context, size.topLeft());
  // The drop target may change without a move event, so the old target is left first.
  if (target != currentDragView) {
    if (currentDragView) currentDragView->onDragLeave(context, drag, local);
    currentDragView = target;
  }
  bool accepted = false;
  if (currentDragView) {
    accepted = currentDragView->onDrop(context, drag, local);
    // The target always gets a final leave after the drop, whatever it answered.
    currentDragView->onDragLeave(context, drag, local);
  }
  currentDragView = nullptr;
  // False when no child was under the pointer.
  return accepted;
}

// --- Coordinates and type ---------------------------------------------------------------

CPoint& CViewContainer::frameToLocal(CPoint& point) const {
  // Example: a container at (100,50) inside a container at (10,10) in the frame turns the frame
  // point (150,80) into (50,30), then (40,20).
  point.offset(-size.left, -size.top);
  if (parentView && parentView->isTypeOf("CViewContainer")) return parentView->frameToLocal(point);
  return point;
}

CPoint& CViewContainer::localToFrame(CPoint& point) const {
  point.offset(size.left, size.top);
  if (parentView && parentView->isTypeOf("CViewContainer")) return parentView->localToFrame(point);
  return point;
}

long CViewContainer::notify(CView*, const char* message) {
  return message == kMsgCheckIfViewContainer ? 1 : 0;
}

bool CViewContainer::isTypeOf(const char* name) const {
  // Chains to the base class, so a container also answers true for "CView".
  return (name && std::strcmp(name, "CViewContainer") == 0) || CView::isTypeOf(name);
}
