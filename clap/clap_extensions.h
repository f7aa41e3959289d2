// The function tables of the extensions the plug-in offers; each function
// finds its instance through the plug-in record.
#pragma once

#include "clap_abi.h"

namespace clap_extensions {
extern const clap_plugin_audio_ports kAudioPorts;
extern const clap_plugin_note_ports kNotePorts;
extern const clap_plugin_params kParams;
extern const clap_plugin_state kState;
extern const clap_plugin_latency kLatency;
extern const clap_plugin_tail kTail;
extern const clap_plugin_render kRender;
#ifdef BRASSVELOUR_CLAP_EDITOR
extern const clap_plugin_gui kGui;
extern const clap_plugin_timer_support kTimerSupport;
extern const clap_plugin_posix_fd_support kPosixFdSupport;
#endif
}  // namespace clap_extensions
