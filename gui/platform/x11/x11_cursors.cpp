/*
 * Maps each cursor type onto one of eight shape slots and loads a slot's cursor from the cursor
 * theme the first time it is asked for, trying the slot's names in order. Each slot is tried once:
 * a cursor that loaded and a slot where none did are both remembered. The cursor context is
 * created on the first request and shared by every slot; the destructor frees the loaded cursors
 * before the context.
 */
#include "gui/platform/x11/x11_cursors.h"

#include <xcb/xcb_cursor.h>

namespace {

// Theme names first, then names the core cursor font knows.
constexpr const char* kShapeNames[][3] = {
    {"left_ptr", "default", nullptr},               // arrow
    {"watch", "wait", nullptr},                     // busy
    {"sb_h_double_arrow", "ew-resize", nullptr},    // horizontal resize
    {"sb_v_double_arrow", "ns-resize", nullptr},    // vertical resize
    {"crosshair", "cross", nullptr},                // cross
    {"copy", "dnd-copy", "plus"},                   // copy
    {"not-allowed", "crossed_circle", "X_cursor"},  // no drop
    {"openhand", "grab", "hand2"},                  // hand
};

}  // namespace

int X11Cursors::shapeOf(CCursorType type) {
  // The cast lets type values that have no named constant, 4, 5 and 6, be matched; all three share
  // slot 4.
  switch (static_cast<int>(type)) {
    case kBusyCursorType:
      return 1;
    case kHorizontalResizeCursorType:
      return 2;
    case kVerticalResizeCursorType:
      return 3;
    case 4:
    case 5:
    case 6:
      return 4;
    case kCopyCursorType:
      return 5;
    case kNoDropCursorType:
      return 6;
    case kHandCursorType:
      return 7;
    // Any other type, the arrow among them, uses slot 0.
    default:
      return 0;
  }
}

X11Cursors::~X11Cursors() {
  for (xcb_cursor_t cursor : loaded)
    if (cursor != XCB_NONE) xcb_free_cursor(connection, cursor);
  if (context) xcb_cursor_context_free(context);
}

xcb_cursor_t X11Cursors::cursorFor(CCursorType type) {
  const int shape = shapeOf(type);
  // Because tried is set before loading, a slot where no name loaded returns the zero-initialised
  // XCB_NONE on every later call without a new attempt.
  if (tried[shape]) return loaded[shape];
  tried[shape] = true;
  if (!contextTried) {
    contextTried = true;
    // A failed context stays null and is not retried, so every slot returns XCB_NONE from then on.
    if (xcb_cursor_context_new(connection, screen, &context) < 0) context = nullptr;
  }
  if (!context) return XCB_NONE;
  for (const char* name : kShapeNames[shape]) {
    // Rows with fewer than three names end at nullptr.
    if (!name) break;
    const xcb_cursor_t cursor = xcb_cursor_load_cursor(context, name);
    if (cursor != XCB_NONE) {
      loaded[shape] = cursor;
      break;
    }
  }
  return loaded[shape];
}
