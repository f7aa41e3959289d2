// A small Windows VST 2.4 effect with a plain Win32 editor, for testing
// vsthost.exe gui's side of the editor: a green child window in the host's
// window, which keeps the A key and passes every other key to its parent (as
// editors give back keys they do not use), and asks the host to grow it on
// its first idle. With VSTHOST_PROBE_LOG naming a file, it logs there what
// the host did and the keys it kept. Audio passes through unchanged.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/vst_abi.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr int kGrownWidth = 240;
constexpr int kGrownHeight = 160;
constexpr const wchar_t* kClassName = L"vsthost-windows-editor-probe";
constexpr COLORREF kGreen = RGB(0, 160, 0);

HMODULE gModule = nullptr;
audioMasterCallback gHost = nullptr;
HWND gEditor = nullptr;
bool gGrown = false;
ERect gRect{0, 0, kHeight, kWidth};

void log(const char* format, ...) {
  const char* path = std::getenv("VSTHOST_PROBE_LOG");
  if (path == nullptr) return;
  FILE* file = std::fopen(path, "a");
  if (file == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(file, format, args);
  va_end(args);
  std::fputc('\n', file);
  std::fclose(file);
}

LRESULT CALLBACK editorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH green = CreateSolidBrush(kGreen);
      RECT all;
      GetClientRect(window, &all);
      FillRect(dc, &all, green);
      DeleteObject(green);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window);
      log("click %d,%d", LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (wParam == 'A') {
        if (message == WM_KEYDOWN) log("key A kept");
        return 0;
      }
      // Not ours: the host's.
      PostMessageW(GetParent(window), message, wParam, lParam);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool registerEditorClass() {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(gModule, kClassName, &known)) return true;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = editorProcedure;
  windowClass.hInstance = gModule;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.lpszClassName = kClassName;
  return RegisterClassExW(&windowClass) != 0;
}

void logResources(const char* when) {
  log("%s: gdi %lu user %lu", when, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
      GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

VstIntPtr dispatcher(AEffect* effect, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
  switch (opcode) {
    case effGetEffectName:
      std::strcpy(static_cast<char*>(ptr), "Windows Probe");
      return 1;
    case effEditGetRect:
      *static_cast<ERect**>(ptr) = &gRect;
      return 1;
    case effEditOpen: {
      if (!registerEditorClass()) return 0;
      gEditor = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, gRect.right,
                                gRect.bottom, static_cast<HWND>(ptr), nullptr, gModule, nullptr);
      if (gEditor == nullptr) return 0;
      SetFocus(gEditor);
      log("editOpen");
      logResources("open");
      return 1;
    }
    case effEditIdle:
      if (gEditor != nullptr && !gGrown) {
        gGrown = true;
        gRect = ERect{0, 0, kGrownHeight, kGrownWidth};
        SetWindowPos(gEditor, nullptr, 0, 0, kGrownWidth, kGrownHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        gHost(effect, audioMasterSizeWindow, kGrownWidth, kGrownHeight, nullptr, 0.0f);
        log("grown");
      }
      return 0;
    case effEditClose:
      if (gEditor != nullptr) DestroyWindow(gEditor);
      gEditor = nullptr;
      log("editClose");
      logResources("closed");
      return 1;
    default:
      return 0;
  }
}

void process(AEffect*, float** inputs, float** outputs, VstInt32 frames) {
  for (int channel = 0; channel < 2; ++channel) {
    std::memmove(outputs[channel], inputs[channel],
                 sizeof(float) * static_cast<std::size_t>(frames));
  }
}

void setParameter(AEffect*, VstInt32, float) {}
float getParameter(AEffect*, VstInt32) { return 0.0f; }

AEffect gEffect{};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) gModule = module;
  // The class goes with the library, so a later load registers it afresh.
  if (reason == DLL_PROCESS_DETACH) UnregisterClassW(kClassName, module);
  return TRUE;
}

extern "C" __declspec(dllexport) AEffect* VSTPluginMain(audioMasterCallback host) {
  gHost = host;
  gEffect.magic = kEffectMagic;
  gEffect.dispatcher = dispatcher;
  gEffect.process = process;
  gEffect.processReplacing = process;
  gEffect.setParameter = setParameter;
  gEffect.getParameter = getParameter;
  gEffect.numInputs = 2;
  gEffect.numOutputs = 2;
  gEffect.flags = effFlagsHasEditor | effFlagsCanReplacing;
  gEffect.uniqueID = fourCharCode('W', 'p', 'r', 'b');
  gEffect.version = 1;
  return &gEffect;
}
