// Says on standard error, once per process and only when asked for with
// BRASSVELOUR_EDITOR_DEBUG, what of the settings file at `path` was not used.
#pragma once

#include <string>

void reportSettingsFileOnce(const std::string& path, const char* what);
