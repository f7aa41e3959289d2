// A minimal VST host for tests: loads the built plug-in through its entry
// point, answers and records the plug-in's calls, and drives the effect record.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin_library.h"
#include "vst_abi.h"

namespace testhost {

// One call the plug-in made to the host.
struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  std::string text;  // the capability text of audioMasterCanDo
};

// What the host answers, and what it has been asked.
struct HostState {
  VstIntPtr versionAnswer = kVstVersion;
  bool sendsTimeInfo = true;  // answer to canDo "sendVstTimeInfo"
  bool hasTimeInfo = true;    // audioMasterGetTime returns a record
  VstTimeInfo timeInfo{};     // tempo 120, kVstTempoValid by default
  std::vector<HostCall> calls;
  std::mutex callsMutex;

  HostState();
  int count(VstInt32 opcode);
};

// One loaded copy of the plug-in's shared object. Each load maps a fresh
// image, so its process-wide state (the noise sequence) starts anew.
class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  PluginEntry entry = nullptr;

 private:
  std::unique_ptr<PluginLibrary> image_;
  std::filesystem::path copyToRemove_;
};

// A plug-in instance as a host holds it.
class Plugin {
 public:
  // Loads a fresh image and creates the effect at `sampleRateHz`, then resumes.
  explicit Plugin(float sampleRateHz = 44100.0f, HostState* host = nullptr);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  AEffect* effect() const { return effect_; }
  HostState& host() { return *host_; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  void set(VstInt32 index, float value);
  float get(VstInt32 index);
  std::string name(VstInt32 index);
  std::string label(VstInt32 index);
  std::string display(VstInt32 index);
  std::string programName();
  void setSampleRate(float sampleRateHz);
  void suspend();
  void resume();
  // Sends MIDI control change `controller` = `value` on `channel` (0 to 15).
  void controlChange(int channel, int controller, int value);

  // A second effect from the same image (sharing its process-wide state),
  // created like this one, and resumed at 44100 Hz unless `resumed` is false
  // (then only opened); close it with closeSibling.
  AEffect* createSibling(bool resumed = true);
  void closeSibling(AEffect* sibling);

  // Processes separate buffers in blocks of at most `blockFrames`.
  void process(const std::vector<float>& inLeft, const std::vector<float>& inRight,
               std::vector<float>& outLeft, std::vector<float>& outRight, int blockFrames = 512);
  // Mono convenience: the same signal on both inputs; returns the left output.
  std::vector<float> render(const std::vector<float>& input, int blockFrames = 512);

 private:
  Library library_;
  HostState ownHost_;
  HostState* host_;
  AEffect* effect_ = nullptr;
};

// The noise values of the first `frames` frames of a freshly loaded image.
std::vector<float> freshNoise(std::size_t frames);

// Text buffers as hosts pass them: generous, and pre-filled to see untouched ones.
constexpr int kTextBytes = 64;

}  // namespace testhost
