// The gui command: a plug-in's editor in a window, idled until the user closes it.
#pragma once

#include "options.h"

// Returns the process exit status; throws HostError.
int runGui(const GuiOptions& options);
