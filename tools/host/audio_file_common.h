// What reading and writing audio files does alike on every system.
#pragma once

#include <string>

// Throws HostError when `bytes` to be written to `path` pass `availableBytes`.
void requireBytes(const std::string& path, double bytes, double availableBytes);

// Warns that the replaced `path` had other names, which still name the old content.
void warnAboutOtherNames(const std::string& path, int otherNames);
