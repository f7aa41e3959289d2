// Prints a plug-in's PluginInfo as readable text or as JSON.
#pragma once

#include <ostream>

#include "plugin_info.h"

// Lists the capabilities the plug-in answered yes or no to, and all of them
// (with "unknown") when `allCapabilities` is set. JSON always has every answer.
void printInfoText(const PluginInfo& info, std::ostream& out, bool allCapabilities = false);
void printInfoJson(const PluginInfo& info, std::ostream& out);
