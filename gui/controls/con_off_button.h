// A two-state toggle drawn from a bitmap holding the off image above the on
// image. It reacts on press, no tracking, and to Space or Enter once Tab
// has brought the focus to it.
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
  // Space or Enter toggles the focused button.
  long onKeyDown(VstKeyCode& keyCode) override;
  bool isTypeOf(const char* name) const override;

  virtual long getStyle() const { return style; }
  virtual void setStyle(long val) { style = val; }

 protected:
  void notifyListener(CDrawContext* context);
  void toggle(CDrawContext* context);
  bool focusesOnClick() const override { return false; }

  long style = kPostListenerUpdate;
};
