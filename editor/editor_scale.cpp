#include "editor_scale.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "gui/core/setting_lines.h"
#include "gui/platform/x11_platform.h"
#include "settings_file.h"

namespace {

constexpr double kReferenceDpi = 96.0;
constexpr const char* kFolder = "brassvelour";
constexpr const char* kFileName = "editor.conf";
}  // namespace

double nearestSupportedScale(double scale) {
  if (!std::isfinite(scale)) return 1.0;
  double best = kDeviceScales[0];
  for (double candidate : kDeviceScales)
    if (std::fabs(candidate - scale) < std::fabs(best - scale)) best = candidate;
  return best;
}

std::string scaleSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/" + kFolder + "/" + kFileName;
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
  for (double supported : kDeviceScales)
    if (scale == supported) return ScaleSetting{false, scale};
  return setting;
}

bool writeScaleSetting(const std::string& path, const ScaleSetting& setting) {
  if (path.empty()) return false;
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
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

double screenScale() {
  const double dpi = x11ScreenDpi();
  return dpi > 0 ? nearestSupportedScale(dpi / kReferenceDpi) : 1.0;
}
