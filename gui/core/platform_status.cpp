/*
 * Maps each PlatformStatus to a fixed English sentence. The sentences are string literals, so the
 * returned pointer stays valid and is never freed.
 */
#include "gui/core/platform_status.h"

const char* platformStatusText(PlatformStatus status) {
  switch (status) {
    case PlatformStatus::kOk:
      return "no error";
    case PlatformStatus::kNoWindowSystem:
      return "no window system is installed";
    case PlatformStatus::kNoParentWindow:
      return "the host gave no window to open in";
    case PlatformStatus::kBadParentWindow:
      return "the host's window is not a window on the X server";
    case PlatformStatus::kNoServer:
      // DISPLAY is the environment variable Xlib reads for the server when it is given no display
      // name.
      return "no X server could be reached (is DISPLAY set?)";
    case PlatformStatus::kNoScreen:
      return "the X server has no such screen";
    case PlatformStatus::kNoUsableVisual:
      return "the X server offers no visual we can draw on (TrueColor, 16 or 32 bits per pixel)";
    case PlatformStatus::kWindowRefused:
      return "the X server refused to create the window";
    case PlatformStatus::kAtoms:
      return "the X server did not answer when asked for atoms";
    case PlatformStatus::kBackBuffer:
      return "no drawing surface of the window's size could be made";
    case PlatformStatus::kNotAWindow:
      return "the host's window handle names no window";
    case PlatformStatus::kWindowClass:
      return "the editor's window class could not be registered";
    case PlatformStatus::kWindowCreation:
      return "Windows refused to create the editor's window";
  }
  // Reached only for a value that matches none of the listed enumerators, such as an integer cast
  // to PlatformStatus.
  return "unknown status";
}
