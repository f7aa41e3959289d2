// The panel's background: a right-click there (not on a control) pops up
// the editor's sizes, with the current one checked. It draws nothing and
// lies under every control.
#pragma once

#include <functional>

#include "editor_scale.h"
#include "gui/controls/ccontrol.h"
#include "gui/core/cview.h"

class COptionMenu;

class SizeMenuView : public CView, public CControlListener {
 public:
  using Chosen = std::function<void(const ScaleSetting&)>;
  // `current` tells the checked entry and whether a size waits for the next
  // open; `chosen` runs after the menu has closed.
  SizeMenuView(const CRect& size, std::function<ScaleSetting()> current,
               std::function<bool()> waitingForReopen, Chosen chosen);

  void draw(CDrawContext*) override {}
  void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
  void valueChanged(CDrawContext* context, CControl* control) override;
  bool removed(CView* parent) override;

 private:
  // The menu closed: it leaves the frame, and a choice is applied.
  void menuClosed();

  std::function<ScaleSetting()> current;
  std::function<bool()> waitingForReopen;
  Chosen chosen;
  long choice = -1;
  // The menu popped up, from the click until it closes.
  COptionMenu* openMenu = nullptr;
};
