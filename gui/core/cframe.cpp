/*
 * The frame is the root view container that binds the view tree to a window-system platform. It
 * builds the platform through the factory given to setFramePlatformFactory, hands out draw
 * contexts (reusing its current one with an extra reference), and routes drawing, idle redraws,
 * pointer, wheel and key input to its children, a modal view, the focus view or a gesture in
 * progress. At most one gesture holds the pointer at a time, and presses, keys and wheel events
 * during one are refused or end it. Focus changes only record an area in focusRedraw, which the
 * next idle pass redraws. Destruction ends the gesture and tells the current context before
 * children and platform go.
 */
#include "gui/core/cframe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gui/core/cdraw_context.h"
#include "gui/core/focus_order.h"
#include "gui/core/focus_ring.h"
#include "gui/core/knob_mode.h"

namespace {

// Set by setFramePlatformFactory; while null, initFrame reports kNoWindowSystem and builds no
// platform.
CFramePlatformFactory gPlatformFactory = nullptr;

// True only for a strict ancestor: the walk starts at the parent, so callers test `view ==
// ancestor` themselves.
bool isInside(const CView* view, const CView* ancestor) {
  for (const CView* parent = view->getParentView(); parent; parent = parent->getParentView())
    if (parent == ancestor) return true;
  return false;
}

}  // namespace

void setFramePlatformFactory(CFramePlatformFactory factory) { gPlatformFactory = factory; }

// A scale outside [1, 4] falls back to 1.0, e.g. 0.5 or 8 both give 1.0.
CFrame::CFrame(const CRect& size, void* window, CFrameEditor* editor, double scale)
    : CViewContainer(size, nullptr, nullptr), editor(editor), window(window), openFlag(true) {
  parentFrame = this;
  this->scale = scale >= 1.0 && scale <= 4.0 ? scale : 1.0;
  initFrame(window);
}

// Takes the platform as given: no factory, no editor notification, and platformStatus is left as
// it was.
CFrame::CFrame(const CRect& size, std::unique_ptr<CFramePlatform> ownPlatform, CFrameEditor* editor)
    : CViewContainer(size, nullptr, nullptr), editor(editor), openFlag(true) {
  parentFrame = this;
  platform = std::move(ownPlatform);
  this->size.moveTo(CPoint(0, 0));
  if (platform) setDropActive(true);
}

// Builds no platform; open() does that later through initFrame, and open works only for frames
// built here, since only this constructor sets deferredOpen.
CFrame::CFrame(const CRect& size, const char*, CFrameEditor* editor, const long)
    : CViewContainer(size, nullptr, nullptr), editor(editor), deferredOpen(true) {
  parentFrame = this;
}

// The status is decided in order: no host window, then no factory, then whatever the factory
// reports. The editor hears the outcome in every case, and the result says whether a platform
// exists.
bool CFrame::initFrame(void* hostWindow) {
  platformStatus = PlatformStatus::kOk;
  if (!hostWindow)
    platformStatus = PlatformStatus::kNoParentWindow;
  else if (!gPlatformFactory)
    platformStatus = PlatformStatus::kNoWindowSystem;
  else
    platform = gPlatformFactory(*this, hostWindow, platformStatus);
  if (platform) {
    // The frame owns its window, so its rectangle starts at the window's origin.
    size.moveTo(CPoint(0, 0));
    setDropActive(true);
  } else if (platformStatus == PlatformStatus::kOk) {
    // Without this, a factory that returned null but left kOk would have the editor told of
    // success.
    platformStatus = PlatformStatus::kNoWindowSystem;  // a factory that gave no reason
  }
  if (editor) editor->windowOpened(platformStatus);
  return platform != nullptr;
}

CFrame::~CFrame() {
  // A gesture in progress ends first, its edit closed, while everything it
  // may reach still exists.
  cancelGesture();
  // Clearing the modal view takes it out of the children before removeAll runs.
  if (modalView) setModalView(nullptr);
  setCursor(kArrowCursorType);
  setDropActive(false);
  // The frame holds no reference on its current context; it only tells it
  // that the frame is going.
  if (currentContext) currentContext->frameDestroyed();
  currentContext = nullptr;
  if (deferredOpen && openFlag) window = nullptr;
  // Children go while the frame and its platform still exist, since their
  // removal may reach back into the frame.
  removeAll(true);
  platform.reset();
}

bool CFrame::open(CPoint*) {
  // Only a deferred frame opens, and only while not yet open.
  if (!deferredOpen || openFlag) return false;
  if (window && initFrame(window)) setOpenFlag(true);
  return getOpenFlag();
}

bool CFrame::close() {
  // Only forgets the window; openFlag and the platform stay, so a later open() returns false.
  if (!deferredOpen || !openFlag || !window) return false;
  window = nullptr;
  return true;
}

// --- Drawing -------------------------------------------------------------------------

CDrawContext* CFrame::createDrawContext() {
  // Either way the caller owns one reference and must forget it; remember balances the shared one.
  // A new context makes itself the frame's current context when it gets a working surface.
  if (currentContext) {
    currentContext->remember();
    return currentContext;
  }
  return new CDrawContext(this, platform ? platform->drawingSurface() : nullptr, window);
}

void CFrame::draw(CDrawContext* context) {
  firstDrawPending = false;
  focusRedraw = CRect();
  // Prefers the given context, then the current one, and only then builds a temporary one.
  if (!context) context = currentContext;
  if (context) {
    CViewContainer::draw(context);
    return;
  }
  CDrawContext* own = createDrawContext();
  CViewContainer::draw(own);
  own->forget();
}

void CFrame::drawRect(CDrawContext* context, const CRect& updateRect) {
  firstDrawPending = false;
  CDrawContext* own = nullptr;
  if (!context) context = own = createDrawContext();
  CRect savedClip;
  context->getClipRect(savedClip);
  CRect clip = updateRect;
  // Drawing is limited to the update area within the existing clip; the old clip comes back
  // afterwards.
  context->setClipRect(clip.bound(savedClip));
  if (updateRect.width() > 0 && updateRect.height() > 0)
    CViewContainer::drawRect(context, updateRect);
  context->setClipRect(savedClip);
  if (own) own->forget();
}

void CFrame::draw(CView* view) {
  CDrawContext* context = createDrawContext();
  // A child draws alone with its focus ring; any other view, or null, redraws the whole frame.
  if (view && isChild(view)) {
    view->draw(context);
    drawFocusRingOf(view, context);
  } else
    draw(context);
  context->forget();
}

void CFrame::update(CDrawContext* context) {
  if (!openFlag || updatesDisabledFlag || !context) return;
  // A dirty frame is redrawn whole; otherwise the modal view and then each child update, each
  // clipped to its own rectangle within the saved clip.
  if (dirty) {
    draw(context);
    setDirty(false);
    return;
  }
  if (modalView && modalView->isDirty()) modalView->update(context);
  CRect savedClip;
  context->getClipRect(savedClip);
  for (CCView* node = firstView; node; node = node->next) {
    CRect clip;
    node->view->getViewSize(clip);
    context->setClipRect(clip.bound(savedClip));
    node->view->update(context);
  }
  context->setClipRect(savedClip);
}

void CFrame::idle() {
  // Nothing happens while closed, hidden, or before the first full draw.
  if (!openFlag || (platform && !platform->isVisible()) || firstDrawPending) return;
  const bool focusMoved = !focusRedraw.isEmpty() && !updatesDisabledFlag;
  if (!focusMoved && !isDirty()) return;
  CDrawContext* context = createDrawContext();
  update(context);
  // update() may have drawn the whole frame, and draw() empties focusRedraw, so the area is drawn
  // again only if it is still pending.
  if (focusMoved && !focusRedraw.isEmpty()) {
    const CRect area = focusRedraw;
    focusRedraw = CRect();
    drawRect(context, area);
  }
  context->forget();
}

void CFrame::doIdleStuff() {
  if (editor) editor->doIdleStuff();
  // Presents whatever the current context drew but has not yet shown.
  if (currentContext) currentContext->synchronizeCGContext();
}

// --- Gestures and event handling ----------------------------------------------------

void CFrame::handleEvents() {
  if (handlingEvents) return;
  // What is handled may let go of the frame; it goes after this pass.
  remember();
  handlingEvents = true;
  if (platform) platform->dispatchEvents();
  if (gesture) gesture->poll();
  handlingEvents = false;
  forget();
}

bool CFrame::beginGesture(CFrameGesture* next) {
  // Beginning the same gesture again succeeds; a different one is refused while another holds.
  if (gesture && gesture != next) return false;
  gesture = next;
  return true;
}

void CFrame::endGesture(CFrameGesture* ended) {
  if (gesture == ended) gesture = nullptr;
}

void CFrame::cancelGesture() {
  // The gesture is read first because cancelling it may call endGesture or begin another; only the
  // one cancelled is cleared.
  CFrameGesture* held = gesture;
  if (!held) return;
  held->cancelGesture();
  // Whatever the gesture did, it holds nothing any more.
  if (gesture == held) gesture = nullptr;
}

void CFrame::platformMouseMoved(CPoint where, long buttons) {
  // Moves reach only a gesture that captures the pointer; otherwise they are dropped here.
  if (!gesture || !gesture->capturesPointer()) return;
  CDrawContext* context = createDrawContext();
  gesture->pointerMoved(context, where, buttons);
  context->forget();
}

void CFrame::platformMouseReleased(CPoint where, long buttons, long released) {
  if (!gesture || !gesture->capturesPointer()) return;
  CDrawContext* context = createDrawContext();
  gesture->pointerReleased(context, where, buttons, released);
  context->forget();
}

void CFrame::platformPointerLost() {
  if (gesture && gesture->capturesPointer()) cancelGesture();
}

void CFrame::invalidate(const CRect& rect) {
  // checkUpdate may change the area, so each child gets a fresh copy of `rect`.
  for (CCView* node = firstView; node; node = node->next) {
    CRect area = rect;
    if (node->view->checkUpdate(area)) node->view->setDirty(true);
  }
}

// Returns the previous state so callers can put it back.
bool CFrame::updatesDisabled(bool disabled) {
  const bool previous = updatesDisabledFlag;
  updatesDisabledFlag = disabled;
  return previous;
}

void CFrame::platformDraw(cairo_surface_t* surface, const CRect* updateArea) {
  CDrawContext* context = nullptr;
  if (currentContext) {
    context = currentContext;
    context->remember();
  } else {
    if (!surface && platform) surface = platform->drawingSurface();
    context = new CDrawContext(this, surface, window);
  }
  if (updateArea) {
    const bool wasDirty = dirty;
    drawRect(context, *updateArea);
    // A partial redraw leaves the rest stale: a frame dirty before stays dirty unless the area was
    // the whole frame.
    if (wasDirty && !(*updateArea == size)) setDirty(true);
  } else {
    draw(context);
  }
  context->forget();
}

void CFrame::platformMouse(CPoint where, long buttons) {
  CDrawContext* context = createDrawContext();
  mouse(context, where, buttons);
  context->forget();
}

void CFrame::platformWheel(const CPoint& where, CMouseWheelAxis axis, float distance) {
  CDrawContext* context = createDrawContext();
  onWheel(context, where, axis, distance);
  context->forget();
}

// --- Editor services ------------------------------------------------------------------

unsigned long CFrame::getTicks() const { return editor ? editor->getTicks() : 0; }

// Read with relaxed ordering from the process-wide knob mode.
long CFrame::getKnobMode() const { return gProcessKnobMode.load(std::memory_order_relaxed); }

void CFrame::beginEdit(long index) {
  if (editor) editor->beginEdit(static_cast<std::int32_t>(index));
}

void CFrame::endEdit(long index) {
  if (editor) editor->endEdit(static_cast<std::int32_t>(index));
}

// --- Geometry --------------------------------------------------------------------------

bool CFrame::setPosition(long x, long y) {
  if (!openFlag || !platform) return false;
  return platform->moveTo(x, y);
}

bool CFrame::getPosition(long& x, long& y) const {
  if (!openFlag || !platform) return false;
  if (!platform->position(x, y)) return false;
  // The window position less the scroll offset; getCurrentLocation adds the offset to the pointer
  // instead.
  x -= scrollOffset.h;
  y -= scrollOffset.v;
  return true;
}

bool CFrame::setSize(long width, long height) {
  if (!openFlag) return false;
  // An unchanged size reports false and changes nothing.
  if (width == size.width() && height == size.height()) return false;
  // When the host resizes, only the frame's rectangle and platform follow; otherwise the
  // container's view size is also set.
  if (editor && editor->sizeWindow(width, height)) {
    // The host resized its window; only our own window follows.
    size.right = size.left + static_cast<std::int32_t>(width);
    size.bottom = size.top + static_cast<std::int32_t>(height);
    if (platform) platform->resize(width, height);
    return true;
  }
  CRect newSize(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
  size = newSize;
  if (platform) platform->resize(width, height);
  CViewContainer::setViewSize(newSize);
  return true;
}

// Only the width and height of `rect` are used.
void CFrame::setViewSize(CRect& rect) { setSize(rect.width(), rect.height()); }

bool CFrame::getSize(CRect* rect) const {
  if (!openFlag || !rect) return false;
  long x = 0, y = 0;
  // With a platform position the rectangle is in window-system coordinates; without one it is the
  // frame's own size.
  if (platform && platform->position(x, y))
    *rect = CRect(x, y, x + size.width(), y + size.height());
  else
    *rect = size;
  return true;
}

bool CFrame::getSize(CRect& rect) const { return getSize(&rect); }

// --- Focus, modal view, pointer ---------------------------------------------------------------

bool CFrame::setModalView(CView* view) {
  // One modal view at a time: a second is refused until null clears the first, which is removed
  // from the children without being deleted.
  if (view && modalView) return false;
  if (!view) {
    if (modalView) removeView(modalView, false);
    modalView = nullptr;
    return true;
  }
  modalView = view;
  addView(view);
  return true;
}

void CFrame::setFocusView(CView* view) {
  CView* old = focusView;
  focusView = view;
  // The focus ring comes and goes with the next idle pass; the views' own
  // dirty state stays, since it also tells whether their value changed.
  if (old != view) {
    // Both the new and the old view's areas are queued, and only for views that want the focus.
    if (view && view->wantsFocus()) redrawFocusArea(view);
    if (old && old->wantsFocus()) redrawFocusArea(old);
  }
  if (old && old != view) old->looseFocus(nullptr);
  // Keys are the host's unless a view that takes them has the focus.
  if (platform) platform->setKeyboardFocus(focusView && focusView->wantsFocus());
}

// Drops every link to a view being removed, or to one inside it: the gesture is cancelled, the
// focus cleared and the modal pointer forgotten.
void CFrame::viewWillBeRemoved(CView* view) {
  if (gesture) {
    const CView* holder = gesture->gestureView();
    if (holder == view || (holder && isInside(holder, view))) cancelGesture();
  }
  if (focusView && (focusView == view || isInside(focusView, view))) setFocusView(nullptr);
  if (modalView && (modalView == view || isInside(modalView, view))) modalView = nullptr;
}

void CFrame::redrawFocusArea(CView* view) {
  const CRect area = frameArea(*view);
  // The pending area grows to enclose both; draw and idle empty it.
  focusRedraw = enclosing(focusRedraw, area);
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse) {
  // No keyboard travel while a modal view is up.
  if (modalView) return false;
  if (!oldFocus) oldFocus = focusView;
  // Reading order over the whole tree; past either end the keyboard goes
  // back to the host.
  const std::vector<FocusStop> stops = focusOrder(*this);
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t at = -1;
  for (std::ptrdiff_t i = 0; i < count; ++i)
    if (stops[static_cast<std::size_t>(i)].view == oldFocus) at = i;
  // With three stops and no focus, forward gives 0 and reverse gives 2; from stop 2 forward gives
  // 3, which is out of range, so the focus is cleared and false returned.
  const std::ptrdiff_t next = at < 0 ? (reverse ? count - 1 : 0) : at + (reverse ? -1 : 1);
  if (next < 0 || next >= count) {
    setFocusView(nullptr);
    return false;
  }
  setFocusView(stops[static_cast<std::size_t>(next)].view);
  return true;
}

bool CFrame::getCurrentLocation(CPoint& where) {
  if (!platform) return false;
  const CPoint pointer = platform->pointerLocation();
  where = CPoint(pointer.h + scrollOffset.h, pointer.v + scrollOffset.v);
  return true;
}

CView* CFrame::getCurrentView() const {
  if (modalView) return modalView;
  return CViewContainer::getCurrentView();
}

void CFrame::setCursor(CCursorType type) {
  if (platform) platform->setCursor(type);
}

bool CFrame::setDropActive(bool active) {
  if (active != dropActive && platform) platform->setDropActive(active);
  dropActive = active;
  return true;
}

// --- Events ------------------------------------------------------------------------------------

void CFrame::mouse(CDrawContext* context, CPoint& where, long buttons) {
  // One gesture at a time: a press while one holds (its release was lost,
  // or a click beside an open menu) ends it and starts nothing.
  if (gesture) {
    // A press while a gesture holds ends that gesture and reaches no view.
    cancelGesture();
    return;
  }
  if (!context) context = currentContext;
  // Every click ends the keyboard focus.
  if (focusView) setFocusView(nullptr);
  // -1 asks the context for the buttons held now.
  if (buttons == -1 && context) buttons = context->getMouseButtons();
  if (!modalView) {
    CViewContainer::mouse(context, where, buttons);
    return;
  }
  // While a modal view is up, only it gets clicks, and only where it is hit.
  if (modalView->hitTest(where, buttons)) modalView->mouse(context, where, buttons);
}

long CFrame::onKeyDown(VstKeyCode& keyCode) {
  // Keys during a gesture are the host's: no second edit starts inside one.
  if (gesture) return -1;
  if (focusView) {
    const long result = focusView->onKeyDown(keyCode);
    if (result != -1) return result;
  }
  if (modalView) {
    const long result = modalView->onKeyDown(keyCode);
    if (result != -1) return result;
  }
  // Tab counts as handled only when the focus moved; past the last stop the focus is cleared and
  // -1 returned.
  if (keyCode.virt == VKEY_TAB &&
      advanceNextFocusView(focusView, (keyCode.modifier & MODIFIER_SHIFT) != 0))
    return 1;
  // Escape lets go of the keyboard.
  if (keyCode.virt == VKEY_ESCAPE && focusView) {
    setFocusView(nullptr);
    return 1;
  }
  return -1;
}

long CFrame::onKeyUp(VstKeyCode& keyCode) {
  if (gesture) return -1;
  if (focusView) {
    const long result = focusView->onKeyUp(keyCode);
    if (result != -1) return result;
  }
  if (modalView) {
    const long result = modalView->onKeyUp(keyCode);
    if (result != -1) return result;
  }
  return -1;
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, float distance) {
  return onWheel(context, where, kMouseWheelVertical, distance);
}

bool CFrame::onWheel(CDrawContext* context, const CPoint& where, CMouseWheelAxis axis,
                     float distance) {
  if (gesture) return false;
  // The modal view takes every wheel event; otherwise the view under the pointer does.
  CView* target = modalView ? modalView : getViewAt(where, false);
  if (!target) return false;
  CDrawContext* own = nullptr;
  if (!context) context = own = createDrawContext();
  const bool handled = target->onWheel(context, where, axis, distance);
  if (own) own->forget();
  return handled;
}

bool CFrame::isTypeOf(const char* name) const {
  // Matches "CFrame" itself, then defers to the container's names.
  return (name && std::strcmp(name, "CFrame") == 0) || CViewContainer::isTypeOf(name);
}
