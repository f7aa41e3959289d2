// A CLAP plug-in seen through the VST 2.4 effect record the rest of vsthost
// speaks: the adapter answers the record's dispatcher, parameter and process
// calls with CLAP calls, turns VST events and time information into CLAP
// events, and serves the host extensions the plug-in asks for (its timers and
// the descriptors it watches are run from the editor's idle calls).
#pragma once

#include <string>

#include "host/vst_abi.h"

// Creates the first plug-in of the CLAP library `library` (already opened,
// exporting `entry`, found at `path`) behind a new effect record. The record
// frees everything at effClose. Throws HostError with a one-line reason.
AEffect* openClapEffect(void* entry, const std::string& path, audioMasterCallback host);
