// The frame's window on an X server: a child of the host's window on a
// connection of its own, so nothing the server or the host does to that
// connection reaches the host's. Drawing goes to a back buffer of the
// frame's size and only the areas drawn are copied to the window.
#pragma once

#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "gui/core/cframe_platform.h"
#include "gui/platform/x11/x11_atoms.h"
#include "gui/platform/x11/x11_back_buffer.h"
#include "gui/platform/x11/x11_cursors.h"
#include "gui/platform/x11/x11_expose_merge.h"
#include "gui/platform/x11/x11_keyboard_focus.h"
#include "gui/platform/x11/x11_keys.h"
#include "gui/platform/x11/x11_popup_connection.h"
#include "gui/platform/x11/x11_xdnd_target.h"

class CFrame;

class X11FramePlatform : public CFramePlatform {
 public:
  // Null when there is no X server, or `parent` is not a window we can use;
  // `status` says why.
  static std::unique_ptr<CFramePlatform> create(CFrame& frame, std::uint32_t parent,
                                                PlatformStatus& status);
  ~X11FramePlatform() override;

  cairo_surface_t* drawingSurface() override {
    return backBuffer ? backBuffer->surface() : nullptr;
  }
  void presentDrawing(const std::vector<CRect>& areas) override;
  CPoint pointerLocation() override;
  long pointerButtons() override;
  void setCursor(CCursorType type) override;
  bool isVisible() override;
  bool resize(long width, long height) override;
  bool position(long& x, long& y) override;
  bool moveTo(long x, long y) override;
  bool screenPosition(long& x, long& y) override;
  void setDropActive(bool active) override;
  void dispatchEvents() override;
  int eventDescriptor() const override;
  void releasePointer() override;
  void setKeyboardFocus(bool wanted) override;
  std::uintptr_t nativeWindow() const override { return window; }

  xcb_window_t windowId() const { return window; }
  // A host's X library told us events are waiting (its event procedure).
  void handleForwardedEvents();
  // How drawing reaches the window, and the connection it goes through (for
  // tests and measurements).
  const X11BackBuffer* presenter() const { return backBuffer.get(); }
  xcb_connection_t* xcbConnection() const { return connection; }
  // The connection this frame's pop-up menus share, prepared in quiet
  // dispatch passes; null when none has been opened yet.
  const std::shared_ptr<X11PopupConnection>& preparedPopupConnection() const { return popups; }

 private:
  X11FramePlatform(CFrame& frame, xcb_connection_t* connection, xcb_screen_t* screen);
  PlatformStatus openWindow(std::uint32_t parent, long width, long height);
  bool usable() const;
  // A cleared back buffer of this many device pixels, drawn on in points.
  bool resizeBackBuffer(long widthPixels, long heightPixels);
  // Handles what has arrived, at most a bounded number of events; how many.
  int handlePending();
  // One step of preparing the pop-up menus' connection, in a pass that
  // handled nothing, so that no single pass takes the whole cost.
  void preparePopupsStep();
  // A drag holds the pointer: it ends when the button is found up without
  // its release having come (another client grabbed the pointer, the
  // release went elsewhere) or when the window or the server went.
  void checkDragStillHeld();
  bool dragHeld() const;
  void handle(const xcb_generic_event_t& event);
  void handleButton(const xcb_button_press_event_t& press);
  void handleRelease(const xcb_button_release_event_t& release);
  void handleMotion(const xcb_motion_notify_event_t& motion);
  void handleKey(const xcb_key_press_event_t& key, bool down);

  CFrame& frame;
  xcb_connection_t* connection;
  xcb_screen_t* screen;
  xcb_window_t window = XCB_NONE;
  xcb_gcontext_t gc = XCB_NONE;
  std::uint8_t depth = 24;
  std::unique_ptr<X11BackBuffer> backBuffer;
  X11Atoms atoms;
  std::unique_ptr<X11Keyboard> keyboard;
  std::unique_ptr<X11Cursors> cursors;
  std::unique_ptr<XdndTarget> xdnd;
  std::unique_ptr<X11KeyboardFocus> keyboardFocus;
  // A dispatch is running: a nested one (from a host called back while an
  // event is handled) reads nothing.
  bool dispatching = false;
  ExposeMerge exposed;
  bool mapped = false;
  bool windowGone = false;
  xcb_cursor_t cursorShown = XCB_NONE;
  std::shared_ptr<X11PopupConnection> popups;
  bool popupsPrepared = false;
};
