// The factories through which the toolkit opens X11 windows: the frame's
// window and the pop-up menus' windows.
#include "gui/platform/x11_platform.h"

#include <cstdint>

#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "gui/platform/x11/x11_popup_windows.h"

namespace {

// The X window a host's window handle names; XCB_NONE for a handle that
// cannot be one (X window ids are 29-bit numbers).
xcb_window_t windowFromHandle(const void* handle) {
  const auto id = reinterpret_cast<std::uintptr_t>(handle);
  return id > 0 && id <= 0x1fffffff ? static_cast<xcb_window_t>(id) : XCB_NONE;
}

std::unique_ptr<CFramePlatform> createFramePlatform(CFrame& frame, void* hostWindow,
                                                    PlatformStatus& status) {
  const xcb_window_t parent = windowFromHandle(hostWindow);
  if (parent == XCB_NONE) {
    status = PlatformStatus::kBadParentWindow;
    return nullptr;
  }
  return X11FramePlatform::create(frame, parent, status);
}

std::unique_ptr<PopupWindowSystem> createPopupWindows(CFrame& frame, PlatformStatus& status) {
  // An X11 frame has the connection ready; any other opens one now. A frame
  // without a host window (or a headless one) watches nothing.
  std::shared_ptr<X11PopupConnection> prepared;
  if (const auto* x11 = dynamic_cast<const X11FramePlatform*>(frame.getPlatform()))
    prepared = x11->preparedPopupConnection();
  return X11PopupWindows::create(std::move(prepared), windowFromHandle(frame.getSystemWindow()),
                                 status);
}

}  // namespace

void installX11FramePlatform() { setFramePlatformFactory(&createFramePlatform); }

void installX11PopupWindows() { setPopupWindowSystemFactory(&createPopupWindows); }
