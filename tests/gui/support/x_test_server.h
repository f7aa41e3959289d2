// A private X server for GUI tests (Xvfb on a free display number, found
// through -displayfd) and a client on it that plays the user and the host:
// it makes parent windows, sends pointer and keys through XTest, reads
// pixels back, counts the server's clients and saves screenshots.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class XTestServer {
 public:
  // A 1024x768 screen of `depth` bits (8, 15, 16, 24 or 30).
  explicit XTestServer(int depth = 24);
  ~XTestServer();
  XTestServer(const XTestServer&) = delete;
  XTestServer& operator=(const XTestServer&) = delete;

  bool running() const { return !name.empty(); }
  const std::string& displayName() const { return name; }

 private:
  pid_t pid = -1;
  std::string name;
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

class XTestClient {
 public:
  explicit XTestClient(const std::string& displayName);
  ~XTestClient();
  XTestClient(const XTestClient&) = delete;
  XTestClient& operator=(const XTestClient&) = delete;

  xcb_connection_t* connection() const { return conn; }
  xcb_window_t root() const { return screen->root; }
  // A mapped top-level window at (x, y), as a host's editor window.
  xcb_window_t createWindow(int x, int y, int width, int height);
  void destroyWindow(xcb_window_t window);
  // How many child windows `window` has; -1 when it is gone.
  int childCount(xcb_window_t window);
  // Round trip: everything sent before has been processed by the server.
  void sync();

  // Pointer and keys, in root coordinates.
  void movePointer(int x, int y);
  void pressButton(int button);
  void releaseButton(int button);
  void click(int x, int y, int button = 1);
  void pressKey(std::uint32_t keysym);
  void releaseKey(std::uint32_t keysym);
  void tapKey(std::uint32_t keysym);

  // Pixels read back are decoded from the window's layout (16, 24 or 30
  // bits) to 8 bits per channel.
  Rgb pixel(xcb_window_t window, int x, int y);
  // An area's pixels as 0xRRGGBB, row by row; empty when unreadable.
  std::vector<std::uint32_t> pixels(xcb_window_t window, int x, int y, int width, int height);
  // Mean of red + green + blue over an area, and a hash of its pixels.
  double brightness(xcb_window_t window, int x, int y, int width, int height);
  std::uint64_t areaHash(xcb_window_t window, int x, int y, int width, int height);
  bool savePng(xcb_window_t window, const std::string& path);
  // Clients connected to the server, and the resources they hold (X-Resource).
  int clientCount();
  long resourceCount();
  // The top-level child of `parent` that holds the window, or none.
  xcb_window_t firstChild(xcb_window_t parent);
  // The top-level window whose name is `title`, or none.
  xcb_window_t findWindow(const std::string& title);
  // Where a window's top-left corner is on the screen.
  void rootPosition(xcb_window_t window, int& x, int& y);

 private:
  std::uint8_t keycodeFor(std::uint32_t keysym);

  xcb_connection_t* conn = nullptr;
  xcb_screen_t* screen = nullptr;
};

// What a host offers an editor under test: a private X server that this
// process's DISPLAY names (editors connect to it), a user on it, and a
// mapped host window at (x, y). Nothing is there when Xvfb is missing.
class HostDisplay {
 public:
  HostDisplay(int x, int y, int width, int height, int depth = 24);
  bool ready() const { return server.running(); }

  XTestServer server;
  std::unique_ptr<XTestClient> user;
  xcb_window_t parent = XCB_NONE;
};
