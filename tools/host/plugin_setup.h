// Applying the user's program and parameter choices to a loaded plug-in.
#pragma once

#include <string>

#include "options.h"
#include "plugin_loader.h"

// The index a --param key names: a number, or a parameter name (case-insensitive).
// Throws HostError for an index out of range or an unknown name.
int resolveParameter(const Plugin& plugin, const std::string& key);

// Loads the state file, selects the program, then sets the parameters in the
// order given; saves the resulting state when asked to.
void applySetup(const Plugin& plugin, const PluginSetup& setup);
