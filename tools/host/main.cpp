// vsthost: a command-line host for VST 2.4 plug-ins (info, render, gui).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "demo_signal.h"
#include "gui_command.h"
#include "host_error.h"
#include "info_command.h"
#include "interrupt.h"
#include "options.h"
#include "printable_text.h"
#include "render.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// std::visit dispatches on the parsed command; the render, gui and demo-signal branches first swap
// the line the crash handler prints, so a crash names what was lost.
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
  // Installed first, so the handlers cover every command, including the plug-in load done by info.
  interrupt::install();
  try {
    const Command command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    return std::visit(CommandRunner{}, command);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "vsthost: %s (see 'vsthost --help')\n", printable(error.what()).c_str());
    return kExitUsage;
  } catch (const Interrupted& error) {
    std::fprintf(stderr, "vsthost: interrupted; no output file was written\n");
    // An interrupt exits with the status a shell reports for that signal, 128 plus its number,
    // such as 130 for SIGINT on Linux.
    return interrupt::exitStatusFor(error.signalNumber());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "vsthost: %s\n", printable(error.what()).c_str());
    return kExitFailure;
  }
}
