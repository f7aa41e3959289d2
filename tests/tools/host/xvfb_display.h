// A private X server for GUI tests, and the few X requests a test needs.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

// Starts Xvfb on a free display number (it picks one and reports it through
// -displayfd) and stops it at the end.
class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// A client connection used to find, measure, photograph and close windows.
class XClient {
 public:
  explicit XClient(const std::string& displayName);
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // The top-level window with this title, waiting up to `timeoutSeconds`; 0 if none.
  unsigned long waitForWindow(const std::string& title, double timeoutSeconds);
  bool windowExists(unsigned long window);
  void windowSize(unsigned long window, int& widthPx, int& heightPx);
  // What a window manager sends when the user clicks the close button.
  void requestClose(unsigned long window);
  // Saves the window as a PNG with ImageMagick's import, when it is installed.
  bool screenshot(unsigned long window, const std::string& pngPath);

 private:
  _XDisplay* display_ = nullptr;
  std::string displayName_;
};
