// Enumerations shared by the drawing context, the views and the controls.
#pragma once

enum CDrawStyle { kDrawStyleStroked = 0, kDrawStyleFilled, kDrawStyleFilledAndStroked };

enum CHoriTxtAlign { kAlignLeft = 0, kAlignCenter, kAlignRight };

enum CLineStyle { kSolidLineStyle = 0, kDashedLineStyle };

// Only kAntialiasedDrawMode turns anti-aliasing on.
enum CDrawMode { kAliasedDrawMode = 0, kCopyMode = 0, kOrMode, kXorMode, kAntialiasedDrawMode };

enum CFont {
  kFontSystem = 0,
  kFontVeryBig,
  kFontBig,
  kFontNormal,
  kFontSmall,
  kFontSmaller,
  kFontVerySmall,
  kFontSymbol,
  kNumStandardFonts
};

enum CTxtFace { kBoldFontStyle = 1, kItalicFontStyle = 2, kUnderlineFontStyle = 4 };

// The mouse-button word: buttons and modifier keys, combined.
enum CButton {
  kMouseLeft = 1,
  kMouseMiddle = 2,
  kMouseRight = 4,
  kModShift = 8,
  kModCommand = 16,
  kModAlt = 32,
  kModControl = 64
};

// A control-click reads as a right click without the modifier: how the
// drawing context and the window-system layers report the buttons.
constexpr long controlClickAsRightClick(long buttons) {
  if ((buttons & kModControl) && (buttons & kMouseLeft))
    buttons = (buttons & ~(kModControl | kMouseLeft)) | kMouseRight;
  return buttons;
}

enum CMouseWheelAxis { kMouseWheelHorizontal = 0, kMouseWheelVertical = 1 };

enum CCursorType {
  kArrowCursorType = 0,
  kBusyCursorType,
  kHorizontalResizeCursorType,
  kVerticalResizeCursorType,
  kCopyCursorType = 7,
  kNoDropCursorType,
  kHandCursorType
};
