// Pop-up menu windows on Windows: top-level pop-up windows of our own class,
// owned by the host's top-level window, showing the images the menu paints.
// The first window holds the mouse capture and the keyboard focus while the
// menu is open; everything the user does arrives at its window procedure,
// which only records it for the menu's next poll. The menu ends when the
// capture or the application's activation goes elsewhere, or the host's
// window goes.
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <memory>

#include "gui/core/popup_window_system.h"

class Win32PopupWindows : public PopupWindowSystem {
 public:
  // Null when the window class cannot be registered, with `status` saying
  // so. `hostWindow` is the host's window the editor is shown in (or null).
  static std::unique_ptr<Win32PopupWindows> create(HWND hostWindow, PlatformStatus& status);
  ~Win32PopupWindows() override;

  bool begin() override;
  CRect workArea(const CRect& editorArea) override;
  long openWindow(const CRect& screenRect) override;
  void closeWindow(long window) override;
  void show(long window, cairo_surface_t* image) override;
  bool nextEvent(PopupEvent& event, int timeoutMs) override;
  void end() override;

 private:
  struct Window {
    HWND handle = nullptr;
    cairo_surface_t* image = nullptr;  // the last shown, to paint again
  };

  Win32PopupWindows(ATOM menuClass, HWND hostWindow);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool isOurs(HWND window) const;
  void record(const PopupEvent& event);
  void recordPointer(HWND window, PopupEvent::Type type, LPARAM lParam, int button);
  void takeInput(HWND window);
  void destroy(Window& window);
  // Handles what Windows has for our windows alone, for up to `timeoutMs`.
  void pumpOwnMessages(int timeoutMs);

  ATOM menuClass;
  HWND hostWindow;
  HWND owner;
  std::map<long, Window> windows;
  long nextId = 1;
  HWND inputWindow = nullptr;  // holds the capture and the focus
  HWND previousFocus = nullptr;
  bool active = false;
  bool ending = false;
  std::deque<PopupEvent> events;
};
