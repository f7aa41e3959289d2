// One pop-up of an option menu from opening to the choice: the menu windows
// (the first one and any open sub-menus), the highlighted items, and the
// pointer, wheel and key input that moves them, until an item is chosen or
// the menu is dismissed. Windows and input come from a PopupWindowSystem.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "gui/controls/popup_menu_layout.h"
#include "gui/core/popup_window_system.h"

class COffscreenContext;

// The item the user chose: its entry in the option menu whose pop-up id is `menuID`.
struct PopupChoice {
  short menuID = 0;
  int entryIndex = 0;
};

class PopupMenuSession {
 public:
  // `idle` runs while no input arrives (it keeps the host and editor alive).
  // Positions are the system's; the windows are drawn at its device scale.
  PopupMenuSession(PopupWindowSystem& system, PopupMenu& root, COptionMenuScheme& scheme,
                   std::function<void()> idle);
  ~PopupMenuSession();

  // Shows the menu below `anchor` (screen coordinates) inside the monitor
  // that holds `editorArea` and tracks it until a choice, or none.
  std::optional<PopupChoice> run(CPoint anchor, const CRect& editorArea, int currentIndex);
  // Ends the tracking at once, without a choice (callable from `idle`).
  void cancel() { cancelled = true; }

  // Milliseconds to wait for input before running `idle`.
  static constexpr int kIdleIntervalMs = 20;

 private:
  struct Level {
    PopupMenu* menu = nullptr;
    PopupMenuLayout layout;
    CRect screenRect;
    long window = -1;
    int highlighted = -1;
    long scroll = 0;
    // The item of the level above that opened this one.
    int openedFrom = -1;
    COffscreenContext* canvas = nullptr;
    bool needsPaint = true;
  };
  struct Hit {
    int level = -1;
    int item = -1;
  };

  bool openLevel(PopupMenu& menu, const CRect& screenRect, int openedFrom);
  void closeLevelsAbove(size_t keep);
  void openSubMenu(size_t level, int item);
  Hit hitTest(CPoint screen) const;
  CPoint windowSizeFor(const PopupMenuLayout& layout) const;
  void highlight(size_t level, int item);
  void scrollBy(size_t level, long pixels);
  void ensureVisible(size_t level, int item);
  void moveHighlight(int direction);
  void handle(const PopupEvent& event);
  void handlePointer(const PopupEvent& event);
  void handleKey(const PopupEvent& event);
  void choose(size_t level, int item);
  void paint();

  PopupWindowSystem& system;
  PopupMenu& root;
  COptionMenuScheme& scheme;
  std::function<void()> idle;
  COffscreenContext* measure = nullptr;
  std::vector<Level> levels;
  CRect workArea;
  std::optional<PopupChoice> choice;
  bool done = false;
  bool cancelled = false;
  // A release chooses only after the pointer moved over the items or was
  // pressed on them, not as the end of the click that opened the menu.
  bool armed = false;
  Hit lastHover;
};
