/*
 * Drives the test plug-in as a host would. SetUp loads the library and calls its entry point with
 * the recording host's callback. Every later request goes through the returned record's
 * dispatcher, and TearDown closes the record unless a test already did.
 */
#include "loaded_plugin.h"

void LoadedPlugin::SetUp() {
  ASSERT_TRUE(library.loaded()) << library.error();
  PluginEntry entry = library.entry();
  ASSERT_NE(entry, nullptr);
  effect = entry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
}

void LoadedPlugin::TearDown() {
  if (effect) closeEffect();
}

VstIntPtr LoadedPlugin::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt) {
  return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

test_plugin::Report LoadedPlugin::report() {
  test_plugin::Report result;
  dispatch(effVendorSpecific, test_plugin::kReadReport, 0, &result);
  return result;
}

VstIntPtr LoadedPlugin::closeEffect() {
  const VstIntPtr result = dispatch(effClose);
  // Clearing the pointer keeps TearDown from sending effClose a second time to a record that is
  // gone.
  effect = nullptr;
  return result;
}
