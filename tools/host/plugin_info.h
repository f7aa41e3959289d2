// What a host sees of a plug-in: identity, flags, channels, parameters, programs, capabilities.
#pragma once

#include <string>
#include <vector>

#include "host/vst_abi.h"
#include "plugin_loader.h"

struct ParameterInfo {
  int index = 0;
  std::string name;
  std::string label;
  std::string display;
  float value = 0.0f;
};

struct CapabilityAnswer {
  std::string capability;
  VstIntPtr answer = 0;  // 1 yes, -1 no, 0 does not know
};

struct PluginInfo {
  std::string path;
  std::string effectName;
  std::string vendor;
  std::string product;
  VstIntPtr vendorVersion = 0;
  VstInt32 uniqueId = 0;
  VstInt32 version = 0;
  VstIntPtr vstVersion = 0;
  VstIntPtr category = 0;
  VstInt32 flags = 0;
  int numInputs = 0;
  int numOutputs = 0;
  int initialDelay = 0;
  VstIntPtr tailSize = 0;
  int currentProgram = 0;
  std::vector<std::string> programs;
  std::vector<ParameterInfo> parameters;
  std::vector<CapabilityAnswer> capabilities;
};

PluginInfo inspectPlugin(const Plugin& plugin);

// The four characters of a unique id, with unprintable bytes as '.'.
std::string fourCharText(VstInt32 code);
const char* categoryName(VstIntPtr category);
std::vector<std::string> flagNames(VstInt32 flags);
const char* capabilityAnswerText(VstIntPtr answer);

// A parameter's display text with its label as a unit ("500.0 ms"), the label
// left out when the text already carries a unit ("1.000 s" with label "ms").
std::string displayWithUnit(const std::string& display, const std::string& label);
