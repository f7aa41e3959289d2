/*
 * Creates the frame's child window on its own XCB connection, draws through a back buffer whose
 * drawn areas are copied out, and turns the connection's events into the frame's mouse, wheel,
 * key, draw and drop calls. create() opens the connection and checks the parent, then openWindow()
 * builds the window, graphics context, back buffer, atoms, drop target and keyboard focus before
 * mapping; the destructor releases these and closes the connection. dispatchEvents() handles a
 * bounded batch through handle(), checks that a drag still holds the button, and uses quiet passes
 * to prepare the pop-up connection. usable() guards the requests once the window or the connection
 * is gone.
 */
#include "gui/platform/x11/x11_frame_platform.h"

#include <algorithm>
#include <optional>

#include "gui/core/cframe.h"
#include "gui/core/device_pixels.h"
#include "gui/platform/x11/x11_connection.h"
#include "gui/platform/x11/x11_forwarded_events.h"
#include "gui/platform/x11/x11_reply.h"

namespace {

// Motion is asked for only while a button is held, and the structure events keep mapped and
// windowGone up to date.
constexpr std::uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                     XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_BUTTON_MOTION |
                                     XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// A bound on what one dispatch takes in, so a flood of events cannot hold
// the host's thread.
constexpr int kMaxEventsPerDispatch = 512;

// The X Control bit becomes kModCommand and Mod4 becomes kModControl; for example a state of Shift
// and Control gives kModShift | kModCommand.
long modifierBits(std::uint16_t state) {
  long bits = 0;
  if (state & XCB_MOD_MASK_SHIFT) bits |= kModShift;
  if (state & XCB_MOD_MASK_CONTROL) bits |= kModCommand;
  if (state & XCB_MOD_MASK_1) bits |= kModAlt;
  if (state & XCB_MOD_MASK_4) bits |= kModControl;
  return bits;
}

// Only buttons 1 to 3 are reported; the wheel buttons are dropped.
long heldButtonBits(std::uint16_t state) {
  long bits = 0;
  if (state & XCB_KEY_BUT_MASK_BUTTON_1) bits |= kMouseLeft;
  if (state & XCB_KEY_BUT_MASK_BUTTON_2) bits |= kMouseMiddle;
  if (state & XCB_KEY_BUT_MASK_BUTTON_3) bits |= kMouseRight;
  return bits;
}

// The kMouse* bit of a pointer button number; 0 for the wheel and others.
long buttonBit(std::uint8_t detail) {
  switch (detail) {
    case 1:
      return kMouseLeft;
    case 2:
      return kMouseMiddle;
    case 3:
      return kMouseRight;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<CFramePlatform> X11FramePlatform::create(CFrame& frame, std::uint32_t parent,
                                                         PlatformStatus& status) {
  // XCB_NONE cannot name a parent, so no connection is opened for it.
  if (parent == XCB_NONE) {
    status = PlatformStatus::kNoParentWindow;
    return nullptr;
  }
  XcbConnection connection = openX11Connection();
  if (!connection) {
    status = PlatformStatus::kNoServer;
    return nullptr;
  }
  // The parent's geometry tells whether the id is a window, and on which screen.
  XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
      connection.get(), xcb_get_geometry(connection.get(), parent), nullptr));
  // A failed geometry request leaves geometry null, and an unknown root leaves screen null; both
  // end as kBadParentWindow.
  xcb_screen_t* screen = geometry ? screenWithRoot(connection.get(), geometry->root) : nullptr;
  if (!screen) {
    status = PlatformStatus::kBadParentWindow;
    return nullptr;
  }
  // The platform takes over the connection here, so its destructor disconnects it, also when
  // openWindow fails and the null return drops the platform.
  std::unique_ptr<X11FramePlatform> platform(
      new X11FramePlatform(frame, connection.release(), screen));
  // The frame's size is in points; the window is made in device pixels at the frame's scale.
  status = platform->openWindow(parent, pointsToPixels(frame.getWidth(), frame.getScale()),
                                pointsToPixels(frame.getHeight(), frame.getScale()));
  if (status != PlatformStatus::kOk) return nullptr;
  return platform;
}

X11FramePlatform::X11FramePlatform(CFrame& frame, xcb_connection_t* connection,
                                   xcb_screen_t* screen)
    : frame(frame),
      connection(connection),
      screen(screen),
      keyboard(std::make_unique<X11Keyboard>(connection)),
      cursors(std::make_unique<X11Cursors>(connection, screen)) {}

X11FramePlatform::~X11FramePlatform() {
  // Unregistering first keeps the forwarded-event function from reaching a platform that is being
  // destroyed.
  if (window != XCB_NONE) unregisterForwardedEvents(window);
  // The focus goes back where it was, not to whatever our parent is.
  if (keyboardFocus && usable()) keyboardFocus->setWanted(false);
  // The helpers built on the connection are released while it is still open.
  keyboardFocus.reset();
  xdnd.reset();
  cursors.reset();
  keyboard.reset();
  backBuffer.reset();
  // When the host destroyed the window or the connection failed, no requests are sent.
  if (usable()) {
    xcb_destroy_window(connection, window);
    xcb_free_gc(connection, gc);
  }
  // Closing the connection gives back whatever the server still holds for us.
  xcb_disconnect(connection);
}

PlatformStatus X11FramePlatform::openWindow(std::uint32_t parent, long width, long height) {
  // X window sizes are 16-bit; the clamp keeps them between 1 and 32767, so 0 becomes 1 and 40000
  // becomes 32767.
  width = std::clamp(width, 1L, 32767L);
  height = std::clamp(height, 1L, 32767L);
  XcbReply<xcb_get_window_attributes_reply_t> parentAttributes(xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, parent), nullptr));
  // The parent's visual is needed below; a failed query means the id is not a window this
  // connection can use.
  if (!parentAttributes) return PlatformStatus::kBadParentWindow;

  // Inherit the parent's visual when we can draw on it; else use the
  // screen's own. Neither (an 8-bit palette display): no window.
  const xcb_setup_t* setup = xcb_get_setup(connection);
  std::optional<X11PixelFormat> format =
      X11PixelFormat::ofScreenVisual(setup, screen, parentAttributes->visual);
  // Values follow their mask bits in ascending order: background pixmap, then event mask.
  std::uint32_t valueMask = XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK;
  // A background of None keeps the server from filling exposed areas before they are drawn.
  std::uint32_t values[4] = {XCB_BACK_PIXMAP_NONE, kEventMask, 0, 0};
  xcb_visualid_t visual = XCB_COPY_FROM_PARENT;
  // With a visual other than the parent's, X needs an explicit border pixel and colormap, so the
  // four values follow the bits background pixmap, border pixel, event mask, colormap.
  if (!format) {
    format = X11PixelFormat::ofScreenVisual(setup, screen, screen->root_visual);
    if (!format) return PlatformStatus::kNoUsableVisual;
    visual = screen->root_visual;
    valueMask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    values[1] = 0;
    values[2] = kEventMask;
    values[3] = screen->default_colormap;
  }
  // This depth is passed to the create request only with the screen's visual; with the parent's
  // visual the depth is copied from the parent too.
  depth = format->depth();

  window = xcb_generate_id(connection);
  const auto cookie = xcb_create_window_checked(
      connection, visual == XCB_COPY_FROM_PARENT ? XCB_COPY_FROM_PARENT : depth, window, parent, 0,
      0, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0,
      XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, valueMask, values);
  // The checked request is waited for, so a refused window is reported here and not as a later
  // error.
  if (!requestSucceeded(connection, cookie)) {
    // Back to XCB_NONE so usable() stays false and the destructor destroys nothing.
    window = XCB_NONE;
    return PlatformStatus::kWindowRefused;
  }
  gc = xcb_generate_id(connection);
  // A context with default values, handed to the back buffer for its copies.
  xcb_create_gc(connection, gc, window, 0, nullptr);

  backBuffer = std::make_unique<X11BackBuffer>(connection, window, gc, *format);
  // Failures from here on leave the window in place; the destructor destroys it.
  if (!atoms.intern(connection)) return PlatformStatus::kAtoms;

  const std::uintptr_t proc = forwardedEventProcAddress();
  // The function's address is split into 32-bit words, low word first; sizeof(void*) / 4 writes
  // one word on 32-bit builds and both on 64-bit ones.
  std::uint32_t procWords[2] = {static_cast<std::uint32_t>(proc),
                                static_cast<std::uint32_t>(static_cast<std::uint64_t>(proc) >> 32)};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.xEventProc, atoms.xEventProc,
                      32, sizeof(void*) / 4, procWords);
  xdnd = std::make_unique<XdndTarget>(connection, window, screen->root, atoms, frame);
  keyboardFocus = std::make_unique<X11KeyboardFocus>(connection, window, parent, kEventMask);
  // The width and height are the pixels clamped above.
  if (!resizeBackBuffer(width, height)) return PlatformStatus::kBackBuffer;
  // Registered only once everything is built, so a forwarded event never reaches a half-opened
  // platform.
  registerForwardedEvents(window, this);
  xcb_map_window(connection, window);
  // Sends the queued requests now rather than at the next dispatch.
  xcb_flush(connection);
  return PlatformStatus::kOk;
}

bool X11FramePlatform::resizeBackBuffer(long widthPixels, long heightPixels) {
  if (!backBuffer->resize(widthPixels, heightPixels)) return false;
  // The views draw in points; the surface has scale pixels for each.
  cairo_surface_set_device_scale(backBuffer->surface(), frame.getScale(), frame.getScale());
  return true;
}

bool X11FramePlatform::usable() const {
  // A window was created, the host has not destroyed it, and the connection has no error.
  return window != XCB_NONE && !windowGone && !xcb_connection_has_error(connection);
}

// --- Drawing ---------------------------------------------------------------------

void X11FramePlatform::presentDrawing(const std::vector<CRect>& areas) {
  cairo_surface_t* surface = drawingSurface();
  if (!usable() || !surface) return;
  // The surface's pixel bounds; each area in points is widened to the pixels covering it at the
  // frame's scale and cut to these bounds.
  const CRect bounds(0, 0, cairo_image_surface_get_width(surface),
                     cairo_image_surface_get_height(surface));
  for (const CRect& area : areas)
    backBuffer->present(pixelsCovering(area, frame.getScale()).bound(bounds));
  // One flush after every area sends the copies together.
  xcb_flush(connection);
}

// --- Pointer -----------------------------------------------------------------------

CPoint X11FramePlatform::pointerLocation() {
  if (!usable()) return CPoint();
  XcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
  // A pointer on another screen has no position in this window, so the origin is returned as on
  // failure.
  if (!reply || !reply->same_screen) return CPoint();
  return CPoint(pixelToPoint(reply->win_x, frame.getScale()),
                pixelToPoint(reply->win_y, frame.getScale()));
}

long X11FramePlatform::pointerButtons() {
  if (!usable()) return 0;
  XcbReply<xcb_query_pointer_reply_t> reply(
      xcb_query_pointer_reply(connection, xcb_query_pointer(connection, window), nullptr));
  if (!reply) return 0;
  // The reply's mask holds both modifier and button bits, so one round trip gives both.
  return modifierBits(reply->mask) | heldButtonBits(reply->mask);
}

// --- Window ---------------------------------------------------------------------------

void X11FramePlatform::setCursor(CCursorType type) {
  if (!usable()) return;
  const xcb_cursor_t cursor = cursors->cursorFor(type);
  // Unchanged cursors send no request; as cursorShown starts at XCB_NONE, a type with no loaded
  // cursor sends nothing at first.
  if (cursor == cursorShown) return;
  cursorShown = cursor;
  xcb_change_window_attributes(connection, window, XCB_CW_CURSOR, &cursor);
  xcb_flush(connection);
}

bool X11FramePlatform::isVisible() { return usable() && mapped; }

bool X11FramePlatform::resize(long width, long height) {
  // Points to device pixels, clamped as in openWindow.
  width = std::clamp(pointsToPixels(width, frame.getScale()), 1L, 32767L);
  height = std::clamp(pointsToPixels(height, frame.getScale()), 1L, 32767L);
  // Without a usable window the back buffer still follows the new size.
  if (usable()) {
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(connection);
  }
  // False when openWindow never built a back buffer or it could not be resized.
  return backBuffer && resizeBackBuffer(width, height);
}

bool X11FramePlatform::position(long& x, long& y) {
  if (!usable()) return false;
  XcbReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!geometry) return false;
  // These are relative to the parent window.
  x = geometry->x;
  y = geometry->y;
  return true;
}

bool X11FramePlatform::moveTo(long x, long y) {
  if (!usable()) return false;
  // Casting through int32 keeps a negative coordinate as its two's-complement word, which the
  // server reads as signed.
  const std::uint32_t origin[2] = {static_cast<std::uint32_t>(static_cast<std::int32_t>(x)),
                                   static_cast<std::uint32_t>(static_cast<std::int32_t>(y))};
  xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, origin);
  xcb_flush(connection);
  return true;
}

bool X11FramePlatform::screenPosition(long& x, long& y) {
  if (!usable()) return false;
  XcbReply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, screen->root, 0, 0), nullptr));
  if (!reply) return false;
  x = reply->dst_x;
  y = reply->dst_y;
  return true;
}

void X11FramePlatform::releasePointer() {
  if (!usable()) return;
  // CurrentTime releases a grab this client holds, whenever it began.
  xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
  xcb_flush(connection);
}

void X11FramePlatform::setDropActive(bool active) {
  if (!usable() || !xdnd) return;
  xdnd->setActive(active);
  xcb_flush(connection);
}

// --- Events ---------------------------------------------------------------------------

void X11FramePlatform::handleForwardedEvents() { frame.handleEvents(); }

int X11FramePlatform::eventDescriptor() const {
  // -1 tells the caller there is no connection to wait on.
  if (!connection || xcb_connection_has_error(connection)) return -1;
  return xcb_get_file_descriptor(connection);
}

void X11FramePlatform::dispatchEvents() {
  // A nested call while a dispatch runs returns at once, reading nothing.
  if (dispatching) return;
  dispatching = true;
  // A pass is quiet when no event was waiting.
  const bool quiet = handlePending() == 0;
  checkDragStillHeld();
  // Pop-up preparation runs only in quiet passes with no gesture under way, so it never delays
  // input.
  if (quiet && !frame.getGesture()) preparePopupsStep();
  // Sends what the handlers queued, unless the connection failed.
  if (!xcb_connection_has_error(connection)) xcb_flush(connection);
  dispatching = false;
}

int X11FramePlatform::handlePending() {
  if (xcb_connection_has_error(connection)) return 0;
  int handled = 0;
  // At most 512 events a pass; the rest wait for the next dispatch.
  for (; handled < kMaxEventsPerDispatch; ++handled) {
    XcbEvent event{xcb_poll_for_event(connection)};
    if (!event) break;
    handle(*event);
  }
  return handled;
}

void X11FramePlatform::preparePopupsStep() {
  if (popupsPrepared || !usable()) return;
  // The first step only opens the connection; later quiet passes prepare it.
  if (!popups) {
    PlatformStatus status = PlatformStatus::kOk;
    popups = X11PopupConnection::open(status);
    // Without one now, the first menu tries again and says why.
    popupsPrepared = !popups;
    return;
  }
  // Preparation ends when prepareStep returns false; until then each quiet pass does one step.
  popupsPrepared = !popups->prepareStep();
}

bool X11FramePlatform::dragHeld() const {
  const CFrameGesture* gesture = frame.getGesture();
  // Only a gesture that captures the pointer counts as a drag.
  return gesture && gesture->capturesPointer();
}

void X11FramePlatform::checkDragStillHeld() {
  if (!dragHeld()) return;
  if (!usable()) {
    // With the window or connection gone no release can arrive, so the drag ends now.
    frame.platformPointerLost();
    return;
  }
  if (pointerButtons() & kMouseLeft) return;
  // The button is up: its release may have arrived during that round trip.
  handlePending();
  // Still held after the waiting events were read: the release never came.
  if (dragHeld()) frame.platformPointerLost();
}

void X11FramePlatform::handle(const xcb_generic_event_t& event) {
  // The top bit marks events another client sent; masking it handles them like the server's own.
  switch (event.response_type & 0x7f) {
    case XCB_EXPOSE: {
      const auto& expose = *reinterpret_cast<const xcb_expose_event_t*>(&event);
      // Only this window's own exposures are drawn.
      if (expose.window != window) break;
      // The server's area is in pixels; it is widened to the points covering it at the frame's
      // scale.
      const CRect area = pointsCovering(
          CRect(expose.x, expose.y, expose.x + expose.width, expose.y + expose.height),
          frame.getScale());
      // count tells how many Expose events follow, so areas gather until it is 0; with counts 2, 1
      // and 0 the frame draws once, the rectangle enclosing all three.
      if (const std::optional<CRect> run = exposed.add(area, expose.count))
        frame.platformDraw(nullptr, &*run);
      break;
    }
    case XCB_BUTTON_PRESS:
      handleButton(*reinterpret_cast<const xcb_button_press_event_t*>(&event));
      break;
    case XCB_BUTTON_RELEASE:
      handleRelease(*reinterpret_cast<const xcb_button_release_event_t*>(&event));
      break;
    case XCB_MOTION_NOTIFY:
      handleMotion(*reinterpret_cast<const xcb_motion_notify_event_t*>(&event));
      break;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      // Press and release share a layout, so a release is read through the press type.
      handleKey(*reinterpret_cast<const xcb_key_press_event_t*>(&event),
                (event.response_type & 0x7f) == XCB_KEY_PRESS);
      break;
    case XCB_FOCUS_OUT:
      // The user took the keyboard elsewhere: the focus ring goes too.
      if (keyboardFocus &&
          keyboardFocus->handleFocusOut(*reinterpret_cast<const xcb_focus_out_event_t*>(&event)))
        frame.setFocusView(nullptr);
      break;
    case XCB_MAP_NOTIFY:
      // mapped is what isVisible() reports.
      if (reinterpret_cast<const xcb_map_notify_event_t*>(&event)->window == window) mapped = true;
      break;
    case XCB_UNMAP_NOTIFY:
      if (reinterpret_cast<const xcb_unmap_notify_event_t*>(&event)->window == window)
        mapped = false;
      break;
    case XCB_DESTROY_NOTIFY:
      if (reinterpret_cast<const xcb_destroy_notify_event_t*>(&event)->window == window) {
        // The host took its window away; everything of ours in it went too.
        windowGone = true;
        mapped = false;
      }
      break;
    case XCB_CLIENT_MESSAGE:
      // xdnd is built late in openWindow, so drop messages and selection data before that are
      // dropped.
      if (xdnd)
        xdnd->handleClientMessage(*reinterpret_cast<const xcb_client_message_event_t*>(&event));
      break;
    case XCB_SELECTION_NOTIFY:
      if (xdnd)
        xdnd->handleSelectionNotify(*reinterpret_cast<const xcb_selection_notify_event_t*>(&event));
      break;
    default:  // errors (type 0) and everything not selected for a purpose
      break;
  }
}

void X11FramePlatform::handleButton(const xcb_button_press_event_t& press) {
  // Presses on other windows are ignored.
  if (press.event != window) return;
  const CPoint where(pixelToPoint(press.event_x, frame.getScale()),
                     pixelToPoint(press.event_y, frame.getScale()));
  const long modifiers = modifierBits(press.state);
  // Buttons 1 to 3 are clicks, 4 and 5 the vertical wheel, 6 and 7 the horizontal one; other
  // numbers do nothing.
  switch (press.detail) {
    case 1:
    case 2:
    case 3:
      // The modifiers and this button's bit go through controlClickAsRightClick.
      frame.platformMouse(where, controlClickAsRightClick(modifiers | buttonBit(press.detail)));
      break;
    case 4:
    case 5: {
      // The command modifier turns the vertical wheel sideways.
      const auto axis = (modifiers & kModCommand) ? kMouseWheelHorizontal : kMouseWheelVertical;
      // Button 4 scrolls by +1, button 5 by -1.
      frame.platformWheel(where, axis, press.detail == 4 ? 1.0f : -1.0f);
      break;
    }
    case 6:
    case 7:
      // Button 6 scrolls by +1, button 7 by -1.
      frame.platformWheel(where, kMouseWheelHorizontal, press.detail == 6 ? 1.0f : -1.0f);
      break;
    default:
      break;
  }
}

void X11FramePlatform::handleRelease(const xcb_button_release_event_t& release) {
  const long released = buttonBit(release.detail);
  // Wheel buttons have no bit, so their releases are dropped along with those on other windows.
  if (release.event != window || !released) return;
  const CPoint where(pixelToPoint(release.event_x, frame.getScale()),
                     pixelToPoint(release.event_y, frame.getScale()));
  // The state is the one before the release: the released button still in it.
  const long held = (modifierBits(release.state) | heldButtonBits(release.state)) & ~released;
  // For example, releasing the left button with Shift down gives held kModShift and released
  // kMouseLeft.
  frame.platformMouseReleased(where, controlClickAsRightClick(held), released);
}

void X11FramePlatform::handleMotion(const xcb_motion_notify_event_t& motion) {
  if (motion.event != window) return;
  const CPoint where(pixelToPoint(motion.event_x, frame.getScale()),
                     pixelToPoint(motion.event_y, frame.getScale()));
  // The held buttons are reported with each move, as motion comes only while a button is down.
  frame.platformMouseMoved(
      where, controlClickAsRightClick(modifierBits(motion.state) | heldButtonBits(motion.state)));
}

void X11FramePlatform::handleKey(const xcb_key_press_event_t& key, bool down) {
  // Keys are not handled before the keyboard focus exists.
  if (key.event != window || !keyboardFocus) return;
  const xcb_window_t hostWindow = keyboardFocus->hostTarget();
  // Keys that were on their way when the keyboard went back (the release of
  // a Tab past the last control, a key typed right after it) are the host's.
  if (!keyboardFocus->holding()) {
    keyboardFocus->forward(key, hostWindow);
    return;
  }
  VstKeyCode code = keyboard->translate(key.detail, key.state);
  // A key with neither virtual code nor character, such as a modifier pressed alone, is not
  // offered to the views; used stays -1 and the key goes to the host.
  const bool modifierAlone = code.virt == 0 && code.character == 0;
  const long used = modifierAlone ? -1 : down ? frame.onKeyDown(code) : frame.onKeyUp(code);
  // What no view used is the host's: Space still starts its playback. The
  // target was named before the key was handled, which may give the focus back.
  if (used != 1) keyboardFocus->forward(key, hostWindow);
}

void X11FramePlatform::setKeyboardFocus(bool wanted) {
  // Ignored once the window or connection is gone, or before the focus helper exists.
  if (usable() && keyboardFocus) keyboardFocus->setWanted(wanted);
}
