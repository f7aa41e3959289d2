// Loads a plug-in's shared object the way a DAW does (dlopen, LoadLibrary), then looks the
// entry point up by name.
#pragma once

#include <string>

#include "vst_abi.h"

using PluginEntry = AEffect* (*)(audioMasterCallback);

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The exported function of that name, or null.
  PluginEntry entry(const char* name = "VSTPluginMain") const;

 private:
  void* handle_ = nullptr;
  std::string error_;
};
