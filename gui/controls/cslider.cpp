/*
 * Maps a value in 0..1 to a handle position along one axis and back. The constructors derive the
 * travel (handleRange, the pixels the handle's origin may move) and its bounds handleMin and
 * handleMax. handleRect turns the drawn value into the handle's rectangle, which draw paints over
 * the background and mouse uses for hit-testing. A drag turns the pointer position back into value
 * over the same range, and shift scales the movement down by zoomFactor. The handle bitmap is
 * reference-counted: takeHandleSize takes a reference, and setHandle and the destructor release
 * it.
 */
#include "gui/controls/cslider.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                 long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      handleBitmap(handle),
      style(style) {
  // The handle size must be known first, because handleMax adds the handle's extent.
  takeHandleSize();
  // Converts frame positions to control-relative ones. For example, a horizontal slider at left
  // 100 with iMinPos 110, iMaxPos 200 and a 20-wide handle gets minPos 10, handleRange 90,
  // handleMin 10 and handleMax 120.
  minPos = iMinPos - (horizontal() ? size.left : size.top);
  handleRange = iMaxPos - iMinPos;
  handleMin = minPos;
  handleMax = minPos + handleRange + handleExtent();
  setWantsFocus(true);
}

CSlider::CSlider(const CRect& size, CControlListener* listener, long tag,
                 const CPoint& offsetHandle, long rangeHandle, CBitmap* handle, CBitmap* background,
                 const CPoint& offset, long style)
    : CControl(size, listener, tag, background),
      offset(offset),
      offsetHandle(offsetHandle),
      handleBitmap(handle),
      style(style) {
  takeHandleSize();
  minPos = 0;
  // rangeHandle counts the handle too, so the travel is that length less the handle. A rangeHandle
  // of 100 with a 20-wide handle gives handleRange 80, and handleMax lies 100 past the origin.
  handleRange = rangeHandle - handleExtent();
  handleMin = horizontal() ? offsetHandle.h : offsetHandle.v;
  handleMax = handleMin + rangeHandle;
  setWantsFocus(true);
}

CSlider::~CSlider() {
  // Balances the remember in takeHandleSize.
  if (handleBitmap) handleBitmap->forget();
}

void CSlider::takeHandleSize() {
  if (handleBitmap) {
    handleBitmap->remember();
    handleWidth = handleBitmap->getWidth();
    handleHeight = handleBitmap->getHeight();
  } else {
    handleWidth = handleHeight = 1;
  }
}

bool CSlider::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CSlider") == 0) || CControl::isTypeOf(name);
}

// Both accept any parent with no setup of their own.
bool CSlider::attached(CView*) { return true; }
bool CSlider::removed(CView*) { return true; }

void CSlider::setOffsetHandle(const CPoint& val) {
  offsetHandle = val;
  // Recomputes the bounds the same way the first constructor does, adding minPos and the handle
  // extent.
  handleMin = (horizontal() ? val.h : val.v) + minPos;
  handleMax = handleMin + handleRange + handleExtent();
}

void CSlider::setHandle(CBitmap* handle) {
  if (handleBitmap) handleBitmap->forget();
  handleBitmap = handle;
  // Without a new handle the old extent stays.
  if (handleBitmap) takeHandleSize();
}

float CSlider::drawnFraction() const {
  const float shown = drawableValue();
  // kLeft or kTop puts value 0 at the origin; otherwise the travel is reversed. For example, a
  // kBottom slider draws value 0.25 at fraction 0.75.
  return (style & (kLeft | kTop)) ? shown : 1.f - shown;
}

CRect CSlider::handleRect(bool insideTravel) const {
  // The offset along the axis is truncated: fraction 0.5 of a range of 90 gives 45.
  const long along = static_cast<long>(drawnFraction() * static_cast<float>(handleRange));
  // Unclamped, the bounds are the limits of long, so max and min leave the rectangle as placed.
  // mouse hit-tests against this form.
  const long low = insideTravel ? handleMin : std::numeric_limits<long>::min();
  const long high = insideTravel ? handleMax : std::numeric_limits<long>::max();
  CRect r;
  if (horizontal()) {
    r.top = offsetHandle.v;
    r.bottom = r.top + handleHeight;
    r.left = std::max(low, along + offsetHandle.h);
    r.right = std::min(high, r.left + handleWidth);
  } else {
    r.left = offsetHandle.h;
    r.right = r.left + handleWidth;
    r.top = std::max(low, along + offsetHandle.v);
    r.bottom = std::min(high, r.top + handleHeight);
  }
  // Shifts the rectangle from control-relative to parent coordinates.
  return r.offset(size.left, size.top);
}

void CSlider::draw(CDrawContext* context) {
  drawImage(context, background, offset);
  if (handleBitmap) {
    CRect r = handleRect();
    if (drawTransparentHandle)
      handleBitmap->drawTransparent(context, r, CPoint(0, 0));
    else
      handleBitmap->draw(context, r, CPoint(0, 0));
  }
  setDirty(false);
}

void CSlider::mouse(CDrawContext* context, CPoint& where, long button) {
  if (!mouseEnabled) return;
  // -1 means no buttons were passed. They are then read from the context, or taken as none when
  // there is no context.
  if (button == -1) button = context ? context->getMouseButtons() : 0;
  // Modifier clicks claimed by the listener and the default-value gesture both end handling before
  // any drag.
  if (listenerTookModifierClick(context, button)) return;
  if (checkDefaultValue(context, button)) return;
  if (!(button & kMouseLeft)) return;

  // delta is the pointer coordinate that maps to value 0. It starts from the control's position
  // plus the handle origin.
  long delta = horizontal() ? size.left + offsetHandle.h : size.top + offsetHandle.v;
  if (freeClick) {
    // With a free click the handle centres on the pointer. For example, a 20-wide handle adds 9.
    delta += horizontal() ? handleWidth / 2 - 1 : handleHeight / 2 - 1;
  } else {
    // Only a click on the handle (edges included) drags it, by the point gripped.
    const CRect r = handleRect(false);
    if (where.h < r.left || where.h > r.right || where.v < r.top || where.v > r.bottom) return;
    // Adding the grip offset keeps the value unchanged until the pointer moves.
    delta += horizontal() ? where.h - r.left : where.v - r.top;
  }

  trackDrag(
      context, where, button, {},
      [this, delta, oldVal = value, oldButton = button](const CPoint& at, long buttons) mutable {
        // A new button set that includes shift takes the current value as the base of the fine
        // movement. Without shift the base follows the value, so pressing shift mid-drag starts
        // the fine move from where the handle is.
        if (buttons != oldButton && (buttons & kModShift)) {
          oldVal = value;
          oldButton = buttons;
        } else if (!(buttons & kModShift)) {
          oldVal = value;
        }
        const long position = horizontal() ? at.h : at.v;
        // No travel: the pointer cannot move the value.
        if (handleRange > 0) {
          // For example, pointer 155, delta 110 and range 90 give 0.5. The kRight and kBottom
          // styles flip it to 1 minus that.
          value = static_cast<float>(position - delta) / static_cast<float>(handleRange);
          if (style & (kRight | kBottom)) value = 1.f - value;
        }
        // With shift, the move away from the base is divided by zoomFactor. With the default of
        // 10, a jump from 0.5 to 0.6 becomes 0.51.
        if (buttons & kModShift) value = oldVal + (value - oldVal) / zoomFactor;
        bounceValue();
      });
}

bool CSlider::onWheel(CDrawContext* context, const CPoint&, float distance) {
  // Wheel and key input use the base class's value stepping.
  return wheelStep(context, distance);
}

long CSlider::onKeyDown(VstKeyCode& keyCode) { return valueKeyDown(keyCode); }
