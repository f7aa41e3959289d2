/*
 * Provides the Windows version of the editor's parent window. One window class is registered per
 * process, on first use. Its procedure finds the GuiWindow through the pointer passed to
 * CreateWindowExW, which WM_NCCREATE stores in the window's user data. A click on the close button
 * only marks the window closed; the destructor destroys it once the editor has gone. handleEvents
 * pumps every message of the thread, so the editor's own windows are served by the same loop.
 */
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "gui_window.h"
#include "host_error.h"
#include "win32_error.h"

namespace {

constexpr const wchar_t* kClassName = L"vsthost-window";
// Fixed size: no frame to drag and no maximise button.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW & ~(WS_THICKFRAME | WS_MAXIMIZEBOX);

// The first call only measures the converted length and the second fills the buffer. An empty
// title gives length 0 and an empty wide string.
std::wstring widen(const std::string& text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

HWND handleOf(std::uintptr_t window) { return reinterpret_cast<HWND>(window); }

}  // namespace

// The window procedure's way into the GuiWindow it serves.
struct GuiWindowEvents {
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // Messages that arrive before WM_NCCREATE find no pointer yet and go straight to
      // DefWindowProcW through the null check below.
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<GuiWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
      case WM_CLOSE:
        // Closed by the destructor, after the editor has gone.
        self->open_ = false;
        return 0;
      case WM_KEYDOWN:
      case WM_KEYUP:
      case WM_SYSKEYDOWN:
      case WM_SYSKEYUP:
        // Only keys the editor passed up reach this procedure. They are still handed to
        // DefWindowProcW afterwards, so printing does not change how they are handled.
        if (self->printKeys_) {
          const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
          std::fprintf(stderr, "vsthost: key %s 0x%02X reached the window\n", down ? "down" : "up",
                       static_cast<unsigned>(wParam));
          std::fflush(stderr);
        }
        break;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
};

void requireXDisplay() {}

GuiWindow::GuiWindow(const std::string& title, int widthPx, int heightPx) {
  printKeys_ = std::getenv("VSTHOST_PRINT_KEYS") != nullptr;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  // A second GuiWindow in the same process reuses the class already registered instead of failing
  // to register it again.
  if (!GetClassInfoExW(instance, kClassName, &known)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GuiWindowEvents::procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0) {
      throw HostError("cannot open a window: " + windowsErrorText(GetLastError()));
    }
  }
  RECT frame{0, 0, widthPx, heightPx};
  // Grows the client size by the caption and borders of kStyle, so the area the editor gets is
  // exactly widthPx by heightPx.
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HWND window = CreateWindowExW(0, kClassName, widen(title).c_str(), kStyle, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, instance, this);
  if (window == nullptr) {
    throw HostError("cannot open a window: " + windowsErrorText(GetLastError()));
  }
  // After this point the destructor has a window to destroy; a throw above leaves window_ at 0.
  window_ = reinterpret_cast<std::uintptr_t>(window);
  // Editors expect a parent that is on screen.
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
}

GuiWindow::~GuiWindow() {
  if (window_ == 0) return;
  DestroyWindow(handleOf(window_));
  // What destroying posted is handled before the window's memory goes.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

void GuiWindow::setFixedSize(int widthPx, int heightPx) {
  RECT frame{0, 0, widthPx, heightPx};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  // Keeps the window's position and stacking order and does not activate it; only the outer size,
  // derived from the client size, changes.
  SetWindowPos(handleOf(window_), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void GuiWindow::resize(int widthPx, int heightPx) {
  if (widthPx <= 0 || heightPx <= 0) return;
  setFixedSize(widthPx, heightPx);
}

// Non-null once the editor has created any child window inside this one.
bool GuiWindow::hasChildWindow() { return GetWindow(handleOf(window_), GW_CHILD) != nullptr; }

bool GuiWindow::handleEvents(std::chrono::milliseconds timeout) {
  MSG message;
  // Waits only when the queue is empty. With no handles, MsgWaitForMultipleObjects is a timed
  // sleep that any new input ends early.
  if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && timeout.count() > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(timeout.count()), QS_ALLINPUT);
  }
  // Every window of this thread, the editor's included, gets its messages here.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is not dispatched. It marks the window closed, but the loop keeps draining the rest
    // of the queue.
    if (message.message == WM_QUIT) {
      open_ = false;
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // Also catches the window being destroyed by a route that never reached WM_CLOSE.
  if (!IsWindow(handleOf(window_))) open_ = false;
  return open_;
}
