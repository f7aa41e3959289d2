/*
 * Runs one pop-up menu session on the shared X connection. begin() drops stale events, watches the
 * editor's window, creates a graphics context and asks for grabs. openWindow() and show() put
 * override-redirect windows on the root and paint kept cairo images into them. nextEvent() turns
 * the events a menu cares about into PopupEvents and retries refused grabs. end(), also run by the
 * destructor, tears all this down and syncs, so no event of one session reaches the next.
 */
#include "gui/platform/x11/x11_popup_windows.h"

#include <xcb/randr.h>

#include <algorithm>
#include <limits>

#include "gui/platform/x11/x11_image_upload.h"
#include "gui/platform/x11/x11_popup_connection.h"
#include "gui/platform/x11/x11_reply.h"
#include "gui/platform/x11/x11_socket_wait.h"

namespace {

// Selected both on the menu windows and in the pointer grab, so the same events arrive wherever
// the pointer is.
constexpr std::uint32_t kPointerEvents =
    XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
// How often a refused grab is tried again while waiting for input.
constexpr int kGrabRetryMs = 10;

CRect intersection(CRect a, const CRect& b) { return a.bound(b); }

long area(const CRect& r) { return r.isEmpty() ? 0 : long(r.width()) * r.height(); }

}  // namespace

std::unique_ptr<X11PopupWindows> X11PopupWindows::create(
    std::shared_ptr<X11PopupConnection> connection, xcb_window_t watched, PlatformStatus& status) {
  // A prepared connection the server has dropped is replaced, if it still answers.
  if (!connection || connection->broken()) connection = X11PopupConnection::open(status);
  if (!connection) return nullptr;
  return std::unique_ptr<X11PopupWindows>(new X11PopupWindows(std::move(connection), watched));
}

X11PopupWindows::X11PopupWindows(std::shared_ptr<X11PopupConnection> shared, xcb_window_t watched)
    : shared(std::move(shared)),
      connection(this->shared->get()),
      screen(this->shared->screen()),
      watched(watched) {}

X11PopupWindows::~X11PopupWindows() { end(); }

void X11PopupWindows::discardQueuedEvents() {
  while (XcbEvent event{xcb_poll_for_event(connection)}) {
  }
}

bool X11PopupWindows::begin() {
  if (xcb_connection_has_error(connection)) return false;
  discardQueuedEvents();
  // Set first so that end() undoes the session even when the grabs fail.
  active = true;
  if (watched != XCB_NONE) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // X keeps a separate event mask per client on each window, so this selection leaves the host's
    // own selection untouched; end() clears it again.
    xcb_change_window_attributes(connection, watched, XCB_CW_EVENT_MASK, &mask);
  }
  gc = xcb_generate_id(connection);
  xcb_create_gc(connection, gc, screen->root, 0, nullptr);
  tryGrabs();
  return true;
}

void X11PopupWindows::tryGrabs() {
  // Both asked before either answer is awaited: one round trip.
  std::optional<xcb_grab_pointer_cookie_t> pointer;
  std::optional<xcb_grab_keyboard_cookie_t> keys;
  if (!pointerGrabbed)
    pointer = xcb_grab_pointer(connection, 1, screen->root, kPointerEvents, XCB_GRAB_MODE_ASYNC,
                               XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  if (!keyboardGrabbed)
    keys = xcb_grab_keyboard(connection, 1, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                             XCB_GRAB_MODE_ASYNC);
  if (pointer) {
    XcbReply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(connection, *pointer, nullptr));
    // A refused grab leaves its flag false, and nextEvent keeps retrying it.
    pointerGrabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
  if (keys) {
    XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(connection, *keys, nullptr));
    keyboardGrabbed = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  }
}

CRect X11PopupWindows::workArea(const CRect& editorArea) {
  const CRect wholeScreen(0, 0, screen->width_in_pixels, screen->height_in_pixels);
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
  // Without RandR or a monitors reply, the whole screen counts as one monitor.
  if (!randr || !randr->present) return wholeScreen;
  XcbReply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(
      connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr));
  if (!monitors) return wholeScreen;
  std::vector<CRect> rects;
  for (auto m = xcb_randr_get_monitors_monitors_iterator(monitors.get()); m.rem;
       xcb_randr_monitor_info_next(&m))
    rects.emplace_back(m.data->x, m.data->y, m.data->x + m.data->width, m.data->y + m.data->height);
  return monitorHolding(rects, editorArea, wholeScreen);
}

CRect monitorHolding(const std::vector<CRect>& monitors, const CRect& editorArea,
                     const CRect& wholeScreen) {
  // Picks the monitor that overlaps the editor most, and the first one wins a tie. For example,
  // monitors (0,0,1920,1080) and (1920,0,3840,1080) with the editor at (1800,100,2100,400) overlap
  // by 120x300 and 180x300, so the second is chosen. Empty monitors are skipped; with none left,
  // the whole screen is returned.
  CRect best = wholeScreen;
  long bestArea = -1;
  long bestDistance = 0;
  for (const CRect& monitor : monitors) {
    if (monitor.isEmpty()) continue;
    const long shared = area(intersection(monitor, editorArea));
    // This measures the distance from the editor's top-left corner and is 0 on an axis where that
    // corner lies inside the monitor. A left edge at 4000 against a monitor ending at 3840 gives
    // dx 160.
    const long dx =
        std::max<long>({monitor.left - editorArea.left, 0, editorArea.left - monitor.right});
    const long dy =
        std::max<long>({monitor.top - editorArea.top, 0, editorArea.top - monitor.bottom});
    const long distance = dx * dx + dy * dy;
    // bestArea starts at -1, so the first non-empty monitor is always taken. When nothing
    // overlaps, the smallest squared distance decides.
    if (shared > bestArea || (shared == 0 && bestArea == 0 && distance < bestDistance)) {
      best = monitor;
      bestArea = shared;
      bestDistance = distance;
    }
  }
  return best;
}

long X11PopupWindows::openWindow(const CRect& r) {
  if (xcb_connection_has_error(connection) || r.isEmpty()) return -1;
  const xcb_window_t window = xcb_generate_id(connection);
  // No background: until the first image arrives the window shows what was
  // beneath it rather than flashing a colour.
  const std::uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE, 1, kPointerEvents | XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_KEY_PRESS};
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root,
                    static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                    static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()),
                    0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  xcb_map_window(connection, window);
  const std::uint32_t above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  xcb_flush(connection);
  // A null image marks the window as open but unpainted, and Expose skips it until show() supplies
  // one.
  windows[window] = nullptr;
  return window;
}

void X11PopupWindows::closeWindow(long id) {
  const auto window = static_cast<xcb_window_t>(id);
  auto it = windows.find(window);
  if (it == windows.end()) return;
  if (it->second) cairo_surface_destroy(it->second);
  windows.erase(it);
  xcb_destroy_window(connection, window);
  xcb_flush(connection);
}

void X11PopupWindows::show(long id, cairo_surface_t* image) {
  const auto window = static_cast<xcb_window_t>(id);
  auto it = windows.find(window);
  if (it == windows.end() || !image) return;
  // The new image is referenced before the old one is released, so passing the same surface again
  // keeps it alive.
  cairo_surface_t* kept = cairo_surface_reference(image);
  if (it->second) cairo_surface_destroy(it->second);
  it->second = kept;
  putImage(window, image);
  xcb_flush(connection);
}

void X11PopupWindows::putImage(xcb_window_t window, cairo_surface_t* image) {
  const std::optional<X11PixelFormat>& format = shared->format();
  if (!format || xcb_connection_has_error(connection)) return;
  // The flush puts cairo's pending drawing into the data before it is read; a surface without data
  // is skipped.
  cairo_surface_flush(image);
  if (!cairo_image_surface_get_data(image)) return;
  const CRect whole(0, 0, cairo_image_surface_get_width(image),
                    cairo_image_surface_get_height(image));
  putImageArea(connection, window, gc, *format, image, whole, scratch);
}

bool X11PopupWindows::translate(const xcb_generic_event_t& event, PopupEvent& out) {
  // The top bit only marks events sent by another client, and masking it treats those like any
  // others.
  switch (event.response_type & 0x7f) {
    case XCB_MOTION_NOTIFY: {
      const auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(&event);
      out.type = PopupEvent::kMotion;
      out.screen = CPoint(motion->root_x, motion->root_y);
      return true;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* button = reinterpret_cast<const xcb_button_press_event_t*>(&event);
      const bool press = (event.response_type & 0x7f) == XCB_BUTTON_PRESS;
      out.screen = CPoint(button->root_x, button->root_y);
      // X reports the wheel as buttons 4 (up) and 5 (down), one press per notch, so their releases
      // are dropped. Buttons above 3 are ignored.
      if (button->detail == 4 || button->detail == 5) {
        if (!press) return false;
        out.type = PopupEvent::kWheel;
        out.wheel = button->detail == 4 ? 1.f : -1.f;
        return true;
      }
      if (button->detail > 3) return false;
      out.type = press ? PopupEvent::kButtonPress : PopupEvent::kButtonRelease;
      out.button = button->detail;
      return true;
    }
    case XCB_KEY_PRESS: {
      const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(&event);
      // Only the virtual key and the character reach the event; the modifiers the translation
      // found are not kept.
      const VstKeyCode code = shared->keyboard().translate(key->detail, key->state);
      out.type = PopupEvent::kKeyPress;
      out.virt = code.virt;
      out.character = code.character;
      return true;
    }
    case XCB_EXPOSE: {
      const auto* expose = reinterpret_cast<const xcb_expose_event_t*>(&event);
      auto it = windows.find(expose->window);
      // Only the last Expose of a series (count 0) repaints, and it sends the whole kept image
      // rather than the exposed part.
      if (it != windows.end() && it->second && expose->count == 0) putImage(it->first, it->second);
      return false;
    }
    case XCB_DESTROY_NOTIFY:
    case XCB_UNMAP_NOTIFY: {
      // The editor's window went away: the menu has nothing left to serve.
      const auto* gone = reinterpret_cast<const xcb_unmap_notify_event_t*>(&event);
      if (watched == XCB_NONE || gone->window != watched) return false;
      out.type = PopupEvent::kCancel;
      return true;
    }
    default:
      return false;
  }
}

bool X11PopupWindows::nextEvent(PopupEvent& out, int timeoutMs) {
  // The deadline is fixed once, so waking for grab retries does not stretch the timeout.
  const X11Deadline deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (xcb_connection_has_error(connection)) {
      // A dead connection ends the menu as a cancel rather than as a timeout.
      out = PopupEvent{};
      out.type = PopupEvent::kCancel;
      return true;
    }
    if (!grabbed()) tryGrabs();
    while (XcbEvent event{xcb_poll_for_event(connection)}) {
      out = PopupEvent{};
      if (translate(*event, out)) return true;
    }
    // This flush sends grab requests and images before the wait.
    xcb_flush(connection);
    // While a grab is missing, wake up now and then to try it again.
    const int maxWaitMs = grabbed() ? std::numeric_limits<int>::max() : kGrabRetryMs;
    if (!waitForX11Socket(connection, deadline, maxWaitMs)) return false;
  }
}

void X11PopupWindows::end() {
  // Runs once per begin(), so the destructor's call after an explicit end() does nothing.
  if (!active) return;
  active = false;
  for (auto& [window, image] : windows) {
    if (image) cairo_surface_destroy(image);
    xcb_destroy_window(connection, window);
  }
  windows.clear();
  if (pointerGrabbed) xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  if (keyboardGrabbed) xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
  pointerGrabbed = keyboardGrabbed = false;
  if (watched != XCB_NONE) {
    const std::uint32_t none = 0;
    xcb_change_window_attributes(connection, watched, XCB_CW_EVENT_MASK, &none);
  }
  if (gc != XCB_NONE) xcb_free_gc(connection, gc);
  gc = XCB_NONE;
  // The grab must be gone on the server before the caller goes on; what the
  // menu's windows sent until then is of no use to the next menu.
  syncWithServer(connection);
  discardQueuedEvents();
}
