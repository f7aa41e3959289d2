#include "gui/platform/x11/x11_popup_connection.h"

#include <xcb/randr.h>

#include "gui/platform/x11/x11_connection.h"

std::shared_ptr<X11PopupConnection> X11PopupConnection::open(PlatformStatus& status) {
  int screenNumber = 0;
  XcbConnection connection = openX11Connection(&screenNumber);
  if (!connection) {
    status = PlatformStatus::kNoServer;
    return nullptr;
  }
  xcb_screen_t* screen = screenNumbered(connection.get(), screenNumber);
  if (!screen) {
    status = PlatformStatus::kNoScreen;
    return nullptr;
  }
  return std::shared_ptr<X11PopupConnection>(new X11PopupConnection(connection.release(), screen));
}

X11PopupConnection::X11PopupConnection(xcb_connection_t* connection, xcb_screen_t* screen)
    : connection(connection), root(screen), keys(connection) {
  // Images go out in the screen's layout, converted from ours where it differs.
  pixelFormat =
      X11PixelFormat::ofScreenVisual(xcb_get_setup(connection), screen, screen->root_visual);
  // Asked now, answered by the time a menu needs them, without a wait then.
  xcb_prefetch_extension_data(connection, &xcb_randr_id);
  xcb_prefetch_maximum_request_length(connection);
  xcb_flush(connection);
}

X11PopupConnection::~X11PopupConnection() { xcb_disconnect(connection); }

bool X11PopupConnection::prepareStep() {
  if (broken()) return false;
  switch (stepsDone++) {
    case 0:
      xcb_get_extension_data(connection, &xcb_randr_id);
      xcb_get_maximum_request_length(connection);
      return true;
    case 1:
      // Reading the layout compiles a keymap: a pass of its own.
      keys.prepare();
      return false;
    default:
      return false;
  }
}
