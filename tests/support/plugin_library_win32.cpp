#include "plugin_library.h"

#include <windows.h>

#include <algorithm>
#include <string>

PluginLibrary::PluginLibrary(const std::string& path) {
  // Paths are UTF-8 with '/' between folders; the loader wants UTF-16 and '\'.
  std::wstring wide(path.size(), L'\0');
  const int chars = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  wide.resize(chars > 0 ? static_cast<std::size_t>(chars) : 0);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  handle_ = LoadLibraryW(wide.c_str());
  if (!handle_) error_ = "LoadLibrary failed with error " + std::to_string(GetLastError());
}

PluginLibrary::~PluginLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

PluginEntry PluginLibrary::entry(const char* name) const {
  if (!handle_) return nullptr;
  // Through a function type without parameters, which every function
  // pointer may be cast from and to.
  auto address = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  return reinterpret_cast<PluginEntry>(address);
}
