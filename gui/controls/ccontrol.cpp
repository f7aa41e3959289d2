/*
 * Implements what every control shares: the value and its clamping, dirty tracking against the
 * last drawn value, edit gestures passed to the frame with the control's tag, and drags. A drag
 * starts in trackDrag with beginEdit and a beginGesture on the frame. The frame then routes motion
 * to pointerMoved and the release to pointerReleased, and endDrag gives the gesture back and calls
 * endEdit, so each beginEdit here pairs with one endEdit. Wheel and key steps go through stepValue
 * and jumpValue, and each wraps one listener notification in its own edit.
 */
#include "gui/controls/ccontrol.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {

// X11 has no system double-click setting; this is the usual desktop default.
constexpr long kPlatformDoubleClickMs = 400;
// A floor for the double-click time: the constructor takes the larger of this and the platform
// value, so the time stays 400 ms here.
constexpr long kShortestDoubleClickMs = 250;
constexpr float kFineStepFactor = 0.1f;
constexpr float kPageFraction = 0.1f;

}  // namespace

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size),
      listener(listener),
      tag(tag),
      doubleClickTime(std::max(kShortestDoubleClickMs, kPlatformDoubleClickMs)) {
  mouseEnabled = true;
  transparencyEnabled = false;
  setBackground(background);
}

CControl::~CControl() = default;

bool CControl::isDirty() const { return !(oldValue == value) || dirty; }

void CControl::setDirty(const bool val) {
  dirty = val;
  // Forcing dirty also moves oldValue off the current value (a value of -1 gives 0, anything else
  // -1), so isDirty is true through the comparison as well; clearing records the value as drawn.
  if (val)
    oldValue = value == -1.f ? 0.f : -1.f;
  else
    oldValue = value;
}

bool CControl::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CControl") == 0) || CView::isTypeOf(name);
}

void CControl::doIdleStuff() {
  if (parentFrame) parentFrame->doIdleStuff();
}

void CControl::beginEdit() {
  if (!parentFrame) return;
  if (focusesOnClick()) parentFrame->setFocusView(this);
  parentFrame->beginEdit(tag);
}

void CControl::endEdit() {
  if (parentFrame) parentFrame->endEdit(tag);
}

void CControl::copyBackOffset() { backOffset = size.topLeft(); }

void CControl::bounceValue() {
  // NaN fails both comparisons, hence the separate isnan test.
  if (value > vmax)
    value = vmax;
  else if (value < vmin || std::isnan(value))
    value = vmin;
}

bool CControl::checkDefaultValue(CDrawContext* context, long button) {
  // Only this exact word counts: the same click with Shift or Alt added is not a reset.
  if (button != kResetClickButtons) return false;
  beginEdit();
  value = getDefaultValue();
  // notifyIfDirty compares with the last drawn value, so resetting to the value already shown
  // tells the listener nothing.
  notifyIfDirty(context);
  endEdit();
  return true;
}

bool CControl::isDoubleClick() {
  const long now = parentFrame ? static_cast<long>(parentFrame->getTicks()) : 0;
  // With lastClickTicks at -1 (never clicked) or 0 (just paired), this click only records its
  // time. Example: clicks at 1000 and 1300 ms within 400 ms make the second one true.
  if (lastClickTicks > 0 && now < lastClickTicks + doubleClickTime) {
    lastClickTicks = 0;  // a third click starts a new pair
    return true;
  }
  lastClickTicks = now;
  return false;
}

float CControl::drawableValue() const {
  // Orders the bounds first because std::clamp needs low <= high, so a control whose min is above
  // its max still gets a value between them.
  const float low = std::min(vmin, vmax), high = std::max(vmin, vmax);
  if (std::isnan(value)) return low;
  return std::clamp(value, low, high);
}

void CControl::notifyIfDirty(CDrawContext* context) {
  if (isDirty() && listener) listener->valueChanged(context, this);
}

bool CControl::listenerTookModifierClick(CDrawContext* context, long button) {
  return listener && (button & kModifierMask) &&
         listener->controlModifierClicked(context, this, button) != 0;
}

void CControl::stepValue(CDrawContext* context, float steps) {
  const float before = value;
  // Example: with wheelInc 0.1, a wheel distance of 1 moves the value by 0.1, and by 0.01 with
  // Shift through wheelStep.
  value += steps * wheelInc;
  bounceValue();
  // Compared by value, as jumpValue does: every step the value takes
  // reaches the host, also one too small to change the picture.
  if (value == before || !listener) return;
  // The edit begins only once the value has changed, so a step at an end of the range sends the
  // host no empty gesture.
  beginEdit();
  listener->valueChanged(context, this);
  endEdit();
}

bool CControl::wheelStep(CDrawContext* context, float distance) {
  if (!mouseEnabled) return false;
  const bool fine = context && (context->getMouseButtons() & kModShift);
  stepValue(context, fine ? distance * kFineStepFactor : distance);
  return true;
}

void CControl::jumpValue(float target) {
  const float before = value;
  value = target;
  bounceValue();
  // Compared by value, not by what is drawn: a step too small to change the
  // picture still reaches the host.
  if (value == before) return;
  // Marks the view for redrawing, since the listener is told without a draw context.
  setDirty(true);
  beginEdit();
  if (listener) listener->valueChanged(nullptr, this);
  endEdit();
}

void CControl::trackDrag(CDrawContext* context, const CPoint& where, long buttons,
                         DragPasses passes, FollowPointer follow) {
  // A second press while a drag is routed here is ignored, which keeps one beginEdit for each
  // endEdit.
  if (drag) return;  // one drag at a time
  beginEdit();
  const bool routed = parentFrame && parentFrame->beginGesture(this);
  // Without routing, no release will come back here, so the press is followed once and the edit
  // ends at once.
  if (!routed) {
    follow(where, buttons);
    notifyIfDirty(context);
    endEdit();
    return;
  }
  // lastFollowed starts at the press point, so with onlyWhenMoved a motion reported at that same
  // point is skipped.
  drag = DragState{passes, std::move(follow), where};
  drag->follow(where, buttons);
  notifyIfDirty(context);
}

void CControl::followDrag(CDrawContext* context, const CPoint& where, long buttons) {
  if (!drag || (drag->passes.onlyWhenMoved && where == drag->lastFollowed)) return;
  drag->lastFollowed = where;
  drag->follow(where, buttons);
  notifyIfDirty(context);
}

void CControl::pointerMoved(CDrawContext* context, const CPoint& where, long buttons) {
  followDrag(context, where, buttons);
}

void CControl::pointerReleased(CDrawContext* context, const CPoint& where, long buttons,
                               long released) {
  // Only the primary button's release ends the drag; other buttons released during it leave it
  // running.
  if (!drag || !(released & kMouseLeft)) return;
  if (drag->passes.followRelease) followDrag(context, where, buttons);
  // The listener may have ended the drag meanwhile (the editor closed).
  if (drag) endDrag();
}

void CControl::cancelGesture() {
  if (drag) endDrag();
}

void CControl::endDrag() {
  // The state is cleared first, so a second release or cancelGesture arriving from the frame's
  // endGesture or the host's endEdit finds no drag and does nothing.
  drag.reset();
  if (parentFrame) parentFrame->endGesture(this);
  endEdit();
}

void CControl::drawImage(CDrawContext* context, CBitmap* image, const CPoint& source) {
  if (!image) return;
  if (transparencyEnabled)
    image->drawTransparent(context, size, source);
  else
    image->draw(context, size, source);
}

long CControl::valueKeyDown(const VstKeyCode& keyCode) {
  // Example: a range of 0 to 1 gives a page of 0.1. Page keys and Home or End jump straight there,
  // while the arrows step in wheelInc units.
  const float page = (vmax - vmin) * kPageFraction;
  float step = 0;
  switch (keyCode.virt) {
    case VKEY_PAGEUP:
      jumpValue(value + page);
      return 1;
    case VKEY_PAGEDOWN:
      jumpValue(value - page);
      return 1;
    case VKEY_HOME:
      jumpValue(vmin);
      return 1;
    case VKEY_END:
      jumpValue(vmax);
      return 1;
    case VKEY_LEFT:
    case VKEY_DOWN:
      step = -1;
      break;
    case VKEY_UP:
    case VKEY_RIGHT:
      step = 1;
      break;
    default:
      // -1 tells the caller that the key was not used.
      return -1;
  }
  if (keyCode.modifier & MODIFIER_SHIFT) step *= kFineStepFactor;
  stepValue(nullptr, step);
  return 1;
}
