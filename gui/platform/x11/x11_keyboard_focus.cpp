#include "gui/platform/x11/x11_keyboard_focus.h"

#include <cstring>

#include "gui/platform/x11/x11_reply.h"

void X11KeyboardFocus::setWanted(bool wanted) {
  if (wanted == held) return;
  if (wanted) {
    XcbReply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    previous = focus && focus->focus != window ? focus->focus : XCB_NONE;
    forwardedPresses.reset();  // presses of an earlier hold were answered elsewhere
    selectKeys(true);
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    held = true;
  } else {
    selectKeys(false);
    held = false;
    // Only give back what is still ours to give: a window that was
    // destroyed meanwhile leaves the focus with the parent's chain.
    const xcb_window_t target =
        previous != XCB_NONE ? previous : static_cast<xcb_window_t>(XCB_INPUT_FOCUS_POINTER_ROOT);
    xcb_void_cookie_t cookie =
        xcb_set_input_focus_checked(connection, XCB_INPUT_FOCUS_PARENT, target, XCB_CURRENT_TIME);
    if (XcbReply<xcb_generic_error_t> error{xcb_request_check(connection, cookie)})
      xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    previous = XCB_NONE;
  }
  xcb_flush(connection);
}

void X11KeyboardFocus::forward(const xcb_key_press_event_t& key, xcb_window_t target) {
  const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
  // A release goes on only with its press: the host must not see the lone
  // release of an arrow a knob used.
  if (!press && !forwardedPresses.test(key.detail)) return;
  forwardedPresses.set(key.detail, press);
  xcb_key_press_event_t sent = key;
  sent.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
  sent.event = target;
  sent.child = XCB_NONE;
  char wire[32] = {};
  static_assert(sizeof(sent) <= sizeof(wire));
  std::memcpy(wire, &sent, sizeof(sent));
  // Propagating, the event reaches the nearest window that listens, as a
  // key typed into that window would.
  xcb_send_event(connection, 1, sent.event,
                 press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE, wire);
  xcb_flush(connection);
}

bool X11KeyboardFocus::handleFocusOut(const xcb_focus_out_event_t& event) {
  if (!held || event.event != window) return false;
  // Grabs (our own pop-up menus among them) only lend the keyboard.
  if (event.mode == XCB_NOTIFY_MODE_GRAB || event.mode == XCB_NOTIFY_MODE_UNGRAB) return false;
  if (event.detail == XCB_NOTIFY_DETAIL_INFERIOR || event.detail == XCB_NOTIFY_DETAIL_POINTER)
    return false;
  selectKeys(false);
  held = false;
  previous = XCB_NONE;
  xcb_flush(connection);
  return true;
}

void X11KeyboardFocus::selectKeys(bool on) {
  const std::uint32_t mask =
      on ? eventMask | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE : eventMask;
  xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
}

xcb_window_t X11KeyboardFocus::hostTarget() const {
  return previous != XCB_NONE && previous != static_cast<xcb_window_t>(XCB_INPUT_FOCUS_POINTER_ROOT)
             ? previous
             : parent;
}
