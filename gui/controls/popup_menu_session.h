// One pop-up of an option menu from opening to the choice: the menu windows
// (the first one and any open sub-menus), the highlighted items, and the
// pointer, wheel and key input that moves them, until an item is chosen or
// the menu is dismissed. Windows and input come from a PopupWindowSystem.
// Nothing here waits: the owner opens the menu, then pumps it whenever it
// may have input (every idle pass of the editor) until it has finished.
#pragma once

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
  // Positions are the system's; the windows are drawn at its device scale.
  PopupMenuSession(PopupWindowSystem& system, PopupMenu& root, COptionMenuScheme& scheme);
  // Closes the windows and releases the grab if the menu is still open.
  ~PopupMenuSession();

  // Takes the grab and shows the menu below `anchor` (screen coordinates)
  // inside the monitor that holds `editorArea`; false when it cannot be shown.
  bool open(CPoint anchor, const CRect& editorArea, int currentIndex);
  // Handles the input that has arrived (a bounded amount), then repaints
  // what changed. Once finished, the windows are closed and the grab is gone.
  void pump();
  bool finished() const { return done || cancelled; }
  // The item chosen, once finished; none for a dismissal or a cancel.
  std::optional<PopupChoice> result() const { return cancelled ? std::nullopt : choice; }
  // Ends the menu at once, without a choice.
  void cancel();

  // The most input one pump handles, so a flood cannot hold the host's thread.
  static constexpr int kMaxEventsPerPump = 256;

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
  void close();

  PopupWindowSystem& system;
  PopupMenu& root;
  COptionMenuScheme& scheme;
  COffscreenContext* measure = nullptr;
  std::vector<Level> levels;
  CRect workArea;
  std::optional<PopupChoice> choice;
  bool done = false;
  bool cancelled = false;
  bool closed = false;
  // A release chooses only after the pointer moved over the items or was
  // pressed on them, not as the end of the click that opened the menu.
  bool armed = false;
  Hit lastHover;
};
