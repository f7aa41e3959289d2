/*
 * Opens the library with dlopen, binding every symbol at once and keeping them local; dlerror's
 * text is kept on failure.
 */
#include "plugin_library.h"

#include <dlfcn.h>

PluginLibrary::PluginLibrary(const std::string& path) {
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) error_ = dlerror();
}

PluginLibrary::~PluginLibrary() {
  if (handle_) dlclose(handle_);
}

PluginEntry PluginLibrary::entry(const char* name) const {
  return handle_ ? reinterpret_cast<PluginEntry>(dlsym(handle_, name)) : nullptr;
}
