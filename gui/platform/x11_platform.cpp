/*
 * Registers a frame platform factory that takes the host's window pointer only as an X window id
 * and builds an X11 frame on it.
 */
#include "gui/platform/x11_platform.h"

#include <cstdint>

#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"

namespace {

std::unique_ptr<CFramePlatform> createX11Platform(CFrame& frame, void* window) {
  const auto id = reinterpret_cast<std::uintptr_t>(window);
  // X window ids are 29-bit numbers.
  if (id == 0 || id > 0x1fffffff) return nullptr;
  return X11FramePlatform::create(frame, static_cast<std::uint32_t>(id));
}

}  // namespace

void installX11FramePlatform() { setFramePlatformFactory(&createX11Platform); }
