// Prints a plug-in's PluginInfo as readable text or as JSON.
#pragma once

#include <ostream>

#include "plugin_info.h"

void printInfoText(const PluginInfo& info, std::ostream& out);
void printInfoJson(const PluginInfo& info, std::ostream& out);
