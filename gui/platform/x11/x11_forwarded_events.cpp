/*
 * Keeps a process-wide map from frame windows to their platforms, guarded by a mutex, and
 * publishes the address of a plain function a host's X library may call with an event record. That
 * function reads only the record's window field, looks it up, and tells the matching platform to
 * read its own connection.
 */
#include "gui/platform/x11/x11_forwarded_events.h"

#include <map>
#include <mutex>

#include "gui/platform/x11/x11_frame_platform.h"

namespace {

// The first fields every event record of the host's X library starts with.
struct ForwardedEventHeader {
  int type;
  unsigned long serial;
  int sendEvent;
  void* display;
  // Only this field is read from a forwarded record.
  unsigned long window;
};

std::mutex gRegistryMutex;
std::map<xcb_window_t, X11FramePlatform*> gRegistry;

void forwardedEventProc(void* event) {
  if (!event) return;
  const auto* header = static_cast<const ForwardedEventHeader*>(event);
  X11FramePlatform* platform = nullptr;
  {
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    auto found = gRegistry.find(static_cast<xcb_window_t>(header->window));
    if (found != gRegistry.end()) platform = found->second;
  }
  // Called after the lock is released, so the handler may register or unregister windows without
  // locking the non-recursive mutex twice.
  if (platform) platform->handleForwardedEvents();
}

}  // namespace

void registerForwardedEvents(xcb_window_t window, X11FramePlatform* platform) {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  gRegistry[window] = platform;
}

void unregisterForwardedEvents(xcb_window_t window) {
  std::lock_guard<std::mutex> lock(gRegistryMutex);
  gRegistry.erase(window);
}

std::uintptr_t forwardedEventProcAddress() {
  return reinterpret_cast<std::uintptr_t>(&forwardedEventProc);
}
