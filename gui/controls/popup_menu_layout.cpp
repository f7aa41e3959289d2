/*
 * Turns a PopupMenu into what its windows need. layoutPopupMenu measures each item's text through
 * the scheme and stacks the items into columns. placeRootMenu and placeSubMenu choose screen
 * rectangles for that layout and keep them inside the work area. paintPopupMenu draws each item at
 * its scrolled rectangle, with state flags and sub-menu marks. Measuring and painting both build
 * the item's text through itemText, so they see the same string.
 */
#include "gui/controls/popup_menu_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gui/controls/coption_menu_scheme.h"
#include "gui/core/cdraw_context.h"

namespace {

// Narrowest menu window, so a menu of short items is still easy to hit.
constexpr long kMinimumMenuWidth = 60;
constexpr int kSubMenuMarkSize = 4;

bool contains(const char* text, const char* word) { return std::strstr(text, word) != nullptr; }

// An empty word matches any text.
bool startsWith(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

std::string itemText(const PopupMenuItem& item) {
  // Separators are measured and drawn as "-".
  if (item.separator) return "-";
  if (item.shortcut.empty()) return item.label;
  // A tab separates the label from the shortcut, as in "Save\tCtrl+S".
  return item.label + "\t" + item.shortcut;
}

}  // namespace

std::string shortcutLabel(const char* afterTab) {
  // Null and empty give no shortcut, which also keeps the last-character read below inside the
  // string.
  if (!afterTab || !*afterTab) return {};
  // Entries name the platform's command key "Ctrl"; without it the key is
  // shown alone. "Apple" is the key this platform reports as Super.
  std::string label;
  // Modifiers are found anywhere and emitted in a fixed order. For example, "Shift Ctrl S" yields
  // "Ctrl+Shift+S".
  if (contains(afterTab, "Ctrl")) label += "Ctrl+";
  if (contains(afterTab, "Apple")) label += "Super+";
  if (contains(afterTab, "Alt")) label += "Alt+";
  if (contains(afterTab, "Shift")) label += "Shift+";
  // Named keys must begin the text. Otherwise the key is the last character in upper case, so "Alt
  // x" gives "Alt+X".
  if (startsWith(afterTab, "Del"))
    label += "Del";
  else if (startsWith(afterTab, "Left"))
    label += "Left";
  else if (startsWith(afterTab, "Right"))
    label += "Right";
  else if (startsWith(afterTab, "Up"))
    label += "Up";
  else if (startsWith(afterTab, "Down"))
    label += "Down";
  else
    label += static_cast<char>(
        std::toupper(static_cast<unsigned char>(afterTab[std::strlen(afterTab) - 1])));
  return label;
}

PopupMenuLayout layoutPopupMenu(const PopupMenu& menu, COptionMenuScheme& scheme,
                                CDrawContext& context) {
  PopupMenuLayout layout;
  const size_t count = menu.items.size();
  // Zero or less puts every item in one column. The max with 1 keeps the column step positive for
  // an empty menu.
  const size_t perColumn = menu.itemsPerColumn > 0 ? static_cast<size_t>(menu.itemsPerColumn)
                                                   : std::max<size_t>(count, 1);
  std::vector<CPoint> sizes(count);
  for (size_t i = 0; i < count; ++i)
    scheme.getItemSize(itemText(menu.items[i]).c_str(), &context, sizes[i]);

  long left = 0;
  // Columns fill top to bottom, each as wide as its widest item but never under the minimum. For
  // example, 5 items at 3 per column give columns of 3 and 2 side by side.
  for (size_t first = 0; first < count; first += perColumn) {
    const size_t last = std::min(count, first + perColumn);
    long width = kMinimumMenuWidth;
    for (size_t i = first; i < last; ++i) width = std::max<long>(width, sizes[i].h);
    long top = 0;
    for (size_t i = first; i < last; ++i) {
      layout.items.emplace_back(left, top, left + width, top + sizes[i].v);
      top += sizes[i].v;
    }
    // The content height is that of the tallest column.
    layout.contentHeight = std::max(layout.contentHeight, top);
    left += width;
  }
  // The minimum width holds even with no items.
  layout.contentWidth = std::max(left, kMinimumMenuWidth);
  return layout;
}

namespace {

// First shrinks r to fit the area, then slides it in. For example, a 300-wide rectangle at x 900
// in the area 0..1000 ends at x 700.
CRect keptInside(CRect r, const CRect& area) {
  const std::int32_t width = std::min(r.width(), area.width());
  const std::int32_t height = std::min(r.height(), area.height());
  std::int32_t x = std::clamp(r.left, area.left, area.right - width);
  std::int32_t y = std::clamp(r.top, area.top, area.bottom - height);
  return CRect(x, y, x + width, y + height);
}

}  // namespace

CRect placeRootMenu(const PopupMenuLayout& layout, CPoint windowSize, CPoint anchor,
                    int currentIndex, const CRect& workArea) {
  const long count = static_cast<long>(layout.items.size());
  const long menuHeight = layout.contentHeight;
  // This is the average item height, rounded up: 100 pixels over 6 items gives 17.
  const long itemHeight = count > 0 ? (menuHeight + count - 1) / count : 0;
  long top = anchor.v;
  // The menu opens at the anchor when it fits below it with half an item to spare. Otherwise, if
  // the area is taller than all the items, it is lifted to end one item above the bottom.
  // Otherwise an item near the current one is aligned with the anchor.
  if (anchor.v + menuHeight < workArea.bottom - itemHeight / 2) {
    top = anchor.v;
  } else if (workArea.bottom > itemHeight * count) {
    top = workArea.bottom - menuHeight - itemHeight;
  } else if (count > 0) {
    // The item after the current one goes to the anchor.
    const long item = std::min(count, static_cast<long>(currentIndex) + 2) - 1;
    top = anchor.v - layout.items[static_cast<size_t>(std::max(0L, item))].top;
  }
  CRect r(anchor.h, static_cast<std::int32_t>(top), anchor.h + windowSize.h,
          static_cast<std::int32_t>(top) + windowSize.v);
  return keptInside(r, workArea);
}

CRect placeSubMenu(CPoint windowSize, const CRect& parentWindow, long itemTop,
                   const CRect& workArea) {
  std::int32_t left = parentWindow.right - 1;
  // The sub-menu opens to the right, overlapping the parent by one pixel. When that would pass the
  // work area's right edge, it flips to the left side with the same overlap.
  if (left + windowSize.h > workArea.right) left = parentWindow.left - windowSize.h + 1;
  const auto top = static_cast<std::int32_t>(itemTop);
  return keptInside(CRect(left, top, left + windowSize.h, top + windowSize.v), workArea);
}

void paintPopupMenu(const PopupMenu& menu, const PopupMenuLayout& layout, long scroll,
                    int highlighted, COptionMenuScheme& scheme, CDrawContext& context) {
  // Stops at the shorter of the two lists, so neither is read past its end.
  for (size_t i = 0; i < menu.items.size() && i < layout.items.size(); ++i) {
    const PopupMenuItem& item = menu.items[i];
    CRect r = layout.items[i];
    r.offset(0, static_cast<std::int32_t>(-scroll));
    long state = 0;
    if (item.checked) state |= kItemChecked;
    // Separators are not selectable but are not flagged disabled; titles and disabled items are.
    if (!item.selectable() && !item.separator) state |= kItemDisabled;
    if (static_cast<int>(i) == highlighted) state |= kItemHighlighted;
    const std::string text = itemText(item);
    scheme.drawItem(text.c_str(), static_cast<long>(i), state, &context, r);
    if (item.subMenu >= 0) {
      // A small triangle at the right edge marks an item that opens a sub-menu.
      const std::int32_t cx = r.right - 8, cy = r.top + r.height() / 2;
      // A right-pointing triangle 4 pixels from centre to tip, with its base 8 pixels in from the
      // right edge.
      const CPoint mark[3] = {CPoint(cx, cy - kSubMenuMarkSize), CPoint(cx + kSubMenuMarkSize, cy),
                              CPoint(cx, cy + kSubMenuMarkSize)};
      // The mark takes the text colour that matches the highlight, so it stays visible on the
      // selection.
      context.setFillColor((state & kItemHighlighted) ? scheme.hiliteTextColor : scheme.textColor);
      context.fillPolygon(mark, 3);
    }
  }
}
