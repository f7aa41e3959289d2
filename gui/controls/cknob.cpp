/*
 * Implements a rotary knob that maps its value onto an angle and back. compute() derives
 * valuePerRadian and valueAtZeroAngle from the range and the sweep, and it must run again whenever
 * either changes. valueToPoint uses them to place the handle, and valueFromPoint turns a pointer
 * position back into a value. On a press, the frame's knob mode and Alt decide between a circular
 * drag, which follows the pointer's angle, and a linear drag, which follows its distance from the
 * press point; the chosen follower goes to trackDrag. The handle is drawn either as a bitmap
 * centred on its point or as two lines from the centre.
 */
#include "gui/controls/cknob.h"

#include <cmath>
#include <cstring>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr double kTwoPiDouble = 6.283185307179586;
// Pixels of linear drag that sweep the whole range.
constexpr float kLinearDragPixels = 200.f;
// Knob mode in which a plain drag is linear (Alt then turns it circular).
constexpr long kLinearKnobMode = 2;

// A zero sweep makes the value per radian infinite; such a knob stays at an end.
float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// +0.5 rounds to the nearest pixel. Example: a handle 10 pixels wide gives 7.5, so the inset is 7.
long insetForHandle(const CBitmap* handle) {
  return static_cast<long>(handle->getWidth() * 0.5f + 2.5f);
}

}  // namespace

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), handleBitmap(handle) {
  if (handleBitmap) {
    // The knob holds a reference on the handle bitmap and releases it in the destructor, or when
    // setHandleBitmap replaces it.
    handleBitmap->remember();
    inset = insetForHandle(handleBitmap);
  }
  // The radius comes from the width alone, which puts the circle's centre at (radius, radius) in
  // control coordinates.
  radius = static_cast<float>(size.right - size.left) * 0.5f;
  startAngle = 3.9269908f;
  rangeAngle = -4.712389f;
  compute();
  zoomFactor = 1.5f;
  setWantsFocus(true);
}

CKnob::~CKnob() {
  if (handleBitmap) handleBitmap->forget();
}

bool CKnob::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CKnob") == 0) || CControl::isTypeOf(name);
}

void CKnob::setStartAngle(float val) {
  startAngle = val;
  compute();
}

void CKnob::setRangeAngle(float val) {
  rangeAngle = val;
  compute();
}

void CKnob::compute() {
  // value = valueAtZeroAngle + angle * valuePerRadian, which gives vmin at startAngle. Example: a
  // range of 0 to 1 over a sweep of -3 radians gives -1/3 per radian.
  valuePerRadian = (vmax - vmin) / rangeAngle;
  valueAtZeroAngle = vmin - valuePerRadian * startAngle;
  // Half of the dead zone outside the sweep. valueFromPoint splits the dead zone here to choose
  // which end a pointer inside it belongs to.
  gapHalfAngle = (kTwoPi - std::fabs(rangeAngle)) * 0.5f;
  setDirty(true);
}

void CKnob::setColorHandle(CColor color) {
  colorHandle = color;
  setDirty(true);
}

void CKnob::setColorShadowHandle(CColor color) {
  colorShadowHandle = color;
  setDirty(true);
}

void CKnob::setHandleBitmap(CBitmap* bitmap) {
  if (handleBitmap) handleBitmap->forget();
  handleBitmap = bitmap;
  if (handleBitmap) {
    handleBitmap->remember();
    inset = insetForHandle(handleBitmap);
  }
}

void CKnob::valueToPoint(CPoint& point) const {
  float alpha = (drawableValue() - valueAtZeroAngle) / valuePerRadian;
  // A zero value range or sweep leaves no angle to compute: show the start.
  if (!std::isfinite(alpha)) alpha = startAngle;
  if (!std::isfinite(alpha)) alpha = 0;
  const float reach = radius - static_cast<float>(inset);
  // Screen y grows downward, hence the minus on the sine; the +0.5 rounds to the nearest pixel.
  point.h = static_cast<std::int32_t>(radius + std::cos(alpha) * reach + 0.5f);
  point.v = static_cast<std::int32_t>(radius - std::sin(alpha) * reach + 0.5f);
}

float CKnob::valueFromPoint(CPoint& point) const {
  // atan2 of (up, right) from the centre gives the pointer's angle counter-clockwise from the
  // right, which is then moved into [0, 2π).
  float alpha = static_cast<float>(std::atan2(double(radius - point.v), double(point.h - radius)));
  if (alpha < 0.f) alpha += kTwoPi;
  float d = alpha - startAngle;
  auto wrapped = [](float x) {
    if (x < 0) return x + kTwoPi;
    if (x > kTwoPiDouble) return x - kTwoPi;
    return x;
  };
  // For a clockwise (negative) sweep, d is shifted so that 0 is the vmax end and -rangeAngle the
  // vmin end. A pointer past the vmin end by up to half the gap reads as vmin, and one further on
  // reads as vmax.
  if (rangeAngle < 0) {
    d -= rangeAngle;
    const float n = wrapped(d);
    if (n > gapHalfAngle - rangeAngle) return vmax;
    if (n > -rangeAngle) return vmin;
    float e = d;
    if (d > gapHalfAngle - rangeAngle)
      e = d - kTwoPi;
    else if (d < -gapHalfAngle)
      e = d + kTwoPi;
    // valuePerRadian is negative here: at e=0 this gives vmax, and at e=-rangeAngle it gives
    // vmax-(vmax-vmin)=vmin.
    return finiteOr(e * valuePerRadian + vmax, vmax);
  }
  const float n = wrapped(d);
  // For a positive sweep the same split applies without the shift, with 0 at the vmin end.
  if (n > rangeAngle + gapHalfAngle) return vmin;
  if (n > rangeAngle) return vmax;
  float e = d;
  if (d > rangeAngle + gapHalfAngle)
    e = d - kTwoPi;
  else if (d < -gapHalfAngle)
    e = d + kTwoPi;
  return finiteOr(e * valuePerRadian + vmin, vmin);
}

void CKnob::mouse(CDrawContext* context, CPoint& where, long button) {
  if (!mouseEnabled) return;
  if (button == -1) button = context ? context->getMouseButtons() : 0;
  if (!(button & kMouseLeft)) return;
  if (listenerTookModifierClick(context, button)) return;
  if (checkDefaultValue(context, button)) return;

  // Mode 2 makes plain drags linear and every other mode makes them circular; Alt swaps either
  // way.
  const long knobMode = parentFrame ? parentFrame->getKnobMode() : 0;
  const bool alt = (button & kModAlt) != 0;
  const bool circular =
      (knobMode != kLinearKnobMode && !alt) || (knobMode == kLinearKnobMode && alt);
  trackDrag(context, where, button, kDragPasses,
            circular ? followCircular(where) : followLinear(where, button));
}

CControl::FollowPointer CKnob::followLinear(const CPoint& firstPoint, long button) {
  auto coefFor = [this](long buttons) {
    // Shift spreads the range over zoomFactor times as many pixels, 300 instead of 200 at the
    // default 1.5.
    const float range = (buttons & kModShift) ? kLinearDragPixels * zoomFactor : kLinearDragPixels;
    return (vmax - vmin) / range;
  };
  return [this, coefFor, firstPoint, entryValue = value, coef = coefFor(button),
          oldButton = button](const CPoint& at, long buttons) mutable {
    // Both up and right raise the value. Example: 10 pixels up and 10 right give a diff of 20,
    // which over 200 pixels of a 0..1 range adds 0.1.
    const float diff = static_cast<float>((firstPoint.v - at.v) + (at.h - firstPoint.h));
    if (buttons != oldButton) {
      // A new speed from here on, without a jump: the value so far stays.
      const float newCoef = coefFor(buttons);
      // Rebasing keeps entryValue + diff*coef unchanged at this moment, so the new coefficient
      // only applies to later motion.
      entryValue += diff * (coef - newCoef);
      coef = newCoef;
      oldButton = buttons;
    }
    value = entryValue + diff * coef;
    bounceValue();
  };
}

CControl::FollowPointer CKnob::followCircular(const CPoint& where) {
  CPoint local(where.h - size.left, where.v - size.top);
  return [this, halfRange = (vmax - vmin) * 0.5f, startValue = valueFromPoint(local)](
             const CPoint& at, long) mutable {
    CPoint point(at.h - size.left, at.v - size.top);
    // Example on 0..1: going from 0.9 to a reading of 0.05 is a drop of 0.85, more than 0.5, so
    // the value is set to vmax and startValue stays at 0.9, which keeps it pinned until the
    // pointer comes back.
    const float v = valueFromPoint(point);
    value = v;
    // Crossing the dead zone pins the value at the end it came from.
    if (startValue - v > halfRange)
      value = vmax;
    else if (v - startValue > halfRange)
      value = vmin;
    else
      startValue = v;
  };
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance) {
  return wheelStep(context, distance);
}

long CKnob::onKeyDown(VstKeyCode& keyCode) { return valueKeyDown(keyCode); }

void CKnob::draw(CDrawContext* context) {
  drawImage(context, background, offset);
  drawHandle(context);
  // Records the drawn value, so isDirty stays false until the value moves.
  setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context) {
  CPoint p;
  valueToPoint(p);
  if (handleBitmap) {
    const long w = handleBitmap->getWidth(), h = handleBitmap->getHeight();
    // Centres the bitmap on the handle point, which is relative to the control's top-left corner.
    const std::int32_t left = size.left + p.h - static_cast<std::int32_t>(w / 2);
    const std::int32_t top = size.top + p.v - static_cast<std::int32_t>(h / 2);
    CRect rect(left, top, left + static_cast<std::int32_t>(w), top + static_cast<std::int32_t>(h));
    handleBitmap->drawTransparent(context, rect, CPoint(0, 0));
    return;
  }
  // Without a bitmap, a shadow line runs from the centre to the handle point one pixel left, then
  // a line in the handle colour one pixel right and up from it.
  CPoint origin(size.left - 1 + (size.right - size.left) / 2,
                size.top + (size.bottom - size.top) / 2);
  p.offset(size.left - 1, size.top);
  context->setFrameColor(colorShadowHandle);
  context->moveTo(p);
  context->lineTo(origin);
  p.offset(1, -1);
  origin.offset(1, -1);
  context->setFrameColor(colorHandle);
  context->moveTo(p);
  context->lineTo(origin);
}
