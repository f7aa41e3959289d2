// The pop-up of an option menu as the toolkit draws it: the tree of items
// built from the menu's entries, their layout with the scheme's metrics,
// where the windows go on the screen, and how a menu window is painted.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/core/crect.h"

class CDrawContext;
class COptionMenuScheme;

struct PopupMenuItem {
  std::string label;
  // What the keyboard shortcut looks like ("Ctrl+S"); empty without one.
  std::string shortcut;
  bool separator = false;
  bool disabled = false;
  bool title = false;
  bool checked = false;
  // Index into PopupMenu::subMenus, or -1.
  int subMenu = -1;
  // Position of the entry this item shows in its option menu.
  int entryIndex = 0;

  bool selectable() const { return !separator && !disabled && !title; }
};

struct PopupMenu {
  short menuID = 0;
  std::vector<PopupMenuItem> items;
  std::vector<std::unique_ptr<PopupMenu>> subMenus;
  // Items per column; 0 or less: one column.
  long itemsPerColumn = -1;
};

// The display form of the shortcut written after an entry's tab ("Ctrl+S",
// "Alt+Shift+Left", "Del"); empty when there is none.
std::string shortcutLabel(const char* afterTab);

struct PopupMenuLayout {
  // Item rectangles in the content's coordinates (before scrolling).
  std::vector<CRect> items;
  long contentWidth = 0;
  long contentHeight = 0;
};

// Lays the items out in columns with the scheme's item sizes, measured on `context`.
PopupMenuLayout layoutPopupMenu(const PopupMenu& menu, COptionMenuScheme& scheme,
                                CDrawContext& context);

// Where the first menu window goes: below (or above) the control at `anchor`,
// moved up when it would run off the bottom of `workArea`, and kept inside it.
// `windowSize` is the layout's size already clipped to the work area.
CRect placeRootMenu(const PopupMenuLayout& layout, CPoint windowSize, CPoint anchor,
                    int currentIndex, const CRect& workArea);
// Where a sub-menu window goes: beside `parentWindow` at the height of the
// item that opens it (`itemTop` on screen), on the side where it fits.
CRect placeSubMenu(CPoint windowSize, const CRect& parentWindow, long itemTop,
                   const CRect& workArea);

// Paints a menu window: every item in the content scrolled by `scroll`,
// `highlighted` (or -1) with the selection colours, and a mark on sub-menu items.
void paintPopupMenu(const PopupMenu& menu, const PopupMenuLayout& layout, long scroll,
                    int highlighted, COptionMenuScheme& scheme, CDrawContext& context);
