// The editor is a guest in the host's window: keys belong to the host
// unless a view of ours needs them. The window selects key events and holds
// the X input focus only while such a view is focused; then keys no view
// handles are sent on to the window that had the focus, and the focus goes
// back to that window when the view lets go.
#pragma once

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>

class X11KeyboardFocus {
 public:
  X11KeyboardFocus(xcb_connection_t* connection, xcb_window_t window, xcb_window_t parent,
                   std::uint32_t eventMask)
      : connection(connection), window(window), parent(parent), eventMask(eventMask) {}

  // Takes the focus from whichever window has it, or gives it back.
  void setWanted(bool wanted);
  bool holding() const { return held; }
  // A key press or release that no view of ours handled goes where it
  // would have gone without us (a release only if its press went).
  void forward(const xcb_key_press_event_t& key);
  // The focus went elsewhere without us giving it (the user clicked into
  // another window): nothing to give back any more.
  void handleFocusOut(const xcb_focus_out_event_t& event);

 private:
  void selectKeys(bool on);
  // Where keys go that we do not keep: the window that had the focus, or
  // our parent when the focus followed the pointer.
  xcb_window_t hostTarget() const;

  xcb_connection_t* connection;
  xcb_window_t window;
  xcb_window_t parent;
  std::uint32_t eventMask;  // the window's events without keys
  xcb_window_t previous = XCB_NONE;
  bool held = false;
  std::bitset<256> forwardedPresses;  // by keycode, until their release
};
