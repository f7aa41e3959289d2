// The editor's own small settings file, read and replaced without trusting
// what may have been planted where it lives: nothing blocks on a FIFO, opens
// a device, or writes through a link, and a new file replaces the old one
// whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// More than anyone writes into a settings file by hand; what lies beyond is
// not read (and said so under BRASSVELOUR_EDITOR_DEBUG).
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// The text of the regular file at `path` (a symbolic link to one is followed),
// at most kMaxSettingsFileBytes of it; none when there is no such file.
std::optional<std::string> readSettingsFile(const std::string& path);

// Writes `text` into a new file of a name of its own beside `path`, flushes
// it to disk and renames it over `path`, so readers see the old file or the
// new one, and of two writers at once the last rename wins whole. False when
// it could not; then nothing is left behind and the old file stays.
bool replaceSettingsFile(const std::string& path, const std::string& text);
