/*
 * Fills the host context from the mode before the plug-in is loaded with it. prepare later sets
 * the rate and block size and applies the setup.
 */
#include "host_session.h"

#include "plugin_setup.h"

HostSession::HostSession(const PluginSetup& setup, const HostMode& mode)
    : setup_(setup), sampleRate_(mode.sampleRate) {
  host_.sendsTimeInfo = mode.sendsTimeInfo;
  host_.audioProcessLevel = mode.processLevel;
  if (mode.transport) {
    clock_.emplace(mode.sampleRate, *mode.transport);
    host_.clock = &*clock_;
  }
  plugin_ = Plugin::load(setup.plugin, host_);
}

void HostSession::prepare() const {
  plugin_->configure(sampleRate_, setup_.blockSize);
  applySetup(*plugin_, setup_);
}
