// A private X server for GUI tests, and the few X requests a test needs.
#pragma once

#include <sys/types.h>

#include <string>

#include "x_test_server.h"

struct _XDisplay;

// A private X server on a free display number (found through -displayfd).
class XvfbDisplay : public XTestServer {
 public:
  const std::string& name() const { return displayName(); }  // ":N"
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
