// The panel's background: a right-click there (not on a control) pops up
// the editor's sizes, with the current one checked. It draws nothing and
// lies under every control.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "editor_scale.h"
#include "gui/controls/ccontrol.h"
#include "gui/core/cview.h"

class COptionMenu;

// What the size menu offers and tells.
struct SizeMenuState {
  ScaleSetting setting;           // the user's stored choice
  double followed = 1.0;          // the size that following gives now
  bool followsHost = false;       // the host tells that size, else the screen
  bool appliesAtOnce = true;      // the host can resize the editor's window
  bool waitingForReopen = false;  // a size chosen earlier waits for the next open
};

// The menu's entry texts, the sizes first, then following; a greyed note
// last when a choice cannot show before the editor opens again.
std::vector<std::string> sizeMenuEntries(const SizeMenuState& state);
// The entry checked for `setting`.
long checkedSizeEntry(const ScaleSetting& setting);

class SizeMenuView : public CView, public CControlListener {
 public:
  using Chosen = std::function<void(const ScaleSetting&)>;
  // `state` is asked each time the menu opens; `chosen` runs after the menu
  // has closed.
  SizeMenuView(const CRect& size, std::function<SizeMenuState()> state, Chosen chosen);

  void draw(CDrawContext*) override {}
  void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
  void valueChanged(CDrawContext* context, CControl* control) override;
  bool removed(CView* parent) override;

 private:
  // The menu closed: it leaves the frame, and a choice is applied.
  void menuClosed();

  std::function<SizeMenuState()> state;
  Chosen chosen;
  long choice = -1;
  // The menu popped up, from the click until it closes.
  COptionMenu* openMenu = nullptr;
};
