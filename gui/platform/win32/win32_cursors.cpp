/*
 * Maps the toolkit's cursor types to shared system cursors; any type not listed gets the arrow.
 */
#include "gui/platform/win32/win32_cursors.h"

HCURSOR cursorFor(CCursorType type) {
  LPCWSTR shape = IDC_ARROW;
  switch (static_cast<int>(type)) {
    case kBusyCursorType:
      shape = IDC_WAIT;
      break;
    case kHorizontalResizeCursorType:
      shape = IDC_SIZEWE;
      break;
    case kVerticalResizeCursorType:
      shape = IDC_SIZENS;
      break;
    case 4:  // the diagonal and move shapes of older toolkits: a cross, as on X11
    case 5:
    case 6:
      shape = IDC_CROSS;
      break;
    case kCopyCursorType:
      shape = IDC_UPARROW;
      break;
    case kNoDropCursorType:
      shape = IDC_NO;
      break;
    case kHandCursorType:
      shape = IDC_HAND;
      break;
    default:
      break;
  }
  // A null module handle loads a predefined system cursor, which Windows shares and owns.
  return LoadCursorW(nullptr, shape);
}
