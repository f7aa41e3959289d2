// The wrappers that call the host: what they send, and what they answer
// when the host says 0 or there is no host at all.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bare_effect.h"
#include "recording_host.h"

namespace {
// One row of the wrapper table: the call to make on a fresh effect and the host-callback arguments
// it must produce. Fields left at their defaults mean the wrapper must send 0 there. `passesPtr`
// checks only whether a pointer arrives, not which one.
struct ExpectedCall {
  std::string name;
  std::function<void(BareEffect&)> call;
  VstInt32 opcode;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  bool passesPtr = false;
  float opt = 0.0f;
};

// Namespace-scope objects let the capture-less lambdas below pass a non-null pointer. Only the
// pointer's presence is checked, so their contents do not matter.
char gText[] = "text";
VstEvents gEvents{};

// Some rows show arguments moving between slots. isOutputConnected(2) sends index 2 with value 1,
// while isInputConnected(3) sends value 0, so value tells input from output. offlineStart(nullptr,
// 4, 2) arrives as index 2 and value 4. offlineRead's `true` becomes index 1. The output sample
// rate 96000 travels as the float opt, not as value.
std::vector<ExpectedCall> expectedCalls() {
  return {
      {"setParameterAutomated", [](BareEffect& e) { e.setParameterAutomated(4, 0.5f); },
       audioMasterAutomate, 4, 0, false, 0.5f},
      {"getMasterVersion", [](BareEffect& e) { e.getMasterVersion(); }, audioMasterVersion},
      {"getCurrentUniqueId", [](BareEffect& e) { e.getCurrentUniqueId(); }, audioMasterCurrentId},
      {"masterIdle", [](BareEffect& e) { e.masterIdle(); }, audioMasterIdle},
      {"isInputConnected", [](BareEffect& e) { e.isInputConnected(3); }, audioMasterPinConnected, 3,
       0},
      {"isOutputConnected", [](BareEffect& e) { e.isOutputConnected(2); }, audioMasterPinConnected,
       2, 1},
      {"beginEdit", [](BareEffect& e) { e.beginEdit(7); }, audioMasterBeginEdit, 7},
      {"endEdit", [](BareEffect& e) { e.endEdit(7); }, audioMasterEndEdit, 7},
      {"getTimeInfo", [](BareEffect& e) { e.getTimeInfo(0xffff); }, audioMasterGetTime, 0, 0xffff},
      {"canHostDo", [](BareEffect& e) { e.canHostDo(gText); }, audioMasterCanDo, 0, 0, true},
      {"sizeWindow", [](BareEffect& e) { e.sizeWindow(640, 480); }, audioMasterSizeWindow, 640,
       480},
      {"sendVstEventsToHost", [](BareEffect& e) { e.sendVstEventsToHost(&gEvents); },
       audioMasterProcessEvents, 0, 0, true},
      {"ioChanged", [](BareEffect& e) { e.ioChanged(); }, audioMasterIOChanged},
      {"updateSampleRate", [](BareEffect& e) { e.updateSampleRate(); }, audioMasterGetSampleRate},
      {"updateBlockSize", [](BareEffect& e) { e.updateBlockSize(); }, audioMasterGetBlockSize},
      {"getInputLatency", [](BareEffect& e) { e.getInputLatency(); }, audioMasterGetInputLatency},
      {"getOutputLatency", [](BareEffect& e) { e.getOutputLatency(); },
       audioMasterGetOutputLatency},
      {"getCurrentProcessLevel", [](BareEffect& e) { e.getCurrentProcessLevel(); },
       audioMasterGetCurrentProcessLevel},
      {"getAutomationState", [](BareEffect& e) { e.getAutomationState(); },
       audioMasterGetAutomationState},
      {"getHostVendorString", [](BareEffect& e) { e.getHostVendorString(gText); },
       audioMasterGetVendorString, 0, 0, true},
      {"getHostProductString", [](BareEffect& e) { e.getHostProductString(gText); },
       audioMasterGetProductString, 0, 0, true},
      {"getHostVendorVersion", [](BareEffect& e) { e.getHostVendorVersion(); },
       audioMasterGetVendorVersion},
      {"hostVendorSpecific", [](BareEffect& e) { e.hostVendorSpecific(5, 6, gText, 0.25f); },
       audioMasterVendorSpecific, 5, 6, true, 0.25f},
      {"getHostLanguage", [](BareEffect& e) { e.getHostLanguage(); }, audioMasterGetLanguage},
      {"getDirectory", [](BareEffect& e) { e.getDirectory(); }, audioMasterGetDirectory},
      {"updateDisplay", [](BareEffect& e) { e.updateDisplay(); }, audioMasterUpdateDisplay},
      {"offlineStart", [](BareEffect& e) { e.offlineStart(nullptr, 4, 2); },
       audioMasterOfflineStart, 2, 4},
      {"offlineRead", [](BareEffect& e) { e.offlineRead(nullptr, kVstOfflinePeaks, true); },
       audioMasterOfflineRead, 1, kVstOfflinePeaks},
      {"offlineWrite", [](BareEffect& e) { e.offlineWrite(nullptr, kVstOfflineMarker); },
       audioMasterOfflineWrite, 0, kVstOfflineMarker},
      {"wantEvents", [](BareEffect& e) { e.__wantEventsDeprecated(1); }, audioMasterWantMidi, 0, 1},
      {"tempoAt", [](BareEffect& e) { e.__tempoAtDeprecated(99); }, audioMasterTempoAt, 0, 99},
      {"setOutputSamplerate", [](BareEffect& e) { e.__setOutputSamplerateDeprecated(96000); },
       audioMasterSetOutputSampleRate, 0, 0, false, 96000.0f},
  };
}
}  // namespace

// Each row gets its own host and effect, so the wrapper's call is the only one recorded. The size
// assertion also requires that constructing a BareEffect makes no host call. The effect is
// declared after the host, so it is destroyed first while the host is still active.
TEST(HostCalls, EachWrapperSendsItsOpcodeAndArgumentsWithTheEffectsRecord) {
  for (const ExpectedCall& expected : expectedCalls()) {
    RecordingHost host;
    BareEffect effect(RecordingHost::callback);
    expected.call(effect);
    ASSERT_EQ(host.calls.size(), 1u) << expected.name;
    const HostCall& call = host.calls[0];
    // The wrapper must pass the effect's own record, not null, as the callback's first argument.
    EXPECT_EQ(call.effect, effect.getAeffect()) << expected.name;
    EXPECT_EQ(call.opcode, expected.opcode) << expected.name;
    EXPECT_EQ(call.index, expected.index) << expected.name;
    EXPECT_EQ(call.value, expected.value) << expected.name;
    EXPECT_EQ(call.ptr != nullptr, expected.passesPtr) << expected.name;
    EXPECT_EQ(call.opt, expected.opt) << expected.name;
  }
}

// With no callback at all, each wrapper falls back to a fixed answer: version 1, pins reported
// connected, edits refused, no time info, canDo 0, sample rate 44100 and block size 1024.
// masterIdle only has to return. setParameterAutomated still stores the value locally even though
// there is no host to tell.
TEST(HostCalls, WithoutCallbackWrappersGiveTheQuietAnswers) {
  BareEffect effect(nullptr);
  EXPECT_EQ(effect.getMasterVersion(), 1);
  EXPECT_TRUE(effect.isInputConnected(0));
  EXPECT_TRUE(effect.isOutputConnected(0));
  EXPECT_FALSE(effect.beginEdit(0));
  EXPECT_EQ(effect.getTimeInfo(0xffff), nullptr);
  EXPECT_EQ(effect.canHostDo(gText), 0);
  EXPECT_FALSE(effect.sizeWindow(10, 10));
  EXPECT_EQ(effect.updateSampleRate(), 44100.0);
  EXPECT_EQ(effect.updateBlockSize(), 1024);
  effect.masterIdle();
  effect.setParameterAutomated(1, 0.75f);
  EXPECT_EQ(effect.lastParameter, 0.75f);
}

// The recording host answers 0 to every opcode without a table entry, and version is set to 0 here
// too. So each wrapper sees a host that says 0 and must give the same fallbacks as with no host.
TEST(HostCalls, HostAnsweringZeroGetsTheSameQuietAnswers) {
  RecordingHost host;
  host.answer(audioMasterVersion, 0);
  BareEffect effect(RecordingHost::callback);
  EXPECT_EQ(effect.getMasterVersion(), 1);
  EXPECT_TRUE(effect.isInputConnected(0));
  EXPECT_FALSE(effect.endEdit(0));
  EXPECT_FALSE(effect.sendVstEventsToHost(&gEvents));
  EXPECT_EQ(effect.updateSampleRate(), 44100.0);
}

// The answers are read differently per opcode. A pin answer of 1 means not connected, and a canDo
// answer of -1 is expected back as 1. A process-events answer of 2 is not taken as accepted. The
// time-info pointer comes back through the integer return value. A sample rate of 96000 updates
// both the returned double and getSampleRate, while a block size of -5 leaves 1024 in place.
TEST(HostCalls, HostAnswersAreReadAsTheInterfaceSays) {
  RecordingHost host;
  host.answer(audioMasterVersion, 2400);
  host.answer(audioMasterPinConnected, 1);
  host.answer(audioMasterBeginEdit, 1);
  host.answer(audioMasterCanDo, -1);
  host.answer(audioMasterProcessEvents, 2);
  host.answer(audioMasterGetSampleRate, 96000);
  host.answer(audioMasterGetBlockSize, -5);
  VstTimeInfo timeInfo{};
  host.answer(audioMasterGetTime, reinterpret_cast<VstIntPtr>(&timeInfo));
  BareEffect effect(RecordingHost::callback);
  EXPECT_EQ(effect.getMasterVersion(), 2400);
  EXPECT_FALSE(effect.isInputConnected(0));
  EXPECT_TRUE(effect.beginEdit(0));
  EXPECT_EQ(effect.canHostDo(gText), 1);
  EXPECT_FALSE(effect.sendVstEventsToHost(&gEvents));  // only 1 means taken
  EXPECT_EQ(effect.getTimeInfo(0xffff), &timeInfo);
  EXPECT_EQ(effect.updateSampleRate(), 96000.0);
  EXPECT_EQ(effect.getSampleRate(), 96000.0f);
  EXPECT_EQ(effect.updateBlockSize(), 1024);  // a negative answer changes nothing
}

namespace {
// The probe callback receives no user data, so it reaches the effect and reports what it saw
// through these globals.
BareEffect* gProbedEffect = nullptr;
float gParameterSeenByHost = -1.0f;

// Captures the effect's stored parameter at the moment the host is told about the automation.
VstIntPtr probeParameterOnAutomate(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  if (opcode == audioMasterAutomate) gParameterSeenByHost = gProbedEffect->lastParameter;
  return 0;
}
}  // namespace

// If setParameterAutomated told the host first, the probe would read the value from before the
// call instead of 0.3.
TEST(HostCalls, AutomationSetsTheParameterBeforeTellingTheHost) {
  BareEffect effect(probeParameterOnAutomate);
  gProbedEffect = &effect;
  effect.setParameterAutomated(0, 0.3f);
  EXPECT_EQ(gParameterSeenByHost, 0.3f);
}
