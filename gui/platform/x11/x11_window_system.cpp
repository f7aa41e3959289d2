/*
 * Installs the X11 frame platform, then the X11 pop-up menu windows.
 */
#include "gui/platform/window_system.h"
#include "gui/platform/x11_platform.h"

void installWindowSystem() {
  installX11FramePlatform();
  installX11PopupWindows();
}
