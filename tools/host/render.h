// The render command: an audio file through a plug-in, offline, into a new file.
#pragma once

#include "options.h"

// Returns the process exit status; throws HostError, Interrupted.
int runRender(const RenderOptions& options);
