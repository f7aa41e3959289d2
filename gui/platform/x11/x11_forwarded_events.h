// Hosts that read X events themselves may hand them to the editor through
// the function whose address the window's _XEventProc property holds. The
// event only tells which window has news; the frame then reads its own
// connection, so an event that arrives both ways is still handled once.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

class X11FramePlatform;

void registerForwardedEvents(xcb_window_t window, X11FramePlatform* platform);
void unregisterForwardedEvents(xcb_window_t window);
// The address to publish in _XEventProc.
std::uintptr_t forwardedEventProcAddress();
