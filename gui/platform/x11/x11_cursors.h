// Cursor shapes by type, loaded from the cursor theme (or the core cursor
// font) on first use and freed with the window.
#pragma once

#include <xcb/xcb.h>

#include <array>

#include "gui/core/cdraw_types.h"

struct xcb_cursor_context_t;

class X11Cursors {
 public:
  X11Cursors(xcb_connection_t* connection, xcb_screen_t* screen)
      : connection(connection), screen(screen) {}
  ~X11Cursors();
  X11Cursors(const X11Cursors&) = delete;
  X11Cursors& operator=(const X11Cursors&) = delete;

  // XCB_NONE (the parent's cursor) when no shape could be loaded.
  xcb_cursor_t cursorFor(CCursorType type);

 private:
  static constexpr int kShapes = 8;
  static int shapeOf(CCursorType type);

  xcb_connection_t* connection;
  xcb_screen_t* screen;
  xcb_cursor_context_t* context = nullptr;
  bool contextTried = false;
  std::array<xcb_cursor_t, kShapes> loaded{};
  std::array<bool, kShapes> tried{};
};
