#include "info_command.h"

#include <algorithm>
#include <iostream>

#include "audio_buffers.h"
#include "host_session.h"
#include "info_printer.h"
#include "plugin_info.h"

namespace {

// Many effects bring their display texts up to date while processing (a
// delay time that must be rounded to its range, say): one silent block after
// a --program or --param shows what a host would show.
void processOneSilentBlock(const Plugin& plugin, int blockSize) {
  const int numInputs = std::max(plugin.effect()->numInputs, 0);
  const int numOutputs = std::max(plugin.effect()->numOutputs, 0);
  AudioBuffers inputs(numInputs, blockSize);
  AudioBuffers outputs(numOutputs, blockSize);
  Activation activation(plugin);
  plugin.process(inputs.pointers(), outputs.pointers(), blockSize, numOutputs);
}

}  // namespace

int runInfo(const InfoOptions& options) {
  HostMode mode;  // offline, without a transport
  mode.sampleRate = options.sampleRate;
  HostSession session(options.setup, mode);
  session.prepare();
  if (options.setup.program || !options.setup.parameters.empty()) {
    processOneSilentBlock(session.plugin(), options.setup.blockSize);
  }
  const PluginInfo info = inspectPlugin(session.plugin());
  if (options.json) {
    printInfoJson(info, std::cout);
  } else {
    printInfoText(info, std::cout, options.allCapabilities);
  }
  std::cout.flush();
  return 0;
}
