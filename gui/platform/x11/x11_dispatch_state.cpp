#include "gui/platform/x11/x11_dispatch_state.h"

namespace {

// A bound on what is kept, so a flood of events cannot hold the host's memory.
constexpr std::size_t kMaxKeptEvents = 1024;

bool isInput(const xcb_generic_event_t& event) {
  switch (event.response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_CLIENT_MESSAGE:
    case XCB_SELECTION_NOTIFY:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool X11DispatchState::mustKeep(const xcb_generic_event_t& event) const {
  return !outermost() && isInput(event);
}

void X11DispatchState::keep(XcbEvent event) {
  // In a flood the oldest input is worth more than the newest.
  if (kept.size() < kMaxKeptEvents) kept.push_back(std::move(event));
}

XcbEvent X11DispatchState::takeKept() {
  if (!keptInputReady()) return nullptr;
  XcbEvent event = std::move(kept.front());
  kept.pop_front();
  return event;
}
