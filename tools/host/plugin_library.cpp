/*
 * Loads plug-in binaries through the dynamic loader and turns a failure to open into a HostError
 * carrying the loader's own text.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include "host_error.h"

const char* const kPluginBinaryExtension = ".so";

namespace {

std::string lastDlError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

void* openPluginLibrary(const std::string& binary, const std::string& path) {
  // dlopen only searches the library path for names without a slash.
  const std::string openName = binary.find('/') == std::string::npos ? "./" + binary : binary;
  // Clears any earlier error, so the message read after a failure is this dlopen's.
  dlerror();
  // RTLD_NOW makes unresolved symbols fail here rather than on their first call.
  void* library = dlopen(openName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    throw HostError(path + " is not a loadable plug-in: " + lastDlError());
  }
  return library;
}

void* pluginSymbol(void* library, const char* name) { return dlsym(library, name); }

void closePluginLibrary(void* library) { dlclose(library); }
