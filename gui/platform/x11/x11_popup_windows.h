// Pop-up menu windows on the X server the editor is shown on, on a
// connection apart from the frame's: override-redirect windows that show the images
// the menu paints, a pointer and keyboard grab for as long as the menu is
// open (always released, also when the editor or its host window goes), and
// the RandR monitor holding the editor as the area menus stay inside.
#pragma once

#include <xcb/xcb.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "gui/core/popup_window_system.h"
#include "gui/platform/x11/x11_pixel_format.h"

class CFrame;
class X11PopupConnection;

// Of `monitors`, the one showing most of `editorArea`, or when none shows
// any of it the one nearest to its top-left corner; `wholeScreen` when
// there are no monitors.
CRect monitorHolding(const std::vector<CRect>& monitors, const CRect& editorArea,
                     const CRect& wholeScreen);

class X11PopupWindows : public PopupWindowSystem {
 public:
  // On `connection` (prepared ahead by the frame; a new one when it is null
  // or broken); null without an X server, with `status` saying why.
  // `watched` is a window whose disappearance ends the menu (the host's
  // editor window), or XCB_NONE.
  static std::unique_ptr<X11PopupWindows> create(std::shared_ptr<X11PopupConnection> connection,
                                                 xcb_window_t watched, PlatformStatus& status);
  ~X11PopupWindows() override;

  bool begin() override;
  CRect workArea(const CRect& editorArea) override;
  long openWindow(const CRect& screenRect) override;
  void closeWindow(long window) override;
  void show(long window, cairo_surface_t* image) override;
  bool nextEvent(PopupEvent& event, int timeoutMs) override;
  void end() override;

  bool grabbed() const { return pointerGrabbed && keyboardGrabbed; }

 private:
  X11PopupWindows(std::shared_ptr<X11PopupConnection> shared, xcb_window_t watched);
  // Drops what is queued: events of an earlier menu's windows mean nothing now.
  void discardQueuedEvents();
  // Takes whichever grab is still missing. A grab fails while the editor's
  // connection still holds the implicit grab of the click that opened the
  // menu; it is tried again until the button is up.
  void tryGrabs();
  void putImage(xcb_window_t window, cairo_surface_t* image);
  // Turns an X event into a menu event; false for events the menu ignores.
  bool translate(const xcb_generic_event_t& event, PopupEvent& out);

  std::shared_ptr<X11PopupConnection> shared;
  xcb_connection_t* connection;
  xcb_screen_t* screen;
  xcb_window_t watched;
  xcb_gcontext_t gc = XCB_NONE;
  // The last image of each open window, to repaint it on exposure.
  std::map<xcb_window_t, cairo_surface_t*> windows;
  std::vector<std::uint8_t> scratch;
  bool active = false;
  bool pointerGrabbed = false;
  bool keyboardGrabbed = false;
};
