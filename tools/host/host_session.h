// The host side of one command: the answers vsthost gives the plug-in, the
// transport it reports, and the plug-in loaded into them.
#pragma once

#include <memory>
#include <optional>

#include "host_callback.h"
#include "options.h"
#include "plugin_loader.h"
#include "time_info.h"

// How a command runs its plug-in.
struct HostMode {
  double sampleRate = 44100.0;
  VstInt32 processLevel = kVstProcessLevelOffline;
  bool sendsTimeInfo = true;
  // The transport the plug-in is told; without one there is no time to tell.
  std::optional<TransportSettings> transport;
};

class HostSession {
 public:
  // Loads the plug-in SETUP names. Throws HostError with a one-line reason.
  HostSession(const PluginSetup& setup, const HostMode& mode);
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Sets the sample rate and block size, then loads --state, selects
  // --program and sets the --param values. Call once the command has checked
  // that the plug-in suits it, so nothing is saved for one that does not.
  void prepare() const;

  HostContext& host() { return host_; }
  const Plugin& plugin() const { return *plugin_; }
  // The transport position; only with a transport in the mode.
  TransportClock& clock() { return *clock_; }

 private:
  const PluginSetup& setup_;
  double sampleRate_;
  HostContext host_;
  std::optional<TransportClock> clock_;
  std::unique_ptr<Plugin> plugin_;  // last: closed before the host and clock go
};
