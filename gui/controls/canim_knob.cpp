#include "gui/controls/canim_knob.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "gui/core/cbitmap.h"

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, long frameCount,
                     long frameHeight, CBitmap* background, CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset),
      frameCount(frameCount),
      frameHeight(frameHeight) {
  inset = 0;
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
                     CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), frameHeight(size.bottom - size.top) {
  // A control of no height holds no frames (rather than dividing by zero).
  if (background && frameHeight > 0)
    frameCount = static_cast<std::int16_t>(background->getHeight() / frameHeight);
  inset = 0;
}

bool CAnimKnob::isTypeOf(const char* name) const {
  return (name && std::strcmp(name, "CAnimKnob") == 0) || CKnob::isTypeOf(name);
}

bool CAnimKnob::isDirty() const {
  if (!dirty) {
    CPoint p;
    valueToPoint(p);
    if (p == lastHandlePoint) return false;
  }
  return CKnob::isDirty();
}

long CAnimKnob::frameOffset() const {
  // An empty strip or frames of no height: the first (and only) image.
  if (frameCount < 1 || frameHeight < 1 || value < 0) return 0;
  const long total = (frameCount - 1) * frameHeight;
  const float shown = drawableValue();
  long y = static_cast<long>((inverseFrames ? 1.f - shown : shown) * static_cast<float>(total));
  // Down to the top of the frame that holds y.
  for (long k = 0; k <= total; k += frameHeight) {
    if (k > y) {
      y = std::max(0L, k - frameHeight);
      break;
    }
  }
  return y;
}

void CAnimKnob::draw(CDrawContext* context) {
  drawImage(context, background, CPoint(0, static_cast<std::int32_t>(frameOffset())));
  valueToPoint(lastHandlePoint);
  setDirty(false);
}
