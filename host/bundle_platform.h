// What the bundle handle asks of the system, written once per platform
// (bundle_platform_posix.cpp, bundle_platform_win32.cpp). Paths are UTF-8
// with '/' between folders on every platform.
#pragma once

#include <optional>
#include <string>

// The absolute path of the binary holding this code: the plug-in's own
// file when it is built into a plug-in, else the program's.
std::optional<std::string> ownBinaryPath();

// Whether `path` names a regular file (not a folder, not missing).
bool isRegularFile(const std::string& path);
