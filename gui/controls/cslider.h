// A linear control: a handle bitmap that moves along one axis over a
// background, between two pixel positions.
#pragma once

#include "gui/controls/ccontrol.h"

// Orientation and origin bits of a slider's style.
enum CSliderStyle {
  kHorizontal = 1 << 0,
  kVertical = 1 << 1,
  kLeft = 1 << 3,
  kRight = 1 << 4,
  kTop = 1 << 5,
  kBottom = 1 << 6,
};

class CSlider : public CControl {
 public:
  // Travel given by two frame positions along the axis.
  CSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos, long iMaxPos,
          CBitmap* handle, CBitmap* background, const CPoint& offset,
          long style = kLeft | kHorizontal);
  // Travel given by the handle's origin inside the control and the length it may use.
  CSlider(const CRect& size, CControlListener* listener, long tag, const CPoint& offsetHandle,
          long rangeHandle, CBitmap* handle, CBitmap* background, const CPoint& offset,
          long style = kLeft | kHorizontal);
  ~CSlider() override;

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long button = -1) override;
  long onKeyDown(VstKeyCode& keyCode) override;
  bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;
  bool attached(CView* parent) override;
  bool removed(CView* parent) override;
  bool isTypeOf(const char* name) const override;
  using CView::onWheel;

  virtual void setDrawTransparentHandle(bool val) { drawTransparentHandle = val; }
  virtual void setFreeClick(bool val) { freeClick = val; }
  virtual bool getFreeClick() const { return freeClick; }
  virtual void setOffsetHandle(const CPoint& val);
  virtual void setHandle(CBitmap* handle);
  virtual CBitmap* getHandle() const { return handleBitmap; }
  virtual void setZoomFactor(float val) { zoomFactor = val; }
  virtual float getZoomFactor() const { return zoomFactor; }

  // The handle's rectangle in the parent's coordinates at the value shown;
  // `insideTravel` keeps it within the travel's bounds, as it is drawn.
  CRect handleRect(bool insideTravel = true) const;

 protected:
  bool horizontal() const { return (style & kHorizontal) != 0; }
  long handleExtent() const { return horizontal() ? handleWidth : handleHeight; }
  // Fraction of the travel at which the handle is drawn.
  float drawnFraction() const;
  // Takes a reference on the handle and its size (1 by 1 without a handle).
  void takeHandleSize();

  CPoint offset;
  CPoint offsetHandle;
  CBitmap* handleBitmap = nullptr;
  long style = 0;
  long handleWidth = 1;
  long handleHeight = 1;
  long handleRange = 0;
  long handleMin = 0;
  long handleMax = 0;
  long minPos = 0;
  float zoomFactor = 10.f;
  bool drawTransparentHandle = true;
  bool freeClick = true;
};

// A slider whose constructors add the orientation bit `kAxis` to the style;
// a style left out is the origin `kDefaultOrigin`.
template <long kAxis, long kDefaultOrigin>
class COrientedSlider : public CSlider {
 public:
  COrientedSlider(const CRect& size, CControlListener* listener, long tag, long iMinPos,
                  long iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                  long style = kDefaultOrigin)
      : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style | kAxis) {}
  COrientedSlider(const CRect& size, CControlListener* listener, long tag,
                  const CPoint& offsetHandle, long rangeHandle, CBitmap* handle,
                  CBitmap* background, const CPoint& offset, long style = kDefaultOrigin)
      : CSlider(size, listener, tag, offsetHandle, rangeHandle, handle, background, offset,
                style | kAxis) {}
};

class CHorizontalSlider : public COrientedSlider<kHorizontal, kLeft> {
 public:
  using COrientedSlider::COrientedSlider;
};

class CVerticalSlider : public COrientedSlider<kVertical, kBottom> {
 public:
  using COrientedSlider::COrientedSlider;
};
