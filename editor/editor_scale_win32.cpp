// Where the Windows editor keeps its settings (the user's roaming application
// data), and the scale the host's window asks for.
#include <windows.h>
// Needs the Windows types first.
#include <knownfolders.h>
#include <shlobj.h>

#include "editor_scale.h"
#include "gui/core/wide_text_win32.h"

namespace {

constexpr const wchar_t* kFolder = L"\\Brassvelour";
constexpr const wchar_t* kFileName = L"\\editor.conf";

// GetDpiForWindow exists from Windows 10 1607 on; looked up, not imported,
// so the plug-in still loads on older systems.
unsigned windowDpi(HWND window) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (window && getDpiForWindow) return getDpiForWindow(window);
  HDC screen = GetDC(window);
  if (!screen) return 0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(window, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 0;
}

}  // namespace

std::string scaleSettingsPath() {
  PWSTR appData = nullptr;
  std::string path;
  if (SUCCEEDED(
          SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &appData)) &&
      appData && appData[0]) {
    const std::wstring wide = std::wstring(appData) + kFolder + kFileName;
    path = utf8FromWide(wide).value_or(std::string());
  }
  CoTaskMemFree(appData);
  return path;
}

void makeSettingsFolder(const std::string& path) {
  const std::optional<std::wstring> wide = wideFromUtf8(path.substr(0, path.rfind('\\')));
  if (wide && !wide->empty()) CreateDirectoryW(wide->c_str(), nullptr);
}

// The editor is asked for its size on the host's window thread, mostly
// before the host has made the window it opens in: the window active on
// that thread shows the monitor and the awareness the host runs with (a host
// unaware of DPI is told 96 and scaled by the system).
double screenScale() { return scaleForDpi(windowDpi(GetActiveWindow())); }
