/*
 * Reads and writes the editor's scale choice as a one-line settings file, and maps any number or
 * screen DPI to one of the supported device scales. readScaleSetting follows the screen whenever
 * it cannot use the file. writeScaleSetting stores only "screen" or a supported value, so what it
 * writes reads back the same.
 */
#include "editor_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gui/core/setting_lines.h"
#include "settings_file.h"

namespace {

constexpr double kReferenceDpi = 96.0;
}  // namespace

// Only a strictly closer candidate replaces the best, so a tie keeps the earlier entry of
// kDeviceScales; 1.2 gives 1.
double nearestSupportedScale(double scale) {
  if (!std::isfinite(scale)) return 1.0;
  double best = kDeviceScales[0];
  for (double candidate : kDeviceScales)
    if (std::fabs(candidate - scale) < std::fabs(best - scale)) best = candidate;
  return best;
}

ScaleSetting readScaleSetting(const std::string& path) {
  ScaleSetting setting;
  const std::optional<std::string> text = readSettingsFile(path);
  if (!text) return setting;
  // One line that matters: "scale=1.5" or "scale=screen".
  const std::optional<std::string_view> value = firstSettingValue(*text, "scale=");
  if (!value || *value == "screen") return setting;
  // from_chars reads the same whatever locale the host has set.
  double scale = 0;
  const auto [parsedEnd, error] =
      std::from_chars(value->data(), value->data() + value->size(), scale);
  if (value->empty() || error != std::errc() || parsedEnd != value->data() + value->size())
    return setting;
  // Only an exact supported value is taken; 1.25 falls back to following the screen.
  for (double supported : kDeviceScales)
    if (scale == supported) return ScaleSetting{false, scale};
  return setting;
}

bool writeScaleSetting(const std::string& path, const ScaleSetting& setting) {
  if (path.empty()) return false;
  makeSettingsFolder(path);
  char value[32] = "screen";
  if (!setting.followScreen) {
    // to_chars writes a point whatever locale the host has set.
    const auto written =
        std::to_chars(value, value + sizeof value - 1, nearestSupportedScale(setting.scale));
    *written.ptr = '\0';
  }
  const std::string text =
      std::string("# Brassvelour's editor size: screen, 1, 1.5 or 2\nscale=") + value + "\n";
  return replaceSettingsFile(path, text);
}

// E.g. 144 dpi gives 144 / 96 = 1.5.
double scaleForDpi(double dpi) {
  return dpi > 0 ? nearestSupportedScale(dpi / kReferenceDpi) : 1.0;
}
