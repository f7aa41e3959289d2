// A minimal Windows host for the editor: a top-level window, the plug-in's
// DLL loaded, its editor opened in the window, and the window's messages
// pumped, without any effEditIdle (the editor's own timer must serve it).
//
//   brassvelour_editor_harness DLL [--seconds S] [--cycles N]
//
// Prints the parameter changes the editor sends ("automate INDEX VALUE") and,
// with --cycles, opens and closes the editor N times and prints the process's
// GDI and USER object counts and its windows before and after ("gdi A B",
// "user A B", "windows A B").
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vst_abi.h"

namespace {

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterAutomate:
      std::printf("automate %d %g\n", static_cast<int>(index), static_cast<double>(opt));
      std::fflush(stdout);
      return 0;
    default:
      return 0;
  }
}

LRESULT CALLBACK hostWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Keys the editor gave back arrive here, as in a host.
      std::printf("host key %u\n", static_cast<unsigned>(wParam));
      std::fflush(stdout);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The windows of this thread, top-level and children: Wine counts no GDI
// or USER objects, but a window left behind shows here.
int threadWindows() {
  int count = 0;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM counter) -> BOOL {
        ++*reinterpret_cast<int*>(counter);
        EnumChildWindows(
            window,
            [](HWND, LPARAM inner) -> BOOL {
              ++*reinterpret_cast<int*>(inner);
              return TRUE;
            },
            counter);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// Pumps the thread's messages for `ms` milliseconds.
void pump(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DLL [--seconds S] [--cycles N]\n", argv[0]);
    return 2;
  }
  double seconds = 5;
  int cycles = 0;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    if (!std::strcmp(argv[i], "--cycles")) cycles = std::atoi(argv[i + 1]);
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (!library) {
    std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  using Entry = AEffect* (*)(audioMasterCallback);
  auto entry =
      reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, "VSTPluginMain")));
  AEffect* effect = entry ? entry(&hostCallback) : nullptr;
  if (!effect || effect->magic != kEffectMagic) {
    std::fprintf(stderr, "no VST 2.4 plug-in\n");
    return 1;
  }
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0);

  WNDCLASSW hostClass{};
  hostClass.lpfnWndProc = &hostWindowProcedure;
  hostClass.hInstance = GetModuleHandleW(nullptr);
  hostClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  hostClass.lpszClassName = L"BrassvelourHarnessHost";
  RegisterClassW(&hostClass);
  ERect* rect = nullptr;
  effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0);
  const int width = rect ? rect->right - rect->left : 400;
  const int height = rect ? rect->bottom - rect->top : 300;
  RECT outer{0, 0, width, height};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  HWND host = CreateWindowW(L"BrassvelourHarnessHost", L"Brassvelour", WS_OVERLAPPEDWINDOW, 0, 0,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            hostClass.hInstance, nullptr);
  ShowWindow(host, SW_SHOW);
  SetForegroundWindow(host);
  SetFocus(host);

  const HANDLE process = GetCurrentProcess();
  if (cycles > 0) {
    // One open and close first: caches (fonts, the window class) fill once.
    effect->dispatcher(effect, effEditOpen, 0, 0, host, 0);
    pump(200);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    pump(50);
    const DWORD gdiBefore = GetGuiResources(process, GR_GDIOBJECTS);
    const DWORD userBefore = GetGuiResources(process, GR_USEROBJECTS);
    const int windowsBefore = threadWindows();
    for (int cycle = 0; cycle < cycles; ++cycle) {
      effect->dispatcher(effect, effEditOpen, 0, 0, host, 0);
      pump(40);
      effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
      pump(10);
    }
    std::printf("gdi %lu %lu\nuser %lu %lu\nwindows %d %d\n", gdiBefore,
                GetGuiResources(process, GR_GDIOBJECTS), userBefore,
                GetGuiResources(process, GR_USEROBJECTS), windowsBefore, threadWindows());
  }
  const VstIntPtr opened = effect->dispatcher(effect, effEditOpen, 0, 0, host, 0);
  std::printf("open %d %dx%d\n", static_cast<int>(opened), width, height);
  std::fflush(stdout);
  pump(static_cast<DWORD>(seconds * 1000));
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  DestroyWindow(host);
  FreeLibrary(library);
  std::printf("closed\n");
  return 0;
}
