// The LV2 UI under test, loaded as a host loads it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/ui/ui.h>

#include <cstdint>

// Sets `ui` to the UI library's first descriptor. The library stays loaded
// for good, as hosts keep UI libraries.
inline void loadUiDescriptor(const LV2UI_Descriptor*& ui) {
  void* library = dlopen(LV2_UI, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(
      dlsym(library, "lv2ui_descriptor"));
  ASSERT_NE(entry, nullptr);
  ui = entry(0);
}
