// Where the X11 editor keeps its settings, and the scale its screen asks for.
#include <sys/stat.h>

#include <cstdlib>

#include "editor_scale.h"
#include "gui/platform/x11_platform.h"

namespace {
constexpr const char* kFolder = "brassvelour";
constexpr const char* kFileName = "editor.conf";
}  // namespace

std::string scaleSettingsPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // XDG_CONFIG_HOME counts only as an absolute path; otherwise HOME/.config is used, and with
  // neither there is no path.
  if (config && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0]) {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/" + kFolder + "/" + kFileName;
}

void makeSettingsFolder(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  // The parent is made before the folder; mkdir's failures, an existing folder among them, are
  // ignored here.
  const std::string parent = folder.substr(0, folder.rfind('/'));
  ::mkdir(parent.c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
}

double screenScale() { return scaleForDpi(x11ScreenDpi()); }
