// The top-level window that holds a plug-in's editor: an X11 window, or on
// Windows a window of its own class (gui_window_win32.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct _XDisplay;

// Throws HostError unless $DISPLAY names an X display that lets us in; checked
// before a plug-in is loaded, since some assert on a display when they start.
// (Windows always has its desktop.)
void requireXDisplay();

class GuiWindow {
 public:
  // Opens the display named by $DISPLAY and maps a fixed-size window.
  // Throws HostError when there is no display. On Windows, with
  // VSTHOST_PRINT_KEYS set, it prints each key that reaches it (the keys an
  // editor does not use go to its parent) on stderr.
  GuiWindow(const std::string& title, int widthPx, int heightPx);
  ~GuiWindow();
  GuiWindow(const GuiWindow&) = delete;
  GuiWindow& operator=(const GuiWindow&) = delete;

  // The window id (the HWND on Windows) handed to the editor as its parent.
  std::uintptr_t id() const { return window_; }
  void resize(int widthPx, int heightPx);
  // Whether anything (an editor's window) lives inside the window.
  bool hasChildWindow();
  // Handles the window's events, waiting up to `timeout` for them. Returns
  // false once the user has closed the window.
  bool handleEvents(std::chrono::milliseconds timeout);

 private:
  void setFixedSize(int widthPx, int heightPx);

  _XDisplay* display_ = nullptr;  // X11 only
  std::uintptr_t window_ = 0;
  unsigned long deleteAtom_ = 0;  // X11 only
  bool printKeys_ = false;        // Windows only
  bool open_ = true;

  friend struct GuiWindowEvents;
};
