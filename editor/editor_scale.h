// How large the editor is drawn: one of the device scales (1, 1.5 or 2
// device pixels per point). The user's choice is kept per user in
// $XDG_CONFIG_HOME/brassvelour/editor.conf (default ~/.config), on Windows in
// %APPDATA%\Brassvelour\editor.conf; without one the editor follows the
// screen's Xft.dpi (on Windows the DPI of the host's window).
#pragma once

#include <string>

#include "gui/core/device_pixels.h"

struct ScaleSetting {
  bool followScreen = true;  // else `scale`
  double scale = 1.0;
};

// The supported scale nearest to `scale` (1 for anything not a number).
double nearestSupportedScale(double scale);
// The settings file's path; empty when neither XDG_CONFIG_HOME nor HOME is
// set (on Windows: when there is no roaming application data folder).
std::string scaleSettingsPath();
// Makes the folder the settings file at `path` goes into, and its parent,
// when they are missing; a failure shows when the file is written.
void makeSettingsFolder(const std::string& path);
// The stored choice; a missing, unreadable or damaged file follows the screen.
ScaleSetting readScaleSetting(const std::string& path);
// Writes a new file beside the old one and renames it over, so a failed
// write never loses the previous good file. False when it could not.
bool writeScaleSetting(const std::string& path, const ScaleSetting& setting);
// The scale of a screen of `dpi` dots per inch: dpi / 96 rounded to a
// supported step; 1 for no DPI (0 or less).
double scaleForDpi(double dpi);
// The screen's scale: scaleForDpi of its Xft.dpi (on Windows, of the DPI of
// the window the host is active in, else the system's); 1 when there is no
// display or no such resource.
double screenScale();
