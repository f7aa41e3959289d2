// The frame's window on Windows: a child window of the host's, of a class of
// our own. Drawing goes to a back buffer (a cairo image surface, whose memory
// is a DIB) and only the areas drawn are copied to the window. The window
// procedure only records what arrives; the frame handles it in the next
// idle pass (the host's effEditIdle, or our timer when the host sends none),
// inside the editor's call, one event after another, as on X11.
#pragma once

#include <windows.h>

#include <atomic>
#include <bitset>
#include <memory>
#include <mutex>
#include <vector>

#include "gui/core/cdrag_container.h"
#include "gui/core/cframe_platform.h"

class CFrame;

// What the window procedure recorded, in window pixels.
struct Win32FrameEvent {
  enum Kind {
    kPress,
    kMotion,
    kRelease,
    kWheel,
    kKeyDown,
    kKeyUp,
    kChar,
    kCaptureLost,
    kFocusLost,
    kDrop
  };
  Kind kind = kMotion;
  POINT where{};
  long buttons = 0;   // kPress, kMotion, kRelease: kMouse*/kMod* bits
  long released = 0;  // kRelease: the button that came up
  CMouseWheelAxis axis = kMouseWheelVertical;
  float distance = 0;
  // Keys: the message as it came, to hand on to the host unchanged.
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  unsigned modifiers = 0;  // Win32KeyModifier bits at the time of the key
  DragItemList items;      // kDrop
};

class Win32FramePlatform : public CFramePlatform {
 public:
  // Null when `parent` is no window or ours cannot be made; `status` says why.
  static std::unique_ptr<CFramePlatform> create(CFrame& frame, HWND parent, PlatformStatus& status);
  ~Win32FramePlatform() override;

  cairo_surface_t* drawingSurface() override { return backBuffer; }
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
  void releasePointer() override;
  void setKeyboardFocus(bool wanted) override;
  std::uintptr_t nativeWindow() const override { return reinterpret_cast<std::uintptr_t>(window); }

 private:
  Win32FramePlatform(CFrame& frame, HWND parent);
  PlatformStatus openWindow(long width, long height);
  bool resizeBackBuffer(long widthPixels, long heightPixels);
  bool usable() const { return window && !windowGone; }
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void record(Win32FrameEvent event);
  void recordDrop(HDROP drop);
  void paint();
  // Handles one recorded event; `next` is the one after it, if any (the
  // character a key press typed comes as the message after it).
  void handle(const Win32FrameEvent& event, Win32FrameEvent* next);
  void handleKey(const Win32FrameEvent& event, Win32FrameEvent* next);
  void forwardKey(const Win32FrameEvent& event);
  HWND keyTarget() const;
  bool dragHeld() const;
  void checkDragStillHeld();
  CPoint framePoint(POINT pixel) const;

  CFrame& frame;
  HWND parent;
  HWND window = nullptr;
  cairo_surface_t* backBuffer = nullptr;
  HCURSOR cursor = nullptr;
  bool windowGone = false;

  // Filled by the window procedure (the window's thread), emptied by the
  // dispatch (the thread the host idles on).
  std::mutex recordedLock;
  std::vector<Win32FrameEvent> recorded;
  // Window pixels painted from the back buffer since the last dispatch, to
  // be drawn again by the views (empty when none).
  RECT exposed{};
  std::atomic<ULONGLONG> lastDispatch{0};

  bool dispatching = false;
  // The capture is being given up on purpose: no loss to report.
  bool releasingCapture = false;
  // The keyboard focus is ours (a view that takes keys is focused), and
  // where it was before.
  bool holdingFocus = false;
  bool givingFocusBack = false;
  HWND previousFocus = nullptr;
  // Key presses handed to the host, by virtual key, until their release;
  // the characters of the last press follow it there.
  std::bitset<256> forwardedPresses;
  bool forwardCharacters = false;
};
