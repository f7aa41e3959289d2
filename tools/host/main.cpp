// vsthost: a command-line host for VST 2.4 plug-ins (info, render, gui).
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "audio_buffers.h"
#include "demo_signal.h"
#include "gui_command.h"
#include "host_error.h"
#include "info_printer.h"
#include "interrupt.h"
#include "options.h"
#include "plugin_info.h"
#include "plugin_loader.h"
#include "plugin_setup.h"
#include "render.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitSignalBase = 128;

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

int runInfo(const InfoOptions& options) {
  HostContext host;
  auto plugin = Plugin::load(options.setup.plugin, host);
  plugin->configure(options.sampleRate, options.setup.blockSize);
  applySetup(*plugin, options.setup);
  if (options.setup.program || !options.setup.parameters.empty()) {
    processOneSilentBlock(*plugin, options.setup.blockSize);
  }
  const PluginInfo info = inspectPlugin(*plugin);
  if (options.json) {
    printInfoJson(info, std::cout);
  } else {
    printInfoText(info, std::cout, options.allCapabilities);
  }
  std::cout.flush();
  return 0;
}

struct CommandRunner {
  int operator()(const HelpRequest& help) const {
    std::fputs(help.text.c_str(), stdout);
    return 0;
  }
  int operator()(const InfoOptions& options) const { return runInfo(options); }
  int operator()(const RenderOptions& options) const {
    interrupt::setCrashMessage("vsthost: the plug-in crashed; no output file was written\n");
    return runRender(options);
  }
  int operator()(const GuiOptions& options) const {
    interrupt::setCrashMessage("vsthost: the plug-in crashed; its editor window is gone\n");
    return runGui(options);
  }
  int operator()(const DemoSignalOptions& options) const {
    interrupt::setCrashMessage("vsthost: crashed; no output file was written\n");
    writeDemoSignal(options);
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  interrupt::install();
  try {
    const Command command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return std::visit(CommandRunner{}, command);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "vsthost: %s (see 'vsthost --help')\n", error.what());
    return kExitUsage;
  } catch (const Interrupted& error) {
    std::fprintf(stderr, "vsthost: interrupted; no output file was written\n");
    return kExitSignalBase + error.signalNumber();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vsthost: %s\n", error.what());
    return kExitFailure;
  }
}
