#include "gui_command.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>

#include "audio_file.h"
#include "gesture_printer.h"
#include "gui_window.h"
#include "host_error.h"
#include "host_session.h"
#include "interrupt.h"
#include "printable_text.h"
#include "realtime_player.h"
#include "state_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kIdleInterval = std::chrono::microseconds(16667);  // about 60 Hz
constexpr double kDefaultSampleRate = 44100.0;
constexpr int kFallbackWidthPx = 400;
constexpr int kFallbackHeightPx = 300;
constexpr auto kSlowBlockAllowance = std::chrono::milliseconds(100);

// The editor's size, or nothing while it does not know it yet.
bool editorSize(const Plugin& plugin, int& widthPx, int& heightPx) {
  ERect* rect = nullptr;
  plugin.dispatch(effEditGetRect, 0, 0, &rect);
  if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) return false;
  widthPx = rect->right - rect->left;
  heightPx = rect->bottom - rect->top;
  return true;
}

// Idles the editor about 60 times a second until the user closes the window,
// vsthost is interrupted, or the --close-after time has passed.
void idleUntilClosed(GuiWindow& window, const Plugin& plugin,
                     const std::optional<double>& closeAfterSeconds) {
  const auto started = Clock::now();
  auto nextIdle = started;
  bool open = true;
  while (open) {
    const auto now = Clock::now();
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextIdle - now);
    open = window.handleEvents(wait.count() > 0 ? wait : std::chrono::milliseconds(0));
    if (!open) break;
    if (Clock::now() >= nextIdle) {
      plugin.dispatch(effEditIdle);
      nextIdle += kIdleInterval;
      // After a stall, catch up from now rather than idling in a burst.
      if (Clock::now() > nextIdle + kIdleInterval) nextIdle = Clock::now() + kIdleInterval;
    }
    if (interrupt::pendingSignal() != 0) break;
    if (closeAfterSeconds &&
        Clock::now() - started >= std::chrono::duration<double>(*closeAfterSeconds)) {
      break;
    }
  }
}

}  // namespace

int runGui(const GuiOptions& options) {
  requireXDisplay();
  std::unique_ptr<AudioReader> playFile;
  // Played in a loop, so it must be a file that can be read again.
  if (options.playFile) playFile = std::make_unique<AudioReader>(*options.playFile, false);
  const double sampleRate = playFile ? playFile->sampleRate() : kDefaultSampleRate;

  HostSession session(options.setup, HostMode{.sampleRate = sampleRate,
                                              .processLevel = kVstProcessLevelRealtime,
                                              .sendsTimeInfo = options.timeInfo,
                                              .transport = options.transport});
  HostContext& host = session.host();
  const Plugin& plugin = session.plugin();
  if (!plugin.hasEditor()) {
    throw HostError(options.setup.plugin +
                    " has no editor to open ('vsthost info' shows its "
                    "parameters; 'vsthost render' runs it)");
  }
  session.prepare();
  GesturePrinter gestures(plugin);
  host.automation = &gestures;
  Activation activation(plugin);

  int widthPx = kFallbackWidthPx;
  int heightPx = kFallbackHeightPx;
  editorSize(plugin, widthPx, heightPx);
  const std::string name = plugin.queryText(effGetEffectName);
  {
    GuiWindow window((name.empty() ? "plug-in" : name) + " - vsthost", widthPx, heightPx);
    host.sizeWindow = [&](int w, int h) {
      window.resize(w, h);
      std::fprintf(stderr, "vsthost: editor resized to %dx%d\n", w, h);
      return true;
    };
    RealtimePlayer player(plugin, std::move(playFile), session.clock());
    if (options.playFile) {
      player.start();
      // A block begins within one block's time; a slow plug-in gets another.
      const auto limit = 2 * player.blockDuration() + kSlowBlockAllowance;
      gestures.setProcessingWait([&player, limit] { return player.waitForNextBlock(limit); });
    }

    // Some editors answer 0 although they opened; only one that made no
    // window in ours has failed.
    if (plugin.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.id())) == 0 &&
        !window.hasChildWindow())
      throw HostError(options.setup.plugin + ": the plug-in could not open its editor");
    // Some editors know their size only once open.
    if (editorSize(plugin, widthPx, heightPx)) window.resize(widthPx, heightPx);
    if (!options.quiet) {
      std::fprintf(stderr, "vsthost: editor of \"%s\" open (%dx%d); close the window to quit\n",
                   printable(name, NonUtf8::kLatin1).c_str(), widthPx, heightPx);
    }

    idleUntilClosed(window, plugin, options.closeAfterSeconds);
    plugin.dispatch(effEditClose);
    gestures.setProcessingWait(nullptr);
    player.stop();
    host.sizeWindow = nullptr;
    if (!player.failure().empty()) {
      std::fprintf(stderr, "vsthost: playing stopped: %s\n", printable(player.failure()).c_str());
    }
  }
  host.automation = nullptr;
  activation.stop();
  if (!options.quiet) std::fprintf(stderr, "vsthost: editor closed\n");
  // Kept only when the window was closed, not when vsthost was interrupted.
  if (const int signal = interrupt::pendingSignal(); signal != 0) {
    if (options.saveStateOnClose)
      std::fprintf(stderr, "vsthost: interrupted; no state was saved\n");
    return interrupt::exitStatusFor(signal);
  }
  if (options.saveStateOnClose) {
    writeStateFile(*options.saveStateOnClose, captureState(plugin));
    if (!options.quiet) {
      std::fprintf(stderr, "vsthost: state saved to %s\n",
                   printable(*options.saveStateOnClose).c_str());
    }
  }
  return 0;
}
