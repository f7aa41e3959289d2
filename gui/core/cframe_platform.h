// What the frame needs from the window system. The X11 layer implements it
// for a real window; HeadlessPlatform implements it on an image surface so
// the view tree can run without a display. Nothing here names a window
// system type.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "gui/core/cdraw_types.h"
#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/platform_status.h"

class CFramePlatform {
 public:
  virtual ~CFramePlatform() = default;

  // The surface idle and event drawing goes to (the window's back buffer),
  // sized like the frame; null when there is none.
  virtual cairo_surface_t* drawingSurface() = 0;
  // Shows on screen what was drawn into drawingSurface() inside `areas`
  // (frame coordinates).
  virtual void presentDrawing(const std::vector<CRect>& areas) = 0;

  // Pointer position relative to the frame's top-left corner.
  virtual CPoint pointerLocation() = 0;
  // Buttons and modifiers held now, as a kMouse*/kMod* word, before the
  // control-click rule of the drawing context is applied.
  virtual long pointerButtons() = 0;
  virtual void setCursor(CCursorType type) = 0;
  // False while the window is unmapped or iconified: idle then draws nothing.
  virtual bool isVisible() = 0;
  // Resizes the frame's own window; false when that is not possible.
  virtual bool resize(long width, long height) = 0;
  // Position of the frame's window in its parent window.
  virtual bool position(long& x, long& y) = 0;
  virtual bool moveTo(long x, long y) = 0;
  // Top-left corner of the frame on the screen (root-window coordinates), for
  // placing pop-up windows beside it; false when it cannot be told.
  virtual bool screenPosition(long& x, long& y) {
    (void)x;
    (void)y;
    return false;
  }
  // Handles what the window system has sent so far; never waits. Presses go
  // to the frame's mouse, motion and releases to its gesture.
  virtual void dispatchEvents() {}
  // A descriptor that becomes readable when the window system has sent
  // something (for hosts that watch descriptors); -1 when there is none.
  virtual int eventDescriptor() const { return -1; }
  // Installs or removes the drop target (XDND) on the window.
  virtual void setDropActive(bool active) = 0;
  // Gives up the pointer the window holds while a button is down (the
  // press's implicit grab), so that a pop-up can take it over mid-gesture.
  virtual void releasePointer() {}
  // Holds the window system's keyboard focus while a view that takes keys
  // is focused, and gives it back when none is: keys are the host's otherwise.
  virtual void setKeyboardFocus(bool wanted) { (void)wanted; }
  // The window system's id of the frame's own window, for hosts that embed
  // it by id; 0 when there is none.
  virtual std::uintptr_t nativeWindow() const { return 0; }
};
