/*
 * Runs one pop-up menu session on top of a PopupWindowSystem. open lays out the root menu, places
 * it and opens its window. pump drains a bounded batch of events through handle into handlePointer
 * or handleKey, then repaints changed windows or closes everything once finished. levels is a
 * stack of open menu windows: the root is at index 0 and each sub-menu sits above the level it
 * came from, so closing a level also closes every level above it. Highlight, scroll and sub-menu
 * changes only set a level's needsPaint, and paint redraws just those levels. close runs its body
 * once, guarded by closed, so system.end is reached a single time even though the destructor calls
 * it again.
 */
#include "gui/controls/popup_menu_session.h"

#include <algorithm>

#include "gui/controls/coption_menu_scheme.h"
#include "gui/core/coffscreen_context.h"
#include "gui/core/device_pixels.h"
#include "host/vst_abi.h"

namespace {

// Items scrolled per wheel step: handlePointer scrolls by -wheel * 3 * kItemHeight pixels, so a
// wheel value of 1 moves the content three item heights back toward the top.
constexpr long kWheelLines = 3;
constexpr int kPrimaryButton = 1;

}  // namespace

PopupMenuSession::PopupMenuSession(PopupWindowSystem& system, PopupMenu& root,
                                   COptionMenuScheme& scheme)
    : system(system), root(root), scheme(scheme) {
  // A 1x1 context passed as the measuring context to every layoutPopupMenu call; it is never
  // shown, and the destructor releases it with forget.
  measure = new COffscreenContext(nullptr, 1, 1, kTransparentCColor);
}

PopupMenuSession::~PopupMenuSession() {
  // close runs first so the windows and their canvases are released and the system session is
  // ended before the measuring context goes.
  close();
  measure->forget();
}

void PopupMenuSession::close() {
  if (closed) return;
  closed = true;
  // A keep count of 0 closes the root window as well as every sub-menu.
  closeLevelsAbove(0);
  system.end();
}

void PopupMenuSession::cancel() {
  // cancelled is set before close, so result() reports nothing even if a choice had already been
  // recorded.
  cancelled = true;
  close();
}

CPoint PopupMenuSession::windowSizeFor(const PopupMenuLayout& layout) const {
  // The window is the content size, cut to the work area. Content of 200x900 in a 1920x800 work
  // area gives a 200x800 window, and scrollBy then allows 100 pixels of scroll.
  return CPoint(static_cast<std::int32_t>(std::min<long>(layout.contentWidth, workArea.width())),
                static_cast<std::int32_t>(std::min<long>(layout.contentHeight, workArea.height())));
}

bool PopupMenuSession::open(CPoint anchor, const CRect& editorArea, int currentIndex) {
  // An empty menu returns before begin is called. Once begin has succeeded, any later false return
  // still leaves closed unset, so the destructor's close ends the system session.
  if (root.items.empty() || !system.begin()) return false;
  workArea = system.workArea(editorArea);
  // The work area is stored for the whole session, because openSubMenu places every sub-menu
  // inside it as well.
  if (workArea.isEmpty()) return false;
  PopupMenuLayout layout = layoutPopupMenu(root, scheme, *measure);
  const CRect where = placeRootMenu(layout, windowSizeFor(layout), anchor, currentIndex, workArea);
  // The root window failed to open: no level is pushed and nothing is painted.
  if (!openLevel(root, where, -1)) return false;
  // When the window had to move, keep the item after the current one in view.
  ensureVisible(0, std::min(static_cast<int>(root.items.size()) - 1, currentIndex + 1));
  // A new level starts with needsPaint set, so this first paint draws the root window.
  paint();
  return true;
}

void PopupMenuSession::pump() {
  PopupEvent event;
  // At most kMaxEventsPerPump events are handled per call, and nextEvent is asked with a zero
  // timeout, so a pump with no input returns at once.
  for (int handled = 0; handled < kMaxEventsPerPump && !finished(); ++handled) {
    // Reading may end the menu too (its window system cancelled it).
    if (!system.nextEvent(event, 0) || finished()) break;
    handle(event);
  }
  // Closing here, in the pump that finished the menu, means that whenever finished() is true for
  // the owner, the windows and the grab are already gone.
  if (finished())
    close();
  else
    paint();
}

// The canvas is sized in device pixels but gets a cairo device scale, so paintPopupMenu draws in
// points. A 100x40-point window at scale 2 gets a 200x80-pixel canvas. A negative window id means
// failure, and nothing is pushed.
bool PopupMenuSession::openLevel(PopupMenu& menu, const CRect& screenRect, int openedFrom) {
  Level level;
  level.menu = &menu;
  level.layout = layoutPopupMenu(menu, scheme, *measure);
  level.screenRect = screenRect;
  level.openedFrom = openedFrom;
  level.window = system.openWindow(screenRect);
  if (level.window < 0) return false;
  // The window's own pixels, drawn on in the system's coordinates.
  const double scale = system.deviceScale();
  const CRect pixels = pixelsRounded(screenRect, scale);
  level.canvas =
      new COffscreenContext(nullptr, pixels.width(), pixels.height(), scheme.backgroundColor);
  if (cairo_surface_t* surface = level.canvas->getSurface())
    cairo_surface_set_device_scale(surface, scale, scale);
  // The level is pushed only after its window opened, so closeLevelsAbove never meets a level
  // without a window.
  levels.push_back(std::move(level));
  return true;
}

// Pops from the top, so sub-menus close before their parents. A keep of 1 leaves only the root.
void PopupMenuSession::closeLevelsAbove(size_t keep) {
  while (levels.size() > keep) {
    Level& level = levels.back();
    system.closeWindow(level.window);
    if (level.canvas) level.canvas->forget();
    levels.pop_back();
  }
}

void PopupMenuSession::openSubMenu(size_t level, int item) {
  // Any sub-menu already open from this level, with its descendants, closes first, so only one
  // chain of sub-menus exists at a time.
  closeLevelsAbove(level + 1);
  const Level& parent = levels[level];
  const PopupMenuItem& entry = parent.menu->items[static_cast<size_t>(item)];
  // An item whose subMenu index is negative or beyond subMenus opens nothing, and neither does an
  // empty sub-menu.
  if (entry.subMenu < 0 || static_cast<size_t>(entry.subMenu) >= parent.menu->subMenus.size())
    return;
  PopupMenu& menu = *parent.menu->subMenus[static_cast<size_t>(entry.subMenu)];
  if (menu.items.empty()) return;
  const PopupMenuLayout layout = layoutPopupMenu(menu, scheme, *measure);
  // The item's top on screen is the window top plus the item's layout top minus the level's
  // scroll. For example, 300 + 60 - 20 = 340, and placeSubMenu lines the new window up with that.
  const long itemTop =
      parent.screenRect.top + parent.layout.items[static_cast<size_t>(item)].top - parent.scroll;
  const CRect where = placeSubMenu(windowSizeFor(layout), parent.screenRect, itemTop, workArea);
  openLevel(menu, where, item);
}

PopupMenuSession::Hit PopupMenuSession::hitTest(CPoint screen) const {
  // The search runs from the topmost level down, so a sub-menu window overlapping its parent wins
  // the hit.
  for (size_t l = levels.size(); l-- > 0;) {
    const Level& level = levels[l];
    if (!level.screenRect.pointInside(screen)) continue;
    // Adding scroll turns a window-relative point into layout (content) coordinates, which is how
    // the item rects are stored.
    const CPoint local(screen.h - level.screenRect.left,
                       static_cast<std::int32_t>(screen.v - level.screenRect.top + level.scroll));
    for (size_t i = 0; i < level.layout.items.size(); ++i)
      if (level.layout.items[i].pointInside(local))
        return {static_cast<int>(l), static_cast<int>(i)};
    // The point is inside this window but on no item rect: the level is reported with item -1.
    return {static_cast<int>(l), -1};
  }
  // The default Hit of level -1 means outside every menu window.
  return {};
}

void PopupMenuSession::highlight(size_t level, int item) {
  // An unchanged highlight returns early, so repeated motion over one item causes no repaint.
  if (levels[level].highlighted == item) return;
  levels[level].highlighted = item;
  levels[level].needsPaint = true;
}

void PopupMenuSession::scrollBy(size_t level, long pixels) {
  Level& l = levels[level];
  // most is the largest scroll. With content 900 and window 800 it is 100, and a request for 80 +
  // 60 is clamped to 100.
  const long most = std::max(0L, l.layout.contentHeight - l.screenRect.height());
  const long scroll = std::clamp(l.scroll + pixels, 0L, most);
  if (scroll == l.scroll) return;
  l.scroll = scroll;
  l.needsPaint = true;
  // Sub-menus were placed using the old scroll, so they are closed rather than left pointing at
  // the wrong item.
  closeLevelsAbove(level + 1);
}

void PopupMenuSession::ensureVisible(size_t level, int item) {
  // Item -1 means no highlight, so there is nothing to bring into view.
  if (item < 0) return;
  Level& l = levels[level];
  const CRect& r = l.layout.items[static_cast<size_t>(item)];
  // An item above the view scrolls up by the gap. An item below scrolls down until its bottom
  // meets the window's: with scroll 0, height 100 and an item bottom of 130, it scrolls 30.
  if (r.top < l.scroll)
    scrollBy(level, r.top - l.scroll);
  else if (r.bottom > l.scroll + l.screenRect.height())
    scrollBy(level, r.bottom - (l.scroll + l.screenRect.height()));
}

// Items that are not selectable are ignored, and sub-menu items open their sub-menu instead of
// ending the menu. Otherwise the choice is stored and done is set; the next check in pump then
// closes the windows.
void PopupMenuSession::choose(size_t level, int item) {
  const PopupMenu& menu = *levels[level].menu;
  const PopupMenuItem& entry = menu.items[static_cast<size_t>(item)];
  if (!entry.selectable()) return;
  if (entry.subMenu >= 0) {
    openSubMenu(level, item);
    return;
  }
  choice = PopupChoice{menu.menuID, entry.entryIndex};
  done = true;
}

void PopupMenuSession::handle(const PopupEvent& event) {
  switch (event.type) {
    // A cancel from the window system ends the menu through cancelled, so result() gives nothing.
    case PopupEvent::kCancel:
      cancelled = true;
      break;
    case PopupEvent::kKeyPress:
      handleKey(event);
      break;
    default:
      // Every event type other than cancel and key press is treated as pointer input.
      handlePointer(event);
      break;
  }
}

void PopupMenuSession::handlePointer(const PopupEvent& event) {
  const Hit hit = hitTest(event.screen);
  if (event.type == PopupEvent::kWheel) {
    // The wheel scrolls whichever level is under the pointer. A positive wheel value gives a
    // negative pixel count, moving the content back toward its top.
    if (hit.level >= 0)
      scrollBy(static_cast<size_t>(hit.level),
               static_cast<long>(-event.wheel * kWheelLines * COptionMenuScheme::kItemHeight));
    return;
  }
  if (event.type == PopupEvent::kButtonPress) {
    // A press outside every menu window dismisses the menu.
    if (hit.level < 0) {
      // done without a stored choice, so result() reports no choice for this dismissal.
      done = true;
      return;
    }
    // A press on a menu window arms the following release to choose.
    armed = true;
  }
  if (hit.level < 0) return;
  const auto level = static_cast<size_t>(hit.level);
  // A move to a different level or item only arms the menu when a previous hover was already
  // inside a window. The first report after opening starts from the default Hit and does not arm.
  if (hit.item != lastHover.item || hit.level != lastHover.level) {
    if (event.type == PopupEvent::kMotion && lastHover.level >= 0) armed = true;
    lastHover = hit;
  }
  const PopupMenu& menu = *levels[level].menu;
  const bool selectable = hit.item >= 0 && menu.items[static_cast<size_t>(hit.item)].selectable();
  // Separators, disabled entries and the gaps between items clear the highlight instead of keeping
  // the old one.
  highlight(level, selectable ? hit.item : -1);
  if (selectable) {
    const PopupMenuItem& item = menu.items[static_cast<size_t>(hit.item)];
    // If this item's sub-menu is already the next level, it is not reopened, which would otherwise
    // close and reopen its windows on every motion.
    const bool childShown = levels.size() > level + 1 && levels[level + 1].openedFrom == hit.item;
    // Hovering a plain item closes any sub-menu opened from its level.
    if (item.subMenu >= 0 && !childShown)
      openSubMenu(level, hit.item);
    else if (item.subMenu < 0)
      closeLevelsAbove(level + 1);
  }
  // Only a primary-button release that is armed and lands on a selectable item without a sub-menu
  // makes the choice.
  if (event.type == PopupEvent::kButtonRelease && event.button == kPrimaryButton && armed &&
      selectable && menu.items[static_cast<size_t>(hit.item)].subMenu < 0)
    choose(level, hit.item);
}

// Works on the topmost level only. Without a highlight, the search starts just before the first
// item going down, or just after the last going up: with 5 items and direction -1 it tries 4
// first. Items that cannot be selected are skipped, and at either end the highlight stays put
// without wrapping.
void PopupMenuSession::moveHighlight(int direction) {
  const size_t level = levels.size() - 1;
  const PopupMenu& menu = *levels[level].menu;
  const int count = static_cast<int>(menu.items.size());
  int item = levels[level].highlighted;
  if (item < 0) item = direction > 0 ? -1 : count;
  for (int next = item + direction; next >= 0 && next < count; next += direction) {
    if (menu.items[static_cast<size_t>(next)].selectable()) {
      highlight(level, next);
      ensureVisible(level, next);
      return;
    }
  }
}

void PopupMenuSession::handleKey(const PopupEvent& event) {
  // Every key acts on the topmost open level.
  const size_t level = levels.size() - 1;
  const int item = levels[level].highlighted;
  switch (event.virt) {
    case VKEY_ESCAPE:
      done = true;
      break;
    case VKEY_UP:
      moveHighlight(-1);
      break;
    case VKEY_DOWN:
      moveHighlight(1);
      break;
    case VKEY_LEFT:
      // Left closes the top sub-menu but never the root.
      if (levels.size() > 1) closeLevelsAbove(level);
      break;
    case VKEY_RIGHT:
      if (item >= 0 && levels[level].menu->items[static_cast<size_t>(item)].subMenu >= 0) {
        openSubMenu(level, item);
        // After Right opens a sub-menu, its first selectable item is highlighted. If openSubMenu
        // added no level, nothing moves.
        if (levels.size() > level + 1) moveHighlight(1);
      }
      break;
    case VKEY_RETURN:
    case VKEY_ENTER:
    case VKEY_SPACE:
      if (item >= 0) {
        choose(level, item);
        // When choosing opened a sub-menu instead of ending the menu, its first selectable item is
        // highlighted as with Right.
        if (!done && levels.size() > level + 1) moveHighlight(1);
      }
      break;
    default:
      break;
  }
}

// Only levels marked needsPaint are redrawn. Each is cleared to the background over its size in
// points, drawn at its scroll and highlight, synchronized, and handed to the window system.
void PopupMenuSession::paint() {
  for (Level& level : levels) {
    if (!level.needsPaint || !level.canvas) continue;
    level.needsPaint = false;
    level.canvas->setFillColor(scheme.backgroundColor);
    level.canvas->fillRect(CRect(0, 0, level.screenRect.width(), level.screenRect.height()));
    paintPopupMenu(*level.menu, level.layout, level.scroll, level.highlighted, scheme,
                   *level.canvas);
    level.canvas->synchronizeCGContext();
    system.show(level.window, level.canvas->getSurface());
  }
}
