/*
 * Implements the menu's pop-up windows on Win32 as a record-and-poll queue. begin must come first,
 * since openWindow refuses while not active. Each opened window gets an id in `windows`; the first
 * one takes capture and focus, and closing it passes them to the remaining window with the lowest
 * id. The static window procedure reaches this object through each window's user data, and
 * handleMessage turns input into PopupEvents in `events`, which nextEvent hands out one at a time.
 * `ending` marks capture and activation changes this code causes itself, so they queue no cancel,
 * and end tears everything down and restores focus.
 */
#include "gui/platform/win32/win32_popup_windows.h"

#include <windowsx.h>

#include "gui/platform/win32/win32_image_blit.h"
#include "gui/platform/win32/win32_keys.h"
#include "gui/platform/win32/win32_window_class.h"

namespace {

// Input waiting for the menu beyond this is dropped: the menu polls every
// idle pass and needs only the latest of a flood.
constexpr std::size_t kMaxWaitingEvents = 256;

CRect rectOf(const RECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

std::unique_ptr<Win32PopupWindows> Win32PopupWindows::create(HWND hostWindow,
                                                             PlatformStatus& status) {
  // Registered once per module and reused on later calls; a zero atom means registration failed.
  const ATOM atom = windowClass(L"BrassvelourMenu", &procedure);
  if (!atom) {
    status = PlatformStatus::kWindowClass;
    return nullptr;
  }
  return std::unique_ptr<Win32PopupWindows>(new Win32PopupWindows(atom, hostWindow));
}

// A host window that no longer exists counts as none. The pop-ups are owned by the host's root
// ancestor, which keeps them above that top-level window; with no host they have no owner.
Win32PopupWindows::Win32PopupWindows(ATOM menuClass, HWND hostWindow)
    : menuClass(menuClass),
      hostWindow(hostWindow && IsWindow(hostWindow) ? hostWindow : nullptr),
      owner(this->hostWindow ? GetAncestor(this->hostWindow, GA_ROOT) : nullptr) {}

Win32PopupWindows::~Win32PopupWindows() { end(); }

// Always succeeds. The focus is remembered so that end can give the keyboard back.
bool Win32PopupWindows::begin() {
  active = true;
  ending = false;
  previousFocus = GetFocus();
  return true;
}

CRect Win32PopupWindows::workArea(const CRect& editorArea) {
  const RECT area{editorArea.left, editorArea.top, editorArea.right, editorArea.bottom};
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  // Uses the work area of the monitor nearest the editor, which excludes the taskbar. If that
  // query fails, the primary screen's full size from (0,0) is used.
  if (GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor))
    return rectOf(monitor.rcWork);
  return CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

long Win32PopupWindows::openWindow(const CRect& r) {
  // Returns -1 before begin, after end, for an empty rectangle, or when creation fails. Ids start
  // at 1 and are never reused.
  if (!active || r.isEmpty()) return -1;
  // `this` travels as lpCreateParams, so keepCreateParams stores it before the procedure handles
  // other messages. WS_EX_TOOLWINDOW keeps the pop-up off the taskbar.
  HWND handle =
      CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, MAKEINTATOM(menuClass), L"", WS_POPUP,
                      r.left, r.top, r.width(), r.height(), owner, nullptr, ownModule(), this);
  if (!handle) return -1;
  // Shown without activation, so the host's window stays the active one.
  ShowWindow(handle, SW_SHOWNOACTIVATE);
  const long id = nextId++;
  windows[id] = Window{handle, nullptr};
  if (!inputWindow) takeInput(handle);
  return id;
}

void Win32PopupWindows::takeInput(HWND window) {
  inputWindow = window;
  SetCapture(window);
  SetFocus(window);
}

void Win32PopupWindows::destroy(Window& window) {
  // User data is cleared first, so messages sent during DestroyWindow go to DefWindowProcW and not
  // to this object.
  SetWindowLongPtrW(window.handle, GWLP_USERDATA, 0);
  DestroyWindow(window.handle);
  if (window.image) cairo_surface_destroy(window.image);
  window = Window{};
}

void Win32PopupWindows::closeWindow(long id) {
  auto it = windows.find(id);
  if (it == windows.end()) return;
  // Checked before destroy, because destroy resets the handle.
  const bool hadInput = it->second.handle == inputWindow;
  // Giving up the capture on purpose is no reason to end the menu.
  ending = true;
  destroy(it->second);
  windows.erase(it);
  ending = false;
  if (hadInput) {
    inputWindow = nullptr;
    // std::map orders by id, so input passes to the oldest remaining window. For example, closing
    // id 1 while 2 and 3 are open gives input to 2.
    if (!windows.empty()) takeInput(windows.begin()->second.handle);
  }
}

void Win32PopupWindows::show(long id, cairo_surface_t* image) {
  auto it = windows.find(id);
  if (it == windows.end() || !image) return;
  // The new surface is referenced before the old one is released, so showing the same surface
  // again does not free it. The kept reference lets WM_PAINT redraw later.
  cairo_surface_t* kept = cairo_surface_reference(image);
  if (it->second.image) cairo_surface_destroy(it->second.image);
  it->second.image = kept;
  HDC dc = GetDC(it->second.handle);
  if (!dc) return;
  // Drawn at once rather than waiting for WM_PAINT, covering the window from the surface's
  // top-left corner.
  blitImage(
      dc, image,
      CRect(0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)));
  ReleaseDC(it->second.handle, dc);
}

bool Win32PopupWindows::isOurs(HWND window) const {
  for (const auto& [id, own] : windows)
    if (own.handle == window) return true;
  return false;
}

void Win32PopupWindows::record(const PopupEvent& event) {
  // Past 256 waiting events new input is dropped, but a cancel is always queued so the menu can
  // still end.
  if (events.size() < kMaxWaitingEvents || event.type == PopupEvent::kCancel)
    events.push_back(event);
}

void Win32PopupWindows::recordPointer(HWND window, PopupEvent::Type type, LPARAM lParam,
                                      int button) {
  // Pointer messages come in the capturing window's coordinates.
  POINT where{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Converted through the window that received the message, so every recorded pointer position is
  // in screen coordinates.
  ClientToScreen(window, &where);
  PopupEvent event;
  event.type = type;
  event.screen = CPoint(where.x, where.y);
  event.button = button;
  record(event);
}

// Static entry point for every menu window. Messages that arrive before the user data is set, or
// after destroy cleared it, go to DefWindowProcW.
LRESULT CALLBACK Win32PopupWindows::procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  keepCreateParams(window, message, lParam);
  auto* popups = windowOwner<Win32PopupWindows>(window);
  if (!popups) return DefWindowProcW(window, message, wParam, lParam);
  return popups->handleMessage(window, message, wParam, lParam);
}

LRESULT Win32PopupWindows::handleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PopupEvent event;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paintInfo;
      HDC dc = BeginPaint(window, &paintInfo);
      // Repaints only the invalidated rectangle from the kept image. A window with no image yet is
      // only validated.
      for (const auto& [id, own] : windows)
        if (own.handle == window && own.image) blitImage(dc, own.image, rectOf(paintInfo.rcPaint));
      EndPaint(window, &paintInfo);
      return 0;
    }
    // Returning nonzero reports the background as erased, so Windows does not fill it before the
    // image is painted.
    case WM_ERASEBKGND:
      return 1;
    // Clicks do not activate the pop-up, so the host's window stays active.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_MOUSEMOVE:
      recordPointer(window, PopupEvent::kMotion, lParam, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Buttons are numbered 1 for left, 2 for middle and 3 for right.
      recordPointer(window, PopupEvent::kButtonPress, lParam,
                    message == WM_LBUTTONDOWN   ? 1
                    : message == WM_MBUTTONDOWN ? 2
                                                : 3);
      return 0;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      recordPointer(window, PopupEvent::kButtonRelease, lParam,
                    message == WM_LBUTTONUP   ? 1
                    : message == WM_MBUTTONUP ? 2
                                              : 3);
      return 0;
    case WM_MOUSEWHEEL:
      event.type = PopupEvent::kWheel;
      // Wheel messages already carry screen coordinates. One notch (WHEEL_DELTA, 120) gives 1.0
      // and -240 gives -2.0, with positive meaning away from the user.
      event.screen = CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      event.wheel = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
      record(event);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // With character 0 and no modifiers passed, only named keys produce `virt`. Every other key
      // returns 0.
      const VstKeyCode code =
          keyCodeFromVirtualKey(static_cast<unsigned>(wParam), (lParam & (1L << 24)) != 0, 0, 0);
      if (!code.virt) return 0;  // its character follows as WM_CHAR
      event.type = PopupEvent::kKeyPress;
      event.virt = code.virt;
      record(event);
      return 0;
    }
    case WM_CHAR:
      // Same filter as keyCodeFromVirtualKey: control characters and DEL are not text.
      if (wParam < 0x20 || wParam == 0x7f) return 0;
      event.type = PopupEvent::kKeyPress;
      event.character = static_cast<int>(wParam);
      record(event);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the pointer: the menu cannot serve it any more.
      if (!ending && window == inputWindow && !isOurs(reinterpret_cast<HWND>(lParam))) {
        event.type = PopupEvent::kCancel;
        record(event);
      }
      return 0;
    case WM_ACTIVATEAPP:
      // The user went to another program.
      if (!wParam && !ending) {
        event.type = PopupEvent::kCancel;
        record(event);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void Win32PopupWindows::pumpOwnMessages(int timeoutMs) {
  // The deadline is fixed once, so repeated waits inside the loop never add up past `timeoutMs`.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    for (const auto& [id, own] : windows) {
      MSG message;
      // Only messages for our windows are removed, leaving the rest of the thread's queue to the
      // host.
      while (PeekMessageW(&message, own.handle, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    const ULONGLONG now = GetTickCount64();
    // Returns as soon as a handled message has queued an event, or when the deadline passes.
    // Otherwise it sleeps until any input arrives or the time runs out.
    if (!events.empty() || now >= deadline) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
  }
}

bool Win32PopupWindows::nextEvent(PopupEvent& event, int timeoutMs) {
  // The editor's window went away: nothing left to serve.
  if (hostWindow && !IsWindow(hostWindow)) {
    // Every call returns a cancel while the host window is gone, and the queue is left untouched.
    event = PopupEvent{};
    event.type = PopupEvent::kCancel;
    return true;
  }
  // The host's message loop brings what arrives; only a caller that asks to
  // wait has our own windows' messages handled here meanwhile.
  if (events.empty() && timeoutMs > 0) pumpOwnMessages(timeoutMs);
  if (events.empty()) return false;
  event = events.front();
  events.pop_front();
  return true;
}

void Win32PopupWindows::end() {
  // A second call does nothing, including the one the destructor makes.
  if (!active) return;
  active = false;
  // Set while the windows are destroyed, so the capture and activation messages this causes queue
  // no cancel.
  ending = true;
  for (auto& [id, window] : windows) destroy(window);
  windows.clear();
  inputWindow = nullptr;
  // Pending events are discarded, so nothing reaches the menu after end.
  events.clear();
  // The keyboard goes back where it was; Windows gave the capture up with
  // the window that held it.
  if (previousFocus && IsWindow(previousFocus)) SetFocus(previousFocus);
  previousFocus = nullptr;
  ending = false;
}
