#include "host_callback.h"

#include <cstring>
#include <string_view>

namespace {

constexpr VstInt32 kHostVendorVersion = 1000;
constexpr const char* kHostVendor = "Brassvelour";
constexpr const char* kHostProduct = "vsthost";
constexpr VstIntPtr kAutomationOff = 1;
constexpr VstIntPtr kLanguageEnglish = 1;

// vsthost loads one plug-in per process. Calls are matched to it by record;
// calls with no record or another one (a constructor still running, a
// plug-in passing null) go to the plug-in being loaded, else the loaded one.
HostContext* gLoadingHost = nullptr;
HostContext* gAttachedHost = nullptr;
const AEffect* gAttachedEffect = nullptr;
thread_local bool tInAudioThread = false;
// Returned by audioMasterGetTime; one per thread so the audio and GUI threads never share it.
thread_local VstTimeInfo tTimeInfo;

HostContext* hostOf(const AEffect* effect) {
  if (effect != nullptr && effect == gAttachedEffect) return gAttachedHost;
  return gLoadingHost != nullptr ? gLoadingHost : gAttachedHost;
}

void copyText(void* ptr, const char* text, std::size_t capacity) {
  if (ptr == nullptr) return;
  std::strncpy(static_cast<char*>(ptr), text, capacity - 1);
  static_cast<char*>(ptr)[capacity - 1] = '\0';
}

}  // namespace

void attachHost(AEffect* effect, HostContext* host) {
  gAttachedEffect = effect;
  gAttachedHost = host;
}

void detachHost(const AEffect* effect) {
  if (effect != gAttachedEffect) return;
  gAttachedEffect = nullptr;
  gAttachedHost = nullptr;
}

LoadingHostScope::LoadingHostScope(HostContext* host) { gLoadingHost = host; }
LoadingHostScope::~LoadingHostScope() { gLoadingHost = nullptr; }

AudioThreadScope::AudioThreadScope() : wasAudio_(tInAudioThread) { tInAudioThread = true; }
AudioThreadScope::~AudioThreadScope() { tInAudioThread = wasAudio_; }

VstIntPtr hostCanDo(const HostContext& host, const char* capability) {
  if (capability == nullptr) return 0;
  const std::string_view cap(capability);
  if (cap == "sendVstTimeInfo") return host.sendsTimeInfo ? 1 : 0;
  if (cap == "sizeWindow") return host.sizeWindow ? 1 : 0;
  if (cap == "sendVstEvents" || cap == "sendVstMidiEvent" || cap == "receiveVstEvents" ||
      cap == "receiveVstMidiEvent" || cap == "startStopProcess" || cap == "supplyIdle") {
    return 1;
  }
  return 0;
}

VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) {
  // Version queries come before anything is attached (the entry point's check).
  if (opcode == audioMasterVersion) return kVstVersion;
  HostContext* host = hostOf(effect);
  if (host == nullptr) return 0;

  switch (opcode) {
    case audioMasterAutomate:
      if (host->automation) host->automation->automate(index, opt);
      return 1;
    case audioMasterCurrentId:
      return 0;
    case audioMasterIdle:
      return 1;
    case audioMasterPinConnected: {
      // 0 means connected: value 0 asks about an input, 1 about an output.
      const int pins = value == 0 ? host->numInputs : host->numOutputs;
      return index >= 0 && index < pins ? 0 : 1;
    }
    case audioMasterWantMidi:
      return 1;
    case audioMasterGetTime:
      if (!host->sendsTimeInfo || host->clock == nullptr) return 0;
      tTimeInfo = host->clock->snapshot();
      return reinterpret_cast<VstIntPtr>(&tTimeInfo);
    case audioMasterProcessEvents:
      // Events a plug-in sends out are accepted and dropped: there is nothing downstream.
      return 1;
    case audioMasterSizeWindow:
      return host->sizeWindow && host->sizeWindow(index, static_cast<int>(value)) ? 1 : 0;
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(host->sampleRate);
    case audioMasterGetBlockSize:
      return host->blockSize;
    case audioMasterGetInputLatency:
    case audioMasterGetOutputLatency:
      return 0;
    case audioMasterGetCurrentProcessLevel:
      return tInAudioThread ? host->audioProcessLevel : kVstProcessLevelUser;
    case audioMasterGetAutomationState:
      return kAutomationOff;
    case audioMasterGetVendorString:
      copyText(ptr, kHostVendor, kVstMaxVendorStrLen);
      return 1;
    case audioMasterGetProductString:
      copyText(ptr, kHostProduct, kVstMaxProductStrLen);
      return 1;
    case audioMasterGetVendorVersion:
      return kHostVendorVersion;
    case audioMasterCanDo:
      return hostCanDo(*host, static_cast<const char*>(ptr));
    case audioMasterGetLanguage:
      return kLanguageEnglish;
    case audioMasterGetDirectory:
      return reinterpret_cast<VstIntPtr>(host->pluginDirectory.c_str());
    case audioMasterUpdateDisplay:
      return 1;
    case audioMasterBeginEdit:
      if (host->automation) host->automation->beginEdit(index);
      return 1;
    case audioMasterEndEdit:
      if (host->automation) host->automation->endEdit(index);
      return 1;
    default:
      return 0;
  }
}
