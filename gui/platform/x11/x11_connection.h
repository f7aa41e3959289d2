// A connection of our own to the X server DISPLAY names, and the screens on it.
#pragma once

#include <xcb/xcb.h>

#include <memory>

struct XcbDisconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnection = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// Null when no server answers; `screenNumber`, when given, receives the
// screen the display names.
XcbConnection openX11Connection(int* screenNumber = nullptr);
// The screen of this number, or of this root window; null when there is none.
xcb_screen_t* screenNumbered(xcb_connection_t* connection, int number);
xcb_screen_t* screenWithRoot(xcb_connection_t* connection, xcb_window_t root);
