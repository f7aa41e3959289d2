// The host side of the plug-in interface: what vsthost answers when a plug-in calls back.
#pragma once

#include <functional>
#include <string>

#include "host/vst_abi.h"
#include "time_info.h"

// Receives the editor's automation gestures.
class AutomationListener {
 public:
  virtual ~AutomationListener() = default;
  virtual void beginEdit(int index) = 0;
  virtual void automate(int index, float value) = 0;
  virtual void endEdit(int index) = 0;
};

// Everything the callback needs to answer one plug-in. The command that loads
// the plug-in owns it and fills in what applies (a clock while processing, a
// resize handler while an editor is open...).
struct HostContext {
  double sampleRate = 44100.0;
  int blockSize = 512;
  // False for --no-time-info: "sendVstTimeInfo" is denied and audioMasterGetTime answers 0.
  bool sendsTimeInfo = true;
  const TransportClock* clock = nullptr;
  AutomationListener* automation = nullptr;
  // Set while an editor window is open; answers audioMasterSizeWindow.
  std::function<bool(int widthPx, int heightPx)> sizeWindow;
  // Process level reported from inside process calls (offline render or real-time play).
  VstInt32 audioProcessLevel = kVstProcessLevelOffline;
  std::string pluginDirectory;
  int numInputs = 0;
  int numOutputs = 0;
};

// The function handed to the plug-in's entry point.
VstIntPtr hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt);

// Binds a plug-in's record to its context, so calls made through it find their host.
void attachHost(AEffect* effect, HostContext* host);
// Called once the record is gone (after effClose): later calls find no host and get 0.
void detachHost(const AEffect* effect);

// While a plug-in's entry point runs its record is not known yet: calls made
// then (a constructor asking canDo, say) go to this context.
class LoadingHostScope {
 public:
  explicit LoadingHostScope(HostContext* host);
  ~LoadingHostScope();
  LoadingHostScope(const LoadingHostScope&) = delete;
  LoadingHostScope& operator=(const LoadingHostScope&) = delete;
};

// Marks the current thread as the audio thread for the scope (process level answers).
class AudioThreadScope {
 public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;

 private:
  bool wasAudio_;
};

// What vsthost answers to a host capability query: 1 for yes, 0 for no. A
// plug-in may treat any non-zero answer as yes, so "no" is never -1.
VstIntPtr hostCanDo(const HostContext& host, const char* capability);
