// What a pop-up menu needs from the window system: a grab of pointer and
// keyboard, borderless windows at screen positions that show finished
// images, the input that arrives while the grab holds, and the screen area
// of the monitor that holds the editor. The menu's layout, drawing and
// navigation are the toolkit's own; the X11 layer (or a headless stand-in for
// tests) supplies only this. Nothing here names a window system type.
#pragma once

#include <cairo.h>

#include <memory>

#include "gui/core/cpoint.h"
#include "gui/core/crect.h"
#include "gui/core/platform_status.h"

class CFrame;

struct PopupEvent {
  enum Type {
    kMotion,
    kButtonPress,
    kButtonRelease,
    kKeyPress,
    kWheel,
    // The menu must close at once: the editor's window went away, the grab
    // was lost or the window system failed.
    kCancel,
  };
  Type type = kMotion;
  // Pointer position in screen (root window) coordinates.
  CPoint screen;
  // kButton*: 1 primary, 2 middle, 3 secondary.
  int button = 0;
  // kKeyPress: a VstKeyCode virtual key (VKEY_*) or 0 and a character.
  unsigned char virt = 0;
  int character = 0;
  // kWheel: notches, positive upwards.
  float wheel = 0;
};

class PopupWindowSystem {
 public:
  virtual ~PopupWindowSystem() = default;

  // Takes the pointer and keyboard grab; false when the menu cannot open.
  virtual bool begin() = 0;
  // The screen area a menu may use: the monitor holding most of `editorArea`
  // (screen coordinates), or the whole screen.
  virtual CRect workArea(const CRect& editorArea) = 0;
  // A new borderless window above everything else; its id, or -1.
  virtual long openWindow(const CRect& screenRect) = 0;
  virtual void closeWindow(long window) = 0;
  // Shows `image` (an ARGB32 image surface of the window's size) in `window`.
  virtual void show(long window, cairo_surface_t* image) = 0;
  // Device pixels per unit of the coordinates above: the windows' images
  // have this many pixels for each.
  virtual double deviceScale() const { return 1.0; }
  // The next input event, waiting up to `timeoutMs`; false when none came.
  virtual bool nextEvent(PopupEvent& event, int timeoutMs) = 0;
  // Closes every window and releases the grab; safe to call more than once.
  // The destructor calls it too, so a grab never outlives its menu.
  virtual void end() = 0;
};

// Builds the pop-up window system for menus of `frame`; null when pop-ups
// cannot be shown, with `status` (kOk on entry) saying why. The X11 layer
// installs one.
using PopupWindowSystemFactory = std::unique_ptr<PopupWindowSystem> (*)(CFrame& frame,
                                                                        PlatformStatus& status);
void setPopupWindowSystemFactory(PopupWindowSystemFactory factory);
// Null without an installed factory. The frame keeps the outcome as its
// platform status.
std::unique_ptr<PopupWindowSystem> createPopupWindowSystem(CFrame& frame);
