// Drags from other programs, as the platform layer reports them, turned into
// the view tree's drag calls. One drag can be in progress in the process at a
// time (the pointer is the source's), so its container is process-wide.
#include "gui/core/cdrag_container.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {

CDragContainer* gDragContainer = nullptr;

void releaseDragContainer() {
  if (gDragContainer) gDragContainer->forget();
  gDragContainer = nullptr;
}

}  // namespace

void CFrame::platformDragEnter(void* drag, const CPoint& where) {
  releaseDragContainer();
  gDragContainer = new CDragContainer(drag);
  CDrawContext* context = createDrawContext();
  setCursor(kNoDropCursorType);
  onDragEnter(context, gDragContainer, where);
  context->forget();
}

void CFrame::platformDragMove(const CPoint& where) {
  if (!gDragContainer) return;
  CDrawContext* context = createDrawContext();
  onDragMove(context, gDragContainer, where);
  context->forget();
}

void CFrame::platformDragLeave(const CPoint& where) { endDrag(where, false); }

void CFrame::platformDrop(const CPoint& where) { endDrag(where, true); }

void CFrame::endDrag(const CPoint& where, bool dropped) {
  if (!gDragContainer) return;
  CDrawContext* context = createDrawContext();
  if (dropped)
    onDrop(context, gDragContainer, where);
  else
    onDragLeave(context, gDragContainer, where);
  setCursor(kArrowCursorType);
  context->forget();
  releaseDragContainer();
}
