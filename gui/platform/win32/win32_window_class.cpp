/*
 * Registers one window class per base name and module, keeps its atom in a process-wide map
 * guarded by a mutex, and unregisters those classes when static objects are destroyed. windowClass
 * registers only when the decorated name is not yet in the map, so later calls get the cached
 * atom. keepCreateParams and windowOwner then tie each window to its object through GWLP_USERDATA.
 */
#include "gui/platform/win32/win32_window_class.h"

#include <cwchar>
#include <map>
#include <mutex>
#include <string>

namespace {

// Unregisters every class at unload, when the module's static objects go.
// A class still in use by a window (a host that leaked the editor's window)
// stays; Windows removes it with the process.
class RegisteredClasses {
 public:
  ~RegisteredClasses() {
    for (const auto& [name, atom] : classes) UnregisterClassW(MAKEINTATOM(atom), ownModule());
  }
  std::mutex lock;
  std::map<std::wstring, ATOM> classes;
};

RegisteredClasses& registered() {
  // A function-local static, built on first use, so it exists before any class is registered.
  static RegisteredClasses classes;
  return classes;
}

}  // namespace

HINSTANCE ownModule() {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ownModule), &module);
  return module;
}

ATOM windowClass(const wchar_t* baseName, WNDPROC procedure) {
  RegisteredClasses& classes = registered();
  std::lock_guard<std::mutex> hold(classes.lock);
  wchar_t name[96];
  std::swprintf(name, 96, L"%ls-%p", baseName, static_cast<void*>(ownModule()));
  // A later call with the same base name returns the first atom, even when it passes a different
  // procedure.
  if (auto found = classes.classes.find(name); found != classes.classes.end()) return found->second;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = ownModule();
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  const ATOM atom = RegisterClassExW(&windowClass);
  if (atom != 0) classes.classes.emplace(name, atom);
  return atom;
}

void keepCreateParams(HWND window, UINT message, LPARAM lParam) {
  if (message != WM_NCCREATE) return;
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}
