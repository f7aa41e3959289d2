// Drives a plug-in directly through its entry point, without vsthost, so a
// test can compare vsthost's render with what the plug-in itself produces.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "vsthost_runner.h"

struct DirectDriveSettings {
  int blockSize = 512;
  double tempoBpm = 120.0;
  long long tailFrames = 0;
  std::vector<std::pair<int, float>> parameters;  // set after sample rate and block size
};

// Processes `input` (a mono file feeds every input) plus the tail, at the
// input's sample rate. Empty audio when the plug-in cannot be loaded.
Audio driveDirectly(const std::string& pluginPath, const Audio& input,
                    const DirectDriveSettings& settings);
