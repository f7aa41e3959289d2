#include "gui/platform/win32/win32_frame_platform.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "gui/core/cframe.h"
#include "gui/core/device_pixels.h"
#include "gui/core/wide_text_win32.h"
#include "gui/platform/uri_list.h"
#include "gui/platform/win32/win32_cursors.h"
#include "gui/platform/win32/win32_image_blit.h"
#include "gui/platform/win32/win32_keys.h"
#include "gui/platform/win32/win32_window_class.h"

namespace {

constexpr UINT_PTR kIdleTimer = 1;
// About 60 idle passes a second, and none of our own while the host's come
// at least half as often.
constexpr UINT kIdleTimerMs = 16;
constexpr ULONGLONG kHostIdleRecentMs = 2 * kIdleTimerMs;
// A bound on what is kept between two dispatches: a flood of events cannot
// grow without end while no idle comes.
constexpr std::size_t kMaxRecordedEvents = 512;

bool held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

// The kMod* bits of the keys held with a mouse message, as the X11 frame
// reads them (Control is the command key, the Windows key the control key).
long modifierBits(WPARAM mouseKeys) {
  long bits = 0;
  if (mouseKeys & MK_SHIFT) bits |= kModShift;
  if (mouseKeys & MK_CONTROL) bits |= kModCommand;
  if (held(VK_MENU)) bits |= kModAlt;
  if (held(VK_LWIN) || held(VK_RWIN)) bits |= kModControl;
  return bits;
}

long heldButtonBits(WPARAM mouseKeys) {
  long bits = 0;
  if (mouseKeys & MK_LBUTTON) bits |= kMouseLeft;
  if (mouseKeys & MK_MBUTTON) bits |= kMouseMiddle;
  if (mouseKeys & MK_RBUTTON) bits |= kMouseRight;
  return bits;
}

long buttonOfMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return kMouseLeft;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return kMouseMiddle;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return kMouseRight;
    default:
      return 0;
  }
}

// A control-click reads as a right click, as the drawing context reports it.
long asReported(long buttons) {
  if ((buttons & kModControl) && (buttons & kMouseLeft))
    buttons = (buttons & ~(kModControl | kMouseLeft)) | kMouseRight;
  return buttons;
}

POINT pointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

std::unique_ptr<CFramePlatform> Win32FramePlatform::create(CFrame& frame, HWND parent,
                                                           PlatformStatus& status) {
  if (!parent) {
    status = PlatformStatus::kNoParentWindow;
    return nullptr;
  }
  if (!IsWindow(parent)) {
    status = PlatformStatus::kNotAWindow;
    return nullptr;
  }
  std::unique_ptr<Win32FramePlatform> platform(new Win32FramePlatform(frame, parent));
  status = platform->openWindow(pointsToPixels(frame.getWidth(), frame.getScale()),
                                pointsToPixels(frame.getHeight(), frame.getScale()));
  if (status != PlatformStatus::kOk) return nullptr;
  return platform;
}

Win32FramePlatform::Win32FramePlatform(CFrame& frame, HWND parent)
    : frame(frame), parent(parent), cursor(LoadCursorW(nullptr, IDC_ARROW)) {}

Win32FramePlatform::~Win32FramePlatform() {
  if (window) {
    // Nothing the window still receives reaches us from here on.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!windowGone) {
      if (holdingFocus && GetFocus() == window) SetFocus(keyTarget());
      if (GetCapture() == window) ReleaseCapture();
      KillTimer(window, kIdleTimer);
      DestroyWindow(window);
    }
  }
  if (backBuffer) cairo_surface_destroy(backBuffer);
}

PlatformStatus Win32FramePlatform::openWindow(long width, long height) {
  width = std::clamp(width, 1L, 32767L);
  height = std::clamp(height, 1L, 32767L);
  const ATOM windowClassAtom = windowClass(L"BrassvelourFrame", &procedure);
  if (!windowClassAtom) return PlatformStatus::kWindowClass;
  window = CreateWindowExW(
      0, MAKEINTATOM(windowClassAtom), L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
      static_cast<int>(width), static_cast<int>(height), parent, nullptr, ownModule(), this);
  if (!window) return PlatformStatus::kWindowCreation;
  if (!resizeBackBuffer(width, height)) return PlatformStatus::kBackBuffer;
  SetTimer(window, kIdleTimer, kIdleTimerMs, nullptr);
  ShowWindow(window, SW_SHOWNA);
  return PlatformStatus::kOk;
}

bool Win32FramePlatform::resizeBackBuffer(long widthPixels, long heightPixels) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(widthPixels), static_cast<int>(heightPixels));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  // The views draw in points; the surface has scale pixels for each.
  cairo_surface_set_device_scale(surface, frame.getScale(), frame.getScale());
  if (backBuffer) cairo_surface_destroy(backBuffer);
  backBuffer = surface;
  return true;
}

CPoint Win32FramePlatform::framePoint(POINT pixel) const {
  return CPoint(pixelToPoint(pixel.x, frame.getScale()), pixelToPoint(pixel.y, frame.getScale()));
}

// --- Drawing ---------------------------------------------------------------------

void Win32FramePlatform::presentDrawing(const std::vector<CRect>& areas) {
  if (!usable() || !backBuffer) return;
  HDC dc = GetDC(window);
  if (!dc) return;
  for (const CRect& area : areas) blitImage(dc, backBuffer, pixelsCovering(area, frame.getScale()));
  ReleaseDC(window, dc);
}

void Win32FramePlatform::paint() {
  PAINTSTRUCT paintInfo;
  HDC dc = BeginPaint(window, &paintInfo);
  // What was drawn last shows at once; the views draw the area again in the
  // next pass (the first time, when nothing was drawn yet).
  const RECT& area = paintInfo.rcPaint;
  if (dc && backBuffer)
    blitImage(dc, backBuffer, CRect(area.left, area.top, area.right, area.bottom));
  EndPaint(window, &paintInfo);
  std::lock_guard<std::mutex> hold(recordedLock);
  UnionRect(&exposed, &exposed, &area);
}

// --- Pointer -----------------------------------------------------------------------

CPoint Win32FramePlatform::pointerLocation() {
  POINT where{};
  if (!usable() || !GetCursorPos(&where) || !ScreenToClient(window, &where)) return CPoint();
  return framePoint(where);
}

long Win32FramePlatform::pointerButtons() {
  // Asked now, possibly from another thread than the window's: the keys'
  // state as the hardware has it, with the buttons as the user swapped them.
  const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
  long bits = 0;
  if (down(swapped ? VK_RBUTTON : VK_LBUTTON)) bits |= kMouseLeft;
  if (down(VK_MBUTTON)) bits |= kMouseMiddle;
  if (down(swapped ? VK_LBUTTON : VK_RBUTTON)) bits |= kMouseRight;
  if (down(VK_SHIFT)) bits |= kModShift;
  if (down(VK_CONTROL)) bits |= kModCommand;
  if (down(VK_MENU)) bits |= kModAlt;
  if (down(VK_LWIN) || down(VK_RWIN)) bits |= kModControl;
  return bits;
}

void Win32FramePlatform::releasePointer() {
  if (!usable() || GetCapture() != window) return;
  releasingCapture = true;
  ReleaseCapture();
  releasingCapture = false;
}

bool Win32FramePlatform::dragHeld() const {
  const CFrameGesture* gesture = frame.getGesture();
  return gesture && gesture->capturesPointer();
}

void Win32FramePlatform::checkDragStillHeld() {
  // The capture brings the release wherever the pointer is, and its loss is
  // told (WM_CAPTURECHANGED); only a window gone ends a drag here.
  if (dragHeld() && !usable()) frame.platformPointerLost();
}

// --- Window ---------------------------------------------------------------------------

void Win32FramePlatform::setCursor(CCursorType type) {
  if (!usable()) return;
  cursor = cursorFor(type);
  // Shown now when the pointer is over the window; WM_SETCURSOR keeps it.
  POINT where{};
  if (GetCursorPos(&where) && WindowFromPoint(where) == window) SetCursor(cursor);
}

bool Win32FramePlatform::isVisible() {
  return usable() && IsWindowVisible(window) && !IsIconic(GetAncestor(window, GA_ROOT));
}

bool Win32FramePlatform::resize(long width, long height) {
  width = std::clamp(pointsToPixels(width, frame.getScale()), 1L, 32767L);
  height = std::clamp(pointsToPixels(height, frame.getScale()), 1L, 32767L);
  if (usable())
    SetWindowPos(window, nullptr, 0, 0, static_cast<int>(width), static_cast<int>(height),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return backBuffer && resizeBackBuffer(width, height);
}

bool Win32FramePlatform::position(long& x, long& y) {
  RECT area{};
  if (!usable() || !GetWindowRect(window, &area)) return false;
  MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&area), 2);
  x = area.left;
  y = area.top;
  return true;
}

bool Win32FramePlatform::moveTo(long x, long y) {
  if (!usable()) return false;
  return SetWindowPos(window, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool Win32FramePlatform::screenPosition(long& x, long& y) {
  POINT origin{};
  if (!usable() || !ClientToScreen(window, &origin)) return false;
  x = origin.x;
  y = origin.y;
  return true;
}

void Win32FramePlatform::setDropActive(bool active) {
  if (usable()) DragAcceptFiles(window, active ? TRUE : FALSE);
}

// --- Keyboard focus ---------------------------------------------------------------

HWND Win32FramePlatform::keyTarget() const {
  return previousFocus && previousFocus != window && IsWindow(previousFocus) ? previousFocus
                                                                             : parent;
}

void Win32FramePlatform::setKeyboardFocus(bool wanted) {
  if (!usable() || wanted == holdingFocus) return;
  if (wanted) {
    HWND current = GetFocus();
    if (current != window) previousFocus = current;
    SetFocus(window);
    // Only the window's own thread can take the focus for it.
    holdingFocus = GetFocus() == window;
    return;
  }
  holdingFocus = false;
  if (GetFocus() != window) return;
  givingFocusBack = true;
  SetFocus(keyTarget());
  givingFocusBack = false;
}

// --- Events: recorded by the window procedure -------------------------------------------

LRESULT CALLBACK Win32FramePlatform::procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  keepCreateParams(window, message, lParam);
  auto* platform = windowOwner<Win32FramePlatform>(window);
  if (!platform) return DefWindowProcW(window, message, wParam, lParam);
  // Messages come before CreateWindowExW has returned the handle.
  if (!platform->window) platform->window = window;
  if (message == WM_TIMER && wParam == kIdleTimer) {
    // The idle pass may close the editor, and this window with it: nothing
    // of ours is touched after it.
    const ULONGLONG sinceDispatch = GetTickCount64() - platform->lastDispatch.load();
    CFrameEditor* editor = platform->frame.getEditor();
    if (sinceDispatch >= kHostIdleRecentMs && editor) editor->windowSystemTick();
    return 0;
  }
  return platform->handleMessage(message, wParam, lParam);
}

void Win32FramePlatform::record(Win32FrameEvent event) {
  std::lock_guard<std::mutex> hold(recordedLock);
  // Motion in a row is one motion: only where the pointer went matters.
  if (event.kind == Win32FrameEvent::kMotion && !recorded.empty() &&
      recorded.back().kind == Win32FrameEvent::kMotion) {
    recorded.back() = std::move(event);
    return;
  }
  if (recorded.size() < kMaxRecordedEvents) recorded.push_back(std::move(event));
}

LRESULT Win32FramePlatform::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  Win32FrameEvent event;
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the back buffer covers the whole window
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) break;
      SetCursor(cursor);
      return TRUE;
    case WM_GETDLGCODE:
      // A host's dialog must not take the arrows and Tab from a focused view.
      return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The press holds the pointer, as the X server's implicit grab does.
      SetCapture(window);
      event.kind = Win32FrameEvent::kPress;
      event.where = pointOf(lParam);
      event.buttons = asReported(modifierBits(wParam) | buttonOfMessage(message));
      record(std::move(event));
      return 0;
    case WM_MOUSEMOVE:
      // Only drags move anything; hovering does not.
      if (!heldButtonBits(wParam)) return 0;
      event.kind = Win32FrameEvent::kMotion;
      event.where = pointOf(lParam);
      event.buttons = asReported(modifierBits(wParam) | heldButtonBits(wParam));
      record(std::move(event));
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      // The keys of a release message no longer hold the released button.
      event.kind = Win32FrameEvent::kRelease;
      event.where = pointOf(lParam);
      event.buttons = asReported(modifierBits(wParam) | heldButtonBits(wParam));
      event.released = buttonOfMessage(message);
      record(std::move(event));
      if (!heldButtonBits(wParam) && GetCapture() == window) {
        releasingCapture = true;
        ReleaseCapture();
        releasingCapture = false;
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (!releasingCapture && reinterpret_cast<HWND>(lParam) != window) {
        event.kind = Win32FrameEvent::kCaptureLost;
        record(std::move(event));
      }
      return 0;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      POINT where = pointOf(lParam);  // screen coordinates, unlike the buttons'
      ScreenToClient(window, &where);
      const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
      event.kind = Win32FrameEvent::kWheel;
      event.where = where;
      if (message == WM_MOUSEHWHEEL) {
        // Windows counts to the right; the views count to the left, as X does.
        event.axis = kMouseWheelHorizontal;
        event.distance = -notches;
      } else {
        // The command modifier turns the vertical wheel sideways.
        event.axis = (GET_KEYSTATE_WPARAM(wParam) & MK_CONTROL) ? kMouseWheelHorizontal
                                                                : kMouseWheelVertical;
        event.distance = notches;
      }
      record(std::move(event));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      event.kind = (message == WM_CHAR || message == WM_SYSCHAR)         ? Win32FrameEvent::kChar
                   : (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) ? Win32FrameEvent::kKeyDown
                                                                         : Win32FrameEvent::kKeyUp;
      event.message = message;
      event.wParam = wParam;
      event.lParam = lParam;
      event.modifiers = currentWin32Modifiers();
      record(std::move(event));
      return 0;
    case WM_KILLFOCUS:
      if (!givingFocusBack) {
        event.kind = Win32FrameEvent::kFocusLost;
        record(std::move(event));
      }
      return 0;
    case WM_DROPFILES:
      recordDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DESTROY:
      // The host took its window away, and ours with it.
      windowGone = true;
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32FramePlatform::recordDrop(HDROP drop) {
  Win32FrameEvent event;
  event.kind = Win32FrameEvent::kDrop;
  DragQueryPoint(drop, &event.where);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT index = 0; index < count; ++index) {
    const UINT length = DragQueryFileW(drop, index, nullptr, 0);
    if (length == 0) continue;
    std::wstring name(length + 1, L'\0');
    if (DragQueryFileW(drop, index, name.data(), length + 1) != length) continue;
    name.resize(length);
    // A path too long to hand on, or not text, is left out, never cut.
    std::optional<std::string> path = utf8FromWide(name);
    if (path && !path->empty() && path->size() <= kMaxDropPathBytes)
      event.items.push_back(DragItem{kDragItemFile, std::move(*path)});
  }
  DragFinish(drop);
  if (!event.items.empty()) record(std::move(event));
}

// --- Events: handled in the idle pass -------------------------------------------

void Win32FramePlatform::dispatchEvents() {
  if (dispatching) return;
  dispatching = true;
  lastDispatch.store(GetTickCount64());
  std::vector<Win32FrameEvent> events;
  RECT area{};
  {
    std::lock_guard<std::mutex> hold(recordedLock);
    events.swap(recorded);
    area = exposed;
    exposed = RECT{};
  }
  if (!IsRectEmpty(&area)) {
    const CRect points =
        pointsCovering(CRect(area.left, area.top, area.right, area.bottom), frame.getScale());
    frame.platformDraw(nullptr, &points);
  }
  for (std::size_t index = 0; index < events.size(); ++index)
    handle(events[index], index + 1 < events.size() ? &events[index + 1] : nullptr);
  checkDragStillHeld();
  dispatching = false;
}

void Win32FramePlatform::handle(const Win32FrameEvent& event, Win32FrameEvent* next) {
  switch (event.kind) {
    case Win32FrameEvent::kPress:
      frame.platformMouse(framePoint(event.where), event.buttons);
      break;
    case Win32FrameEvent::kMotion:
      frame.platformMouseMoved(framePoint(event.where), event.buttons);
      break;
    case Win32FrameEvent::kRelease:
      frame.platformMouseReleased(framePoint(event.where), event.buttons, event.released);
      break;
    case Win32FrameEvent::kWheel:
      frame.platformWheel(framePoint(event.where), event.axis, event.distance);
      break;
    case Win32FrameEvent::kCaptureLost:
      if (dragHeld()) frame.platformPointerLost();
      break;
    case Win32FrameEvent::kFocusLost:
      // The user took the keyboard elsewhere: the focus ring goes too.
      if (holdingFocus) {
        holdingFocus = false;
        frame.setFocusView(nullptr);
      }
      break;
    case Win32FrameEvent::kDrop: {
      DragItemList items = event.items;
      const CPoint where = framePoint(event.where);
      frame.platformDragEnter(&items, where);
      frame.platformDrop(where);
      break;
    }
    case Win32FrameEvent::kKeyDown:
    case Win32FrameEvent::kKeyUp:
    case Win32FrameEvent::kChar:
      handleKey(event, next);
      break;
  }
}

void Win32FramePlatform::handleKey(const Win32FrameEvent& event, Win32FrameEvent* next) {
  if (event.kind == Win32FrameEvent::kChar) {
    // A character goes where the key that typed it went.
    if (forwardCharacters) forwardKey(event);
    return;
  }
  // Keys that were on their way when the keyboard went back are the host's.
  if (!holdingFocus) {
    forwardKey(event);
    return;
  }
  const auto virtualKey = static_cast<unsigned>(event.wParam);
  const bool extended = (event.lParam & (1L << 24)) != 0;
  // The character a press typed comes as the next message; a release, or a
  // key typed with Control (a control character), names its plain character.
  std::uint32_t character = 0;
  if (event.kind == Win32FrameEvent::kKeyDown && next && next->kind == Win32FrameEvent::kChar)
    character = static_cast<std::uint32_t>(next->wParam);
  if (character < 0x20 || character == 0x7f) character = unshiftedCharacter(virtualKey);
  VstKeyCode code = keyCodeFromVirtualKey(virtualKey, extended, character, event.modifiers);
  const bool modifierAlone = code.virt == 0 && code.character == 0;
  const long used = modifierAlone                             ? -1
                    : event.kind == Win32FrameEvent::kKeyDown ? frame.onKeyDown(code)
                                                              : frame.onKeyUp(code);
  if (event.kind == Win32FrameEvent::kKeyDown) forwardCharacters = used != 1;
  // What no view used is the host's: Space still starts its playback.
  if (used != 1) forwardKey(event);
}

void Win32FramePlatform::forwardKey(const Win32FrameEvent& event) {
  const auto virtualKey = static_cast<unsigned>(event.wParam) & 0xff;
  if (event.kind == Win32FrameEvent::kKeyDown) {
    forwardedPresses.set(virtualKey);
    forwardCharacters = true;
  } else if (event.kind == Win32FrameEvent::kKeyUp) {
    // A release only if its press went.
    if (!forwardedPresses.test(virtualKey)) return;
    forwardedPresses.reset(virtualKey);
  }
  PostMessageW(keyTarget(), event.message, event.wParam, event.lParam);
}
