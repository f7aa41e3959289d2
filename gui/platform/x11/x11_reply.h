// Replies, errors and events from XCB are malloc'ed; these hold one and
// free it, so no code of ours frees them by hand.
#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

struct XcbFree {
  void operator()(void* p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;
using XcbEvent = XcbReply<xcb_generic_event_t>;
using XcbError = XcbReply<xcb_generic_error_t>;

// Waits for the answer to a checked request; true when the server carried it out.
inline bool requestSucceeded(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  return !XcbError(xcb_request_check(connection, cookie));
}

// A round trip: every request sent so far has been carried out by the server.
inline void syncWithServer(xcb_connection_t* connection) {
  XcbReply<xcb_get_input_focus_reply_t>(
      xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}
