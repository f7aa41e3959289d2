// A pop-up window system without a display: windows are rectangles, shown
// images are kept, and the input is a queue the test fills. When the queue
// runs dry `whenIdle` may add more; if it adds nothing, no input has come
// (the menu stays open until the next pump). After a thousand dry reads the
// menu is cancelled, so a test can never hang.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "gui/core/popup_window_system.h"

class HeadlessPopupWindows : public PopupWindowSystem {
 public:
  ~HeadlessPopupWindows() override;

  bool begin() override;
  CRect workArea(const CRect& editorArea) override;
  long openWindow(const CRect& screenRect) override;
  void closeWindow(long window) override;
  void show(long window, cairo_surface_t* image) override;
  bool nextEvent(PopupEvent& event, int timeoutMs) override;
  void end() override;

  // Installs a factory that hands out `next` (once) for the next menu.
  static void installFor(HeadlessPopupWindows* next);

  // Screen rectangle of each open window, by id.
  std::map<long, CRect> windows;
  // Every window ever opened, in order.
  std::vector<CRect> opened;
  // Copy of the last image shown in each window.
  std::map<long, cairo_surface_t*> images;
  std::deque<PopupEvent> events;
  std::function<void(HeadlessPopupWindows&)> whenIdle;
  CRect screen{0, 0, 1920, 1080};
  bool grabbed = false;
  bool refuseGrab = false;
  int ends = 0;
  // The editor area the last workArea call asked about.
  CRect askedEditorArea;

 private:
  static constexpr int kMostIdleCalls = 1000;
  long nextId = 1;
  int idleCalls = 0;
};

// Small helpers to script the input.
PopupEvent popupKey(unsigned char virt);
PopupEvent popupPointer(PopupEvent::Type type, CPoint screen, int button = 1);
