// A rotary control: a background image and a handle (a bitmap or a
// two-colour line) whose angle shows the value. Turned by dragging linearly
// or around the centre, by the wheel or by the arrow keys.
#pragma once

#include "gui/controls/ccontrol.h"
#include "gui/core/ccolor.h"

class CKnob : public CControl {
 public:
  CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
        CBitmap* handle, const CPoint& offset);
  ~CKnob() override;

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long button = -1) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  bool isTypeOf(const char* name) const override;
  using CView::onWheel;

  virtual void drawHandle(CDrawContext* context);
  virtual void setStartAngle(float val);
  virtual float getStartAngle() const { return startAngle; }
  virtual void setRangeAngle(float val);
  virtual float getRangeAngle() const { return rangeAngle; }
  // The handle point of the current value, in the control's local pixels.
  virtual void valueToPoint(CPoint& point) const;
  // The value under a local point; points in the dead zone give the nearer end.
  virtual float valueFromPoint(CPoint& point) const;
  virtual void setInsetValue(long val) { inset = val; }
  virtual void setColorShadowHandle(CColor color);
  virtual void setColorHandle(CColor color);
  virtual void setHandleBitmap(CBitmap* bitmap);
  virtual void setZoomFactor(float val) { zoomFactor = val; }
  virtual float getZoomFactor() const { return zoomFactor; }

 protected:
  // A knob follows only a moving pointer, up to where the button was released.
  static constexpr DragPasses kDragPasses{.onlyWhenMoved = true, .followRelease = true};

  void compute();
  // How a drag that starts at `where` follows the pointer: in a straight
  // line (up or right raises the value) or around the centre.
  FollowPointer followLinear(const CPoint& where, long button);
  FollowPointer followCircular(const CPoint& where);

  CPoint offset;
  CColor colorHandle = kWhiteCColor;
  CColor colorShadowHandle = kGreyCColor;
  CBitmap* handleBitmap = nullptr;
  long inset = 3;
  float startAngle = 0;
  float rangeAngle = 0;
  float gapHalfAngle = 0;
  float valuePerRadian = 0;
  float valueAtZeroAngle = 0;
  float radius = 0;
  float zoomFactor = 1.5f;
};
