// Opening a plug-in's binary the way the system loads libraries.
#pragma once

#include <string>

// How a plug-in binary's name ends on this system (".so", ".dll").
extern const char* const kPluginBinaryExtension;

// Opens the library at `binary` (a path to a file); throws HostError saying
// why, with `path` (as the user named the plug-in) in the message.
void* openPluginLibrary(const std::string& binary, const std::string& path);

// The address of the exported `name`, or null.
void* pluginSymbol(void* library, const char* name);

void closePluginLibrary(void* library);
