// The X connection a frame's pop-up menus use, made ready before the first
// menu opens: connected, the RandR and request-size answers asked for, and
// the keyboard layout read, one step at a time in dispatch passes that had
// nothing else to do. Opening a menu then costs little more than drawing it.
// Every menu of the frame shares it; menus read only their own windows'
// events from it, and none is left queued between menus.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <optional>

#include "gui/core/platform_status.h"
#include "gui/platform/x11/x11_keys.h"
#include "gui/platform/x11/x11_pixel_format.h"

class X11PopupConnection {
 public:
  // Null without an X server, with `status` saying why.
  static std::shared_ptr<X11PopupConnection> open(PlatformStatus& status);
  ~X11PopupConnection();
  X11PopupConnection(const X11PopupConnection&) = delete;
  X11PopupConnection& operator=(const X11PopupConnection&) = delete;

  // Does the next step of the preparation; false once nothing is left.
  // What is not prepared when a menu opens is done then.
  bool prepareStep();
  // The server went away or refused us: a menu cannot open on it.
  bool broken() const { return xcb_connection_has_error(connection) != 0; }

  xcb_connection_t* get() const { return connection; }
  xcb_screen_t* screen() const { return root; }
  X11Keyboard& keyboard() { return keys; }
  // The screen's pixel layout; none on a palette screen, where menus show nothing.
  const std::optional<X11PixelFormat>& format() const { return pixelFormat; }

 private:
  X11PopupConnection(xcb_connection_t* connection, xcb_screen_t* screen);

  xcb_connection_t* connection;
  xcb_screen_t* root;
  X11Keyboard keys;
  std::optional<X11PixelFormat> pixelFormat;
  int stepsDone = 0;
};
