// The info command: what a plug-in says about itself, as text or JSON.
#pragma once

#include "options.h"

// Returns the process exit status; throws HostError.
int runInfo(const InfoOptions& options);
