// x_test_drive: the GUI tests' X user, from the command line, for check
// scripts that drive another program (Qtractor, say) on a private X server.
// It talks to $DISPLAY; one action per run:
//   find TEXT [SECONDS]   waits for a viewable window whose name holds TEXT;
//                         prints "ID X Y WIDTH HEIGHT" (root coordinates)
//   tree [ID]             prints the window tree under ID (default the root)
//   click X Y [BUTTON] [COUNT]
//                         COUNT clicks (a double click is 2) at root
//                         position X, Y
//   drag X1 Y1 X2 Y2 [STEPS]
//                         presses button 1 at the first point and moves to
//                         the second in STEPS moves, 30 ms apart
//   keys KEY...           taps each KEY in turn; a KEY is a letter or digit,
//                         space, Return, Escape, Tab, Up, Down, Left, Right, Delete
//                         or F1..F12, with ctrl+, shift+ or alt+ before it
//   png ID|root FILE      saves a window's pixels as a PNG
//   hash ID X Y W H       prints a hash of an area of a window's pixels
//   close ID              asks a top-level window to close, as a window
//                         manager's close button does (WM_DELETE_WINDOW)
// Exits 1 when the action fails (no such window, no display).
#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "x_test_server.h"

namespace {

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
  bool viewable = false;
};

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::string windowName(xcb_connection_t* conn, xcb_window_t window) {
  Reply<xcb_get_property_reply_t> name(
      xcb_get_property_reply(
          conn,
          xcb_get_property(conn, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
          nullptr),
      &std::free);
  if (!name) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(name.get())),
                     xcb_get_property_value_length(name.get()));
}

std::optional<Geometry> geometryOf(XTestClient& x, xcb_window_t window) {
  xcb_connection_t* conn = x.connection();
  Reply<xcb_get_geometry_reply_t> size(
      xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr), &std::free);
  Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr),
      &std::free);
  if (!size || !attributes) return std::nullopt;
  Geometry g;
  x.rootPosition(window, g.x, g.y);
  g.width = size->width;
  g.height = size->height;
  g.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  return g;
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* conn, xcb_window_t window) {
  Reply<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr), &std::free);
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Depth first, the topmost sibling last as X stacks them.
xcb_window_t findViewable(XTestClient& x, xcb_window_t under, const std::string& text) {
  for (xcb_window_t child : childrenOf(x.connection(), under)) {
    const auto g = geometryOf(x, child);
    if (!g || !g->viewable) continue;
    if (windowName(x.connection(), child).find(text) != std::string::npos) return child;
    if (xcb_window_t found = findViewable(x, child, text)) return found;
  }
  return XCB_NONE;
}

void printTree(XTestClient& x, xcb_window_t window, int depth) {
  const auto g = geometryOf(x, window);
  if (!g) return;
  std::printf("%*s0x%x %d %d %d %d %s \"%s\"\n", 2 * depth, "", window, g->x, g->y, g->width,
              g->height, g->viewable ? "viewable" : "hidden",
              windowName(x.connection(), window).c_str());
  for (xcb_window_t child : childrenOf(x.connection(), window)) printTree(x, child, depth + 1);
}

std::optional<std::uint32_t> keysymOf(const std::string& name) {
  static const std::vector<std::pair<std::string, std::uint32_t>> named = {
      {"Return", XK_Return}, {"Escape", XK_Escape},  {"Tab", XK_Tab},       {"Up", XK_Up},
      {"Down", XK_Down},     {"Left", XK_Left},      {"Right", XK_Right},   {"Delete", XK_Delete},
      {"space", XK_space},   {"ctrl", XK_Control_L}, {"shift", XK_Shift_L}, {"alt", XK_Alt_L}};
  for (const auto& [text, keysym] : named)
    if (name == text) return keysym;
  if (name.size() == 1 && (std::isalnum(static_cast<unsigned char>(name[0])) != 0))
    return static_cast<std::uint32_t>(std::tolower(static_cast<unsigned char>(name[0])));
  if (name.size() >= 2 && name[0] == 'F') {
    const int number = std::atoi(name.c_str() + 1);
    if (number >= 1 && number <= 12) return XK_F1 + static_cast<std::uint32_t>(number - 1);
  }
  return std::nullopt;
}

// "ctrl+shift+s": modifiers held around the last key.
bool tapCombination(XTestClient& x, const std::string& combination) {
  std::vector<std::uint32_t> keys;
  std::size_t start = 0;
  while (start <= combination.size()) {
    const std::size_t end = combination.find('+', start);
    const auto keysym = keysymOf(combination.substr(start, end - start));
    if (!keysym) return false;
    keys.push_back(*keysym);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (std::uint32_t key : keys) x.pressKey(key);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) x.releaseKey(*key);
  return true;
}

xcb_atom_t atom(xcb_connection_t* conn, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr),
      &std::free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

bool askToClose(XTestClient& x, xcb_window_t window) {
  xcb_connection_t* conn = x.connection();
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom(conn, "WM_PROTOCOLS");
  message.data.data32[0] = atom(conn, "WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  const xcb_void_cookie_t sent = xcb_send_event_checked(conn, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                                        reinterpret_cast<const char*>(&message));
  Reply<xcb_generic_error_t> error(xcb_request_check(conn, sent), &std::free);
  return !error;
}

xcb_window_t windowArgument(XTestClient& x, const std::string& text) {
  return text == "root" ? x.root() : static_cast<xcb_window_t>(std::stoul(text, nullptr, 0));
}

int run(const std::vector<std::string>& args) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || args.empty()) return 2;
  // (XTestClient expects a server that answers.)
  xcb_connection_t* probe = xcb_connect(display, nullptr);
  const bool reachable = xcb_connection_has_error(probe) == 0;
  xcb_disconnect(probe);
  if (!reachable) {
    std::fprintf(stderr, "x_test_drive: cannot open display %s\n", display);
    return 1;
  }
  XTestClient x(display);
  const std::string& action = args[0];
  const auto number = [&](std::size_t i, int fallback) {
    return i < args.size() ? std::stoi(args[i]) : fallback;
  };
  if (action == "find" && args.size() >= 2) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(number(2, 0));
    for (;;) {
      // A connection of its own for each look: one held through the other
      // program's start has been seen to miss its window for minutes.
      XTestClient look(display);
      if (xcb_window_t window = findViewable(look, look.root(), args[1])) {
        if (const auto g = geometryOf(look, window)) {
          std::printf("0x%x %d %d %d %d\n", window, g->x, g->y, g->width, g->height);
          return 0;
        }
      }
      if (std::chrono::steady_clock::now() >= deadline) return 1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  if (action == "tree") {
    printTree(x, args.size() >= 2 ? windowArgument(x, args[1]) : x.root(), 0);
    return 0;
  }
  if (action == "click" && args.size() >= 3) {
    for (int i = 0; i < number(4, 1); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(80));
      x.click(number(1, 0), number(2, 0), number(3, 1));
    }
    return 0;
  }
  if (action == "drag" && args.size() >= 5) {
    const int x1 = number(1, 0), y1 = number(2, 0), x2 = number(3, 0), y2 = number(4, 0);
    const int steps = std::max(1, number(5, 10));
    x.movePointer(x1, y1);
    x.pressButton(1);
    for (int step = 1; step <= steps; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      x.movePointer(x1 + (x2 - x1) * step / steps, y1 + (y2 - y1) * step / steps);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    x.releaseButton(1);
    return 0;
  }
  if (action == "keys" && args.size() >= 2) {
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (!tapCombination(x, args[i])) {
        std::fprintf(stderr, "x_test_drive: unknown key %s\n", args[i].c_str());
        return 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }
  if (action == "hash" && args.size() >= 6) {
    std::printf("%016llx\n", static_cast<unsigned long long>(
                                 x.areaHash(windowArgument(x, args[1]), number(2, 0), number(3, 0),
                                            number(4, 0), number(5, 0))));
    return 0;
  }
  if (action == "close" && args.size() >= 2)
    return askToClose(x, windowArgument(x, args[1])) ? 0 : 1;
  if (action == "png" && args.size() >= 3)
    return x.savePng(windowArgument(x, args[1]), args[2]) ? 0 : 1;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 2;
  try {
    status = run({argv + 1, argv + argc});
  } catch (const std::exception&) {  // a number that is none
  }
  if (status == 2)
    std::fprintf(stderr, "x_test_drive: see the usage at the top of x_test_drive.cpp\n");
  return status;
}
