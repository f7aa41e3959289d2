// The top-level X11 window that holds a plug-in's editor.
#pragma once

#include <chrono>
#include <string>

struct _XDisplay;

// Throws HostError unless $DISPLAY names an X display that lets us in; checked
// before a plug-in is loaded, since some assert on a display when they start.
void requireXDisplay();

class GuiWindow {
 public:
  // Opens the display named by $DISPLAY and maps a fixed-size window.
  // Throws HostError when there is no display.
  GuiWindow(const std::string& title, int widthPx, int heightPx);
  ~GuiWindow();
  GuiWindow(const GuiWindow&) = delete;
  GuiWindow& operator=(const GuiWindow&) = delete;

  // The window id handed to the editor as its parent.
  unsigned long id() const { return window_; }
  void resize(int widthPx, int heightPx);
  // Whether anything (an editor's window) lives inside the window.
  bool hasChildWindow();
  // Handles the window's events, waiting up to `timeout` for them. Returns
  // false once the user has closed the window.
  bool handleEvents(std::chrono::milliseconds timeout);

 private:
  void setFixedSize(int widthPx, int heightPx);

  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  unsigned long deleteAtom_ = 0;
  bool open_ = true;
};
