// Test fixture: the test plug-in loaded through its entry point, driven only
// through the effect record's function pointers.
#pragma once

#include <gtest/gtest.h>

#include "plugin_library.h"
#include "recording_host.h"
#include "test_plugin_protocol.h"

class LoadedPlugin : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  test_plugin::Report report();
  void attachEditor() { dispatch(effVendorSpecific, test_plugin::kAttachEditor); }
  void detachEditor() { dispatch(effVendorSpecific, test_plugin::kDetachEditor); }
  // Sends effClose; the record is gone afterwards.
  VstIntPtr closeEffect();

  RecordingHost host;
  PluginLibrary library{TEST_PLUGIN_PATH};
  AEffect* effect = nullptr;
};
