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
      return "no X server could be reached (is DISPLAY set?)";
    case PlatformStatus::kNoScreen:
      return "the X server has no such screen";
    case PlatformStatus::kNoUsableVisual:
      return "the X server offers no visual we can draw on (16 or 32 bits TrueColor)";
    case PlatformStatus::kWindowRefused:
      return "the X server refused to create the window";
    case PlatformStatus::kAtoms:
      return "the X server did not answer when asked for atoms";
    case PlatformStatus::kBackBuffer:
      return "no drawing surface of the window's size could be made";
  }
  return "unknown status";
}
