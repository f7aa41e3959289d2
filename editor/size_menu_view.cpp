/*
 * Builds the size pop-up's entry texts and its checked entry, and a background view that opens
 * that pop-up on a right-click. mouse() shows the menu, valueChanged() records the picked entry in
 * choice, and menuClosed() takes the menu out of the frame and hands the pick to chosen. openMenu
 * holds the one pop-up between those calls.
 */
#include "size_menu_view.h"

#include <cmath>

#include "gui/controls/coption_menu.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"

namespace {
// Index of the follow entry, right after the size entries 0 to 2.
constexpr long kFollowScreenEntry = 3;

// 1.5 gives lround(150), so "150 %".
std::string percent(double scale) { return std::to_string(std::lround(scale * 100)) + " %"; }
}  // namespace

std::vector<std::string> sizeMenuEntries(const SizeMenuState& state) {
  std::vector<std::string> entries;
  for (double scale : kDeviceScales) entries.push_back(percent(scale));
  entries.push_back(std::string(state.followsHost ? "Follow the host (" : "Follow the screen (") +
                    percent(state.followed) + ")");
  // Greyed: a note, not a choice ("-G" marks a disabled entry).
  if (!state.appliesAtOnce)
    entries.push_back("-GSizes apply when the editor opens again");
  else if (state.waitingForReopen)
    entries.push_back("-GThe new size shows when the editor opens again");
  return entries;
}

// Exact comparison: a stored fixed scale matching none of the first three sizes checks the follow
// entry.
long checkedSizeEntry(const ScaleSetting& setting) {
  if (!setting.followScreen)
    for (long i = 0; i < kFollowScreenEntry; ++i)
      if (kDeviceScales[i] == setting.scale) return i;
  return kFollowScreenEntry;
}

SizeMenuView::SizeMenuView(const CRect& size, std::function<SizeMenuState()> state, Chosen chosen)
    : CView(size), state(std::move(state)), chosen(std::move(chosen)) {}

void SizeMenuView::mouse(CDrawContext* context, CPoint& where, long buttons) {
  if (buttons == -1 && context) buttons = context->getMouseButtons();
  if (!(buttons & kMouseRight) || !parentFrame || openMenu) return;
  const SizeMenuState now = state();
  auto* menu = new COptionMenu(CRect(where.h, where.v, where.h + 1, where.v + 1), this, -1, nullptr,
                               nullptr, kPopupStyle | kCheckStyle);
  for (const std::string& entry : sizeMenuEntries(now)) menu->addEntry(entry.c_str());
  menu->setCurrent(checkedSizeEntry(now.setting));
  // Reset so a menu closed without a pick leaves -1 and menuClosed() applies nothing.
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
  // A pick from the follow entry on keeps a default ScaleSetting; entry 1, say, gives a fixed
  // kDeviceScales[1].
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
