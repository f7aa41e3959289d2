// The window classes of our own windows: registered once per loaded copy of
// the module, under a name holding the module's address, so that two copies
// of the plug-in (two bundles, two versions) coexist in one host; removed
// when the module is unloaded.
#pragma once

#include <windows.h>

// The module (DLL or program) this code is part of.
HINSTANCE ownModule();

// The class registered for `procedure` under `baseName` and the module's
// address; 0 when it could not be registered. The window's instance data
// pointer comes in CREATESTRUCT's lpCreateParams and is kept in
// GWLP_USERDATA before `procedure` sees any message but WM_NCCREATE.
ATOM windowClass(const wchar_t* baseName, WNDPROC procedure);

// The pointer a window of such a class was created with.
template <typename T>
T* windowOwner(HWND window) {
  return reinterpret_cast<T*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Keeps lpCreateParams in GWLP_USERDATA on WM_NCCREATE: the first step of
// every procedure of a class registered here. The pointer is cleared again
// by the window's owner before it goes.
void keepCreateParams(HWND window, UINT message, LPARAM lParam);
