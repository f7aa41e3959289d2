// A two-state toggle drawn from a bitmap holding the off image above the on
// image. It reacts on press; no tracking.
#pragma once

#include "gui/controls/ccontrol.h"

// When the listener hears of a toggle: after the redraw, before it, or never.
enum COnOffButtonStyle { kPostListenerUpdate = 0, kPreListenerUpdate = 1 };

class COnOffButton : public CControl {
 public:
  COnOffButton(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
               long style = kPostListenerUpdate);

  void draw(CDrawContext* context) override;
  void mouse(CDrawContext* context, CPoint& where, long button = -1) override;
  bool isTypeOf(const char* name) const override;

  virtual long getStyle() const { return style; }
  virtual void setStyle(long val) { style = val; }

 protected:
  void notifyListener(CDrawContext* context);

  long style = kPostListenerUpdate;
};
