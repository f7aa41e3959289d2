// Loading a VST 2.4 plug-in from its shared object and talking to its dispatcher.
#pragma once

#include <memory>
#include <string>

#include "host/vst_abi.h"
#include "host_callback.h"

class Plugin {
 public:
  // Loads PATH (a .so, or a .vst bundle folder), calls its entry point and
  // opens the effect. Throws HostError with a one-line reason on failure.
  static std::unique_ptr<Plugin> load(const std::string& path, HostContext& host);
  ~Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  AEffect* effect() const { return effect_; }
  const std::string& path() const { return path_; }
  HostContext& host() const { return host_; }

  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) const;
  // Runs a text query (names, labels, displays...) into a generous zeroed buffer,
  // so plug-ins that write past the interface's short limits do no harm.
  std::string queryText(VstInt32 opcode, VstInt32 index = 0) const;

  std::string parameterName(int index) const { return queryText(effGetParamName, index); }
  std::string parameterLabel(int index) const { return queryText(effGetParamLabel, index); }
  std::string parameterDisplay(int index) const { return queryText(effGetParamDisplay, index); }
  float parameter(int index) const { return effect_->getParameter(effect_, index); }
  void setParameter(int index, float value) const { effect_->setParameter(effect_, index, value); }
  void setProgram(int program) const;
  bool hasEditor() const { return (effect_->flags & effFlagsHasEditor) != 0; }

  // Sets sample rate and block size; call before activating.
  void configure(double sampleRate, int blockSize) const;
  // Processes one block with the replacing call, or the old accumulating one
  // for plug-ins that lack it.
  void process(float** inputs, float** outputs, int frames, int numOutputs) const;

 private:
  Plugin(void* library, AEffect* effect, std::string path, HostContext& host)
      : library_(library), effect_(effect), path_(std::move(path)), host_(host) {}

  void* library_;  // never closed, see ~Plugin
  AEffect* effect_;
  std::string path_;
  HostContext& host_;
};

// The running state between "mains on, start process" and "stop process, mains off".
class Activation {
 public:
  explicit Activation(const Plugin& plugin);
  ~Activation() { stop(); }
  Activation(const Activation&) = delete;
  Activation& operator=(const Activation&) = delete;
  void stop();

 private:
  const Plugin& plugin_;
  bool running_ = true;
};
