// How large the editor is drawn: one of the device scales (1, 1.5 or 2
// device pixels per point). The user's choice is kept per user in
// $XDG_CONFIG_HOME/brassvelour/editor.conf (default ~/.config); without one
// the editor follows the screen's Xft.dpi.
#pragma once

#include <string>

#include "gui/core/device_pixels.h"

struct ScaleSetting {
  bool followScreen = true;  // else `scale`
  double scale = 1.0;
};

// The supported scale nearest to `scale` (1 for anything not a number).
double nearestSupportedScale(double scale);
// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is set.
std::string scaleSettingsPath();
// The stored choice; a missing, unreadable or damaged file follows the screen.
ScaleSetting readScaleSetting(const std::string& path);
// Writes a new file beside the old one and renames it over, so a failed
// write never loses the previous good file. False when it could not.
bool writeScaleSetting(const std::string& path, const ScaleSetting& setting);
// The screen's scale: its Xft.dpi / 96, rounded to a supported step; 1
// when there is no display or no such resource.
double screenScale();
