// A visible top-level window standing in for a host's, shared by a test
// suite (showing one takes Wine a while); null without a display.
#pragma once

#include <windows.h>

inline HWND makeTestHostWindow(const wchar_t* className, WNDPROC procedure) {
  WNDCLASSW hostClass{};
  hostClass.lpfnWndProc = procedure;
  hostClass.hInstance = GetModuleHandleW(nullptr);
  hostClass.lpszClassName = className;
  RegisterClassW(&hostClass);
  HWND host = CreateWindowW(className, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                            nullptr, nullptr, hostClass.hInstance, nullptr);
  if (host) SetForegroundWindow(host);
  return host;
}
