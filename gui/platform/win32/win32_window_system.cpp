// The factories through which the toolkit opens Win32 windows: the frame's
// window and the pop-up menus' windows.
#include "gui/core/cframe.h"
#include "gui/platform/win32/win32_frame_platform.h"
#include "gui/platform/win32/win32_popup_windows.h"
#include "gui/platform/window_system.h"

namespace {

std::unique_ptr<CFramePlatform> createFramePlatform(CFrame& frame, void* hostWindow,
                                                    PlatformStatus& status) {
  return Win32FramePlatform::create(frame, static_cast<HWND>(hostWindow), status);
}

std::unique_ptr<PopupWindowSystem> createPopupWindows(CFrame& frame, PlatformStatus& status) {
  return Win32PopupWindows::create(static_cast<HWND>(frame.getSystemWindow()), status);
}

}  // namespace

void installWindowSystem() {
  setFramePlatformFactory(&createFramePlatform);
  setPopupWindowSystemFactory(&createPopupWindows);
}
