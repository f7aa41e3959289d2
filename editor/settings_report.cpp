/*
 * Writes one line about the settings file to standard error when BRASSVELOUR_EDITOR_DEBUG is
 * non-empty; every later call stays silent.
 */
#include "settings_report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

void reportSettingsFileOnce(const std::string& path, const char* what) {
  static std::atomic<bool> reported{false};
  // Read only: the environment is the host's.
  const char* debug = std::getenv("BRASSVELOUR_EDITOR_DEBUG");
  if (!debug || !*debug || reported.exchange(true)) return;
  std::fprintf(stderr, "brassvelour: %s: %s\n", path.c_str(), what);
}
