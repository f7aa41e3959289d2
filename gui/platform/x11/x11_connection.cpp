/*
 * Opens the default display and finds screens in the setup data the server sent when connecting,
 * without further requests.
 */
#include "gui/platform/x11/x11_connection.h"

XcbConnection openX11Connection(int* screenNumber) {
  XcbConnection connection(xcb_connect(nullptr, screenNumber));
  // xcb_connect returns an object even on failure, so an errored connection is dropped and null
  // returned.
  if (xcb_connection_has_error(connection.get())) return nullptr;
  return connection;
}

xcb_screen_t* screenNumbered(xcb_connection_t* connection, int number) {
  auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  return it.rem ? it.data : nullptr;
}

xcb_screen_t* screenWithRoot(xcb_connection_t* connection, xcb_window_t root) {
  for (auto s = xcb_setup_roots_iterator(xcb_get_setup(connection)); s.rem; xcb_screen_next(&s))
    if (s.data->root == root) return s.data;
  return nullptr;
}
