/*
 * Implements the base view. Its drawing rectangle and its mouseable area are two separate
 * rectangles, its background bitmap is reference-counted, and its event handlers do nothing until
 * a subclass overrides them. Tagged attributes live in a singly linked list that the view owns.
 * Redrawing goes upward: redrawRect and update pass through the parent view or the frame, and draw
 * clears the dirty flag that setDirty raised. A plain view's rectangle is already in its parent's
 * coordinates, so coordinate conversions are handed to a container parent.
 */
#include "gui/core/cview.h"

#include <cstdlib>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

const char* kMsgCheckIfViewContainer = "kMsgCheckIfViewContainer";

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
  // Releases the reference that setBackground took, then frees each attribute's block before its
  // entry node.
  if (background) background->forget();
  while (attributes) {
    CViewAttributeEntry* next = attributes->next;
    std::free(attributes->data);
    delete attributes;
    attributes = next;
  }
}

void CView::draw(CDrawContext* context) {
  if (background) {
    if (transparencyEnabled)
      background->drawTransparent(context, size, CPoint(0, 0));
    else
      background->draw(context, size, CPoint(0, 0));
  }
  // Cleared after drawing, so the frame's idle pass skips this view until something marks it dirty
  // again.
  setDirty(false);
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

bool CView::checkUpdate(CRect& updateRect) const {
  // Edges count: a view at (10,10,20,20) and an update rectangle (20,0,30,10) touch only at a
  // corner, and the result is still true.
  return updateRect.right >= size.left && updateRect.left <= size.right &&
         updateRect.bottom >= size.top && updateRect.top <= size.bottom;
}

void CView::mouse(CDrawContext*, CPoint&, long) {}

void CView::setBackground(CBitmap* newBackground) {
  // Takes its own reference on the new bitmap. That reference is released here on the next
  // replacement or in the destructor, and null simply removes the background.
  if (background) background->forget();
  background = newBackground;
  if (background) background->remember();
  setDirty(true);
}

long CView::onKeyDown(VstKeyCode&) { return -1; }
long CView::onKeyUp(VstKeyCode&) { return -1; }

bool CView::onWheel(CDrawContext*, const CPoint&, float) { return false; }

bool CView::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis, float distance) {
  return onWheel(context, where, distance);
}

bool CView::onDrop(CDrawContext*, CDragContainer*, const CPoint&) { return false; }
void CView::onDragEnter(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragLeave(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::onDragMove(CDrawContext*, CDragContainer*, const CPoint&) {}
void CView::looseFocus(CDrawContext*) {}
void CView::takeFocus(CDrawContext*) {}

CRect& CView::getMouseableArea(CRect& rect) const {
  rect = mouseableArea;
  return rect;
}

bool CView::hitTest(const CPoint& where, const long) {
  // Unlike CRect::pointInside, the right and bottom edges are inside: for an area (0,0,10,10) the
  // point (10,10) hits.
  return where.h >= mouseableArea.left && where.h <= mouseableArea.right &&
         where.v >= mouseableArea.top && where.v <= mouseableArea.bottom;
}

void CView::setViewSize(CRect& rect) {
  size = rect;
  setDirty(true);
}

CRect& CView::getViewSize(CRect& rect) const {
  rect = size;
  return rect;
}

bool CView::removed(CView*) { return true; }
bool CView::attached(CView*) { return true; }

void CView::getMouseLocation(CDrawContext* context, CPoint& point) {
  if (!context) return;
  // Each container ancestor is asked in turn, with the context shifted to that ancestor's
  // top-left, until a view without a container parent asks the context.
  if (parentView && parentView->notify(this, kMsgCheckIfViewContainer) == 1) {
    CRect parentSize;
    parentView->getViewSize(parentSize);
    ShiftedContext shifted(context, parentSize.topLeft());
    parentView->getMouseLocation(context, point);
    return;
  }
  // With no container parent, the context reports the pointer position unchanged.
  context->getMouseLocation(point);
}

CPoint& CView::frameToLocal(CPoint& point) const {
  // A plain view has no origin of its own, so only a container parent converts the point.
  if (parentView && parentView->isTypeOf("CViewContainer")) return parentView->frameToLocal(point);
  return point;
}

CPoint& CView::localToFrame(CPoint& point) const {
  if (parentView && parentView->isTypeOf("CViewContainer")) return parentView->localToFrame(point);
  return point;
}

CFrameEditor* CView::getEditor() const { return parentFrame ? parentFrame->getEditor() : nullptr; }

long CView::notify(CView*, const char*) { return 0; }

void CView::redrawRect(CDrawContext* context, const CRect& rect) {
  if (parentView)
    parentView->redrawRect(context, rect);
  else if (parentFrame)
    parentFrame->drawRect(context, rect);
}

bool CView::isTypeOf(const char* name) const { return name && std::strcmp(name, "CView") == 0; }

void CView::update(CDrawContext* context) {
  if (!isDirty()) return;
  // With a context, the view is drawn now through its parent; without one, the frame is asked to
  // draw it.
  if (context)
    redrawRect(context, size);
  else if (parentFrame)
    parentFrame->draw(this);
  // Cleared on every path, even when there is neither a context nor a frame.
  setDirty(false);
}

void CView::redraw() {
  if (parentFrame) parentFrame->draw(this);
}

CViewAttributeEntry* CView::findAttribute(std::uint32_t id) const {
  // New entries are appended and an existing id is overwritten in place, so each id appears at
  // most once and the first match is the only one.
  for (CViewAttributeEntry* entry = attributes; entry; entry = entry->next)
    if (entry->id == id) return entry;
  return nullptr;
}

bool CView::setAttribute(const std::uint32_t id, const std::int32_t inSize, const void* data) {
  // A negative size or missing data for a non-empty block is a caller error.
  if (inSize < 0 || (inSize > 0 && !data)) return false;
  if (CViewAttributeEntry* entry = findAttribute(id)) {
    // Example: an attribute stored with 8 bytes and later set with 4 has its first 4 bytes
    // overwritten and keeps size 8. A later set with 12 fails and leaves the old bytes.
    if (inSize > entry->size) return false;  // attributes never grow
    if (inSize > 0) std::memcpy(entry->data, data, static_cast<std::size_t>(inSize));
    return true;
  }
  // At least one byte, so that an empty attribute still has a block to own.
  void* block = std::malloc(inSize > 0 ? static_cast<std::size_t>(inSize) : 1);
  if (!block) return false;
  if (inSize > 0) std::memcpy(block, data, static_cast<std::size_t>(inSize));
  auto* entry = new CViewAttributeEntry{nullptr, block, inSize, id};
  CViewAttributeEntry** tail = &attributes;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return true;
}

bool CView::getAttributeSize(const std::uint32_t id, std::int32_t& outSize) const {
  const CViewAttributeEntry* entry = findAttribute(id);
  if (!entry) return false;
  outSize = entry->size;
  return true;
}

bool CView::getAttribute(const std::uint32_t id, const std::int32_t inSize, void* outData,
                         std::int32_t& outSize) const {
  const CViewAttributeEntry* entry = findAttribute(id);
  // The caller's buffer must hold the whole stored block. outSize is written only on success.
  if (!entry || inSize < 0 || inSize < entry->size) return false;
  if (entry->size > 0 && !outData) return false;
  if (entry->size > 0) std::memcpy(outData, entry->data, static_cast<std::size_t>(entry->size));
  outSize = entry->size;
  return true;
}
