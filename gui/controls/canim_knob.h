// A knob drawn as one frame out of a vertical strip of pre-rendered images.
#pragma once

#include "gui/controls/cknob.h"

class CAnimKnob : public CKnob {
 public:
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, long frameCount,
            long frameHeight, CBitmap* background, CPoint& offset);
  // Frames as tall as the control, as many as the strip holds.
  CAnimKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
            CPoint& offset);

  void draw(CDrawContext* context) override;
  // Dirty only when the handle point moved by a pixel (or when forced).
  bool isDirty() const override;
  bool isTypeOf(const char* name) const override;

  void setInverseBitmap(bool inverse) { inverseFrames = inverse; }
  long getFrameCount() const { return frameCount; }
  // Top of the strip's frame that the current value shows.
  long frameOffset() const;

 protected:
  long frameCount = 0;
  long frameHeight = 0;
  bool inverseFrames = false;
  CPoint lastHandlePoint;
};
