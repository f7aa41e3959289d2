// What reading and writing audio files does alike on every system.
#pragma once

#include <string>

class StagedFile;

// The folder the staged output for `path` is written in; throws HostError
// when its target is a folder or the folder does not exist.
std::string checkedOutputFolder(const std::string& path, const StagedFile& staged);

// Throws HostError when `bytes` to be written to `path` pass `availableBytes`.
void requireBytes(const std::string& path, double bytes, double availableBytes);

// Warns that the replaced `path` had other names, which still name the old content.
void warnAboutOtherNames(const std::string& path, int otherNames);
