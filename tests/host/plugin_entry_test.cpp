// The plug-in as a DAW meets it: entry point, effect record, record entries,
// and the end of the effect's life.
#include <cstring>
#include <filesystem>
#include <string>

#include "loaded_plugin.h"

namespace {
// The unique ID a fresh record must carry.
constexpr VstInt32 kNoEffectId = fourCharCode('N', 'o', 'E', 'f');

// The test plug-in's bundle folder, named by an absolute path (which on
// Windows starts with a drive: "Z:/..." under Wine).
::testing::AssertionResult isTheTestBundle(const std::string& path) {
  // The error_code overload makes a missing path compare as not equivalent instead of throwing.
  std::error_code error;
  if (std::filesystem::path(path).is_absolute() &&
      std::filesystem::equivalent(path, TEST_PLUGIN_BUNDLE, error)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << '"' << path << "\" is not " << TEST_PLUGIN_BUNDLE;
}

// The version answer is set before the entry point runs so its version query sees it. Any record
// is closed before the library goes out of scope; the returned pointer is only compared with null,
// never dereferenced.
AEffect* createWithVersionAnswer(VstIntPtr versionAnswer, RecordingHost& host) {
  PluginLibrary library(TEST_PLUGIN_PATH);
  host.answer(audioMasterVersion, versionAnswer);
  AEffect* effect = library.entry()(RecordingHost::callback);
  if (effect) effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  return effect;
}
}  // namespace

// With version 0 the entry point makes exactly one host call: the version query, sent with a null
// record and index and value 0. No creation announcement follows.
TEST(PluginEntry, HostAnsweringVersionZeroGetsNoRecordAndNoEffect) {
  RecordingHost host;
  EXPECT_EQ(createWithVersionAnswer(0, host), nullptr);
  EXPECT_EQ(host.announcements(test_plugin::kEffectCreated), 0);
  ASSERT_EQ(host.callsOf(audioMasterVersion).size(), 1u);
  const HostCall versionCall = host.callsOf(audioMasterVersion)[0];
  EXPECT_EQ(versionCall.effect, nullptr);
  EXPECT_EQ(versionCall.index, 0);
  EXPECT_EQ(versionCall.value, 0);
}

// Both the lowest non-zero version and 2400 must produce a record.
TEST(PluginEntry, AnyNonZeroVersionIsAccepted) {
  for (VstIntPtr version : {VstIntPtr{1}, VstIntPtr{2400}}) {
    RecordingHost host;
    EXPECT_NE(createWithVersionAnswer(version, host), nullptr) << version;
  }
}

// Without a callback the entry point cannot ask for the version, and it must return null.
TEST(PluginEntry, NullCallbackGetsNoRecord) {
  PluginLibrary library(TEST_PLUGIN_PATH);
  EXPECT_EQ(library.entry()(nullptr), nullptr);
}

#if !defined(_WIN32)
// (Windows hosts know the entry point by its name alone.)
TEST(PluginEntry, OldHostsFindTheEntryAsMain) {
  // The symbol "main" must give a working record: correct magic, and effClose answering 1.
  RecordingHost host;
  PluginLibrary library(TEST_PLUGIN_PATH);
  PluginEntry oldEntry = library.entry("main");
  ASSERT_NE(oldEntry, nullptr);
  AEffect* effect = oldEntry(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->magic, kEffectMagic);
  EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}
#endif

using EffectRecord = LoadedPlugin;

// A fresh record has 1 input and 2 outputs, only the replacing flag set, ioRatio 1 and version 1.
// All reserved, quality and user fields are zero, and the `future` bytes are compared with zeros
// byte by byte.
TEST_F(EffectRecord, FreshRecordHoldsTheBaseDefaults) {
  EXPECT_EQ(effect->magic, fourCharCode('V', 's', 't', 'P'));
  EXPECT_EQ(effect->numPrograms, test_plugin::kNumPrograms);
  EXPECT_EQ(effect->numParams, test_plugin::kNumParams);
  EXPECT_EQ(effect->numInputs, 1);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->flags, effFlagsCanReplacing);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_EQ(effect->uniqueID, kNoEffectId);
  EXPECT_EQ(effect->version, 1);
  EXPECT_NE(effect->object, nullptr);
  EXPECT_NE(effect->process, nullptr);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->processDoubleReplacing, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);
  EXPECT_EQ(effect->resvd1, 0);
  EXPECT_EQ(effect->resvd2, 0);
  EXPECT_EQ(effect->initialDelay, 0);
  EXPECT_EQ(effect->realQualities, 0);
  EXPECT_EQ(effect->offQualities, 0);
  EXPECT_EQ(effect->user, nullptr);
  const char zeros[sizeof(effect->future)] = {};
  EXPECT_EQ(std::memcmp(effect->future, zeros, sizeof(zeros)), 0);

  const test_plugin::Report state = report();
  EXPECT_EQ(state.sampleRate, 44100.0f);
  EXPECT_EQ(state.blockSize, 1024);
  EXPECT_EQ(state.program, 0);
}

// Attaching an editor must add only the editor bit, and detaching must remove only it.
TEST_F(EffectRecord, EditorFlagFollowsSetEditorAndLeavesOtherBits) {
  attachEditor();
  EXPECT_EQ(effect->flags, effFlagsHasEditor | effFlagsCanReplacing);
  detachEditor();
  EXPECT_EQ(effect->flags, effFlagsCanReplacing);
}

TEST_F(EffectRecord, ParameterEntriesReachTheEffect) {
  effect->setParameter(effect, 3, 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 3), 0.25f);
  EXPECT_EQ(effect->getParameter(effect, 2), 0.0f);
}

// Parameters set through the record must shape what the record's processReplacing entry writes,
// which shows both entries reach the same effect object.
TEST_F(EffectRecord, ProcessReplacingEntryReachesTheEffect) {
  effect->setParameter(effect, 0, 0.5f);
  effect->setParameter(effect, 1, 2.0f);
  float left[4] = {1, 2, 3, 4}, right[4] = {1, 1, 1, 1};
  float outLeft[4] = {}, outRight[4] = {};
  float* inputs[] = {left, right};
  float* outputs[] = {outLeft, outRight};
  effect->processReplacing(effect, inputs, outputs, 4);
  EXPECT_EQ(outLeft[3], 2.0f);
  EXPECT_EQ(outRight[0], 2.0f);
}

// The outputs are pre-filled with 7 so any write by the default double or accumulating process
// would show.
TEST_F(EffectRecord, DefaultDoubleAndAccumulatingProcessLeaveOutputsAlone) {
  double in[2] = {1, 1}, out[2] = {7, 7};
  double* inputs[] = {in, in};
  double* outputs[] = {out, out};
  effect->processDoubleReplacing(effect, inputs, outputs, 2);
  EXPECT_EQ(out[0], 7.0);
  float inF[2] = {1, 1}, outF[2] = {7, 7};
  float* inputsF[] = {inF, inF};
  float* outputsF[] = {outF, outF};
  effect->process(effect, inputsF, outputsF, 2);
  EXPECT_EQ(outF[1], 7.0f);
}

// Closing must destroy both the effect and its attached editor, each announcing it exactly once.
TEST_F(EffectRecord, CloseCallsCloseThenDestroysEffectAndEditor) {
  attachEditor();
  EXPECT_EQ(closeEffect(), 1);
  EXPECT_EQ(host.announcements(test_plugin::kEffectDestroyed), 1);
  EXPECT_EQ(host.announcements(test_plugin::kEditorDestroyed), 1);
}

using BundleHandle = LoadedPlugin;

// The bundle handle exists only while an editor is attached. The resource path is built under the
// bundle's Contents/Resources folder and must sit in the right place.
TEST_F(BundleHandle, EditorFindsItsBundleAndResources) {
  EXPECT_FALSE(report().hasBundle);
  attachEditor();
  const test_plugin::Report state = report();
  ASSERT_TRUE(state.hasBundle);
  EXPECT_TRUE(isTheTestBundle(state.bundlePath));
  EXPECT_EQ(std::string(state.resourcePath),
            std::string(state.bundlePath) + "/Contents/Resources/bmp01000.png");
  detachEditor();
  EXPECT_FALSE(report().hasBundle);
}

// Two effects from one library share the bundle handle through a reference count of 2. Closing the
// second drops it to 1 and keeps the handle. Detaching the last editor releases it, so the next
// attach starts again at 1. TearDown closes the first record.
TEST_F(BundleHandle, HandleOutlivesOneOfTwoEditors) {
  PluginEntry entry = library.entry();
  AEffect* second = entry(RecordingHost::callback);
  ASSERT_NE(second, nullptr);
  attachEditor();
  second->dispatcher(second, effVendorSpecific, test_plugin::kAttachEditor, 0, nullptr, 0.0f);
  EXPECT_EQ(report().bundleReferences, 2);

  second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
  const test_plugin::Report state = report();
  ASSERT_TRUE(state.hasBundle);
  EXPECT_EQ(state.bundleReferences, 1);
  EXPECT_TRUE(isTheTestBundle(state.bundlePath));

  // A new editor after the last one went creates a fresh handle.
  detachEditor();
  EXPECT_FALSE(report().hasBundle);
  attachEditor();
  EXPECT_EQ(report().bundleReferences, 1);
}
