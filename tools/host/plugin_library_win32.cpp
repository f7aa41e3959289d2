#include <windows.h>

#include <filesystem>

#include "host_error.h"
#include "plugin_library.h"
#include "win32_error.h"

const char* const kPluginBinaryExtension = ".dll";

void* openPluginLibrary(const std::string& binary, const std::string& path) {
  // By its full path, so the libraries it needs are looked for beside it
  // first, as hosts load plug-ins; and without the system's error boxes.
  const std::string full = std::filesystem::absolute(binary).string();
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE library = LoadLibraryExA(full.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  const DWORD error = GetLastError();
  SetErrorMode(previousMode);
  if (library == nullptr) {
    throw HostError(path + " is not a loadable plug-in: " + windowsErrorText(error));
  }
  return reinterpret_cast<void*>(library);
}

void* pluginSymbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void closePluginLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
