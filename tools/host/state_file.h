// A plug-in's state kept between runs: the current program, its name and every
// parameter, in a small text file of vsthost's own.
//
//   vsthost-state 1
//   plugin 0x5176726c Brassvelour 1.0.2
//   program 1 My echo
//   parameter 0 0.25 Delay
//   parameter 1 0.600000024 FeedBack
//
// Values are written with enough digits to come back as the same float.
#pragma once

#include <string>
#include <vector>

#include "host/vst_abi.h"
#include "plugin_loader.h"

struct PluginState {
  struct Parameter {
    int index = 0;
    float value = 0.0f;
    std::string name;
  };
  VstInt32 uniqueId = 0;
  std::string effectName;  // for the reader of the file; not checked on loading
  int program = 0;
  std::string programName;
  std::vector<Parameter> parameters;
};

// What the plug-in holds now.
PluginState captureState(const Plugin& plugin);

// Checks that `state` fits this plug-in (unique id, parameter count and names,
// program range), then selects the program, names it and sets every parameter.
// Throws HostError naming `source` before anything is changed when it does not fit.
void applyState(const Plugin& plugin, const PluginState& state, const std::string& source);

std::string formatState(const PluginState& state);
// Throws HostError naming `source` for an unknown version, a damaged line or a
// missing or repeated parameter.
PluginState parseState(const std::string& text, const std::string& source);

PluginState readStateFile(const std::string& path);
// Stages the file beside its destination (see staged_file.h), so an existing
// file is either replaced whole or left as it was.
void writeStateFile(const std::string& path, const PluginState& state);
