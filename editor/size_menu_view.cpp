#include "size_menu_view.h"

#include <cmath>
#include <cstdio>

#include "gui/controls/coption_menu.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {
constexpr long kFollowScreenEntry = 3;
}

SizeMenuView::SizeMenuView(const CRect& size, std::function<ScaleSetting()> current,
                           std::function<bool()> waitingForReopen, Chosen chosen)
    : CView(size),
      current(std::move(current)),
      waitingForReopen(std::move(waitingForReopen)),
      chosen(std::move(chosen)) {}

void SizeMenuView::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (buttons == -1 && context) buttons = context->getMouseButtons();
  if (!(buttons & kMouseRight) || !parentFrame || openMenu) return;
  const ScaleSetting setting = current();
  auto* menu = new COptionMenu(CRect(where.h, where.v, where.h + 1, where.v + 1), this, -1, nullptr,
                               nullptr, kPopupStyle | kCheckStyle);
  for (double scale : kDeviceScales) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld %%", std::lround(scale * 100));
    menu->addEntry(text);
  }
  char follow[64];
  std::snprintf(follow, sizeof follow, "Follow the screen (%ld %%)",
                std::lround(screenScale() * 100));
  menu->addEntry(follow);
  if (waitingForReopen()) menu->addEntry("-GThe new size shows when the editor opens again");
  long checked = kFollowScreenEntry;
  if (!setting.followScreen)
    for (long i = 0; i < kFollowScreenEntry; ++i)
      if (kDeviceScales[i] == setting.scale) checked = i;
  menu->setCurrent(checked);
  choice = -1;
  openMenu = menu;
  parentFrame->addView(menu);
  // The pop-up lives on after this click, across the host's idle calls.
  menu->setPopupClosed([this] { menuClosed(); });
  menu->takeFocus(context);
}

void SizeMenuView::menuClosed() {
  COptionMenu* menu = openMenu;
  openMenu = nullptr;
  if (parentFrame && menu) parentFrame->removeView(menu, true);
  if (choice < 0) return;
  ScaleSetting picked;
  if (choice < kFollowScreenEntry) picked = ScaleSetting{false, kDeviceScales[choice]};
  chosen(picked);
}

bool SizeMenuView::removed(CView* parent) {
  // The menu may outlive this view in the frame: it must not call back.
  if (openMenu) openMenu->setPopupClosed(nullptr);
  openMenu = nullptr;
  return CView::removed(parent);
}

void SizeMenuView::valueChanged(CDrawContext*, CControl* control) {
  choice = std::lround(control->getValue());
}
