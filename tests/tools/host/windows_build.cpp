/*
 * Builds command lines that run programs from a Windows build under Wine through the wine-run.sh
 * script. The build comes from BRASSVELOUR_WINDOWS_BUILD, an empty path when that is unset, and
 * its wine-prefix folder serves as the Wine prefix.
 */
#include "windows_build.h"

#include <cstdlib>

#include "child_process.h"

namespace fs = std::filesystem;

fs::path windowsBuild() {
  const char* build = std::getenv("BRASSVELOUR_WINDOWS_BUILD");
  return build != nullptr ? fs::path(build) : fs::path();
}

std::vector<std::string> underWine(const fs::path& build, const fs::path& program,
                                   std::vector<std::string> args) {
  const fs::path wineRun = fs::path(REFERENCE_SCENARIOS).parent_path() / "windows/wine-run.sh";
  // The script, the prefix and the program go first, and the caller's arguments follow them
  // unchanged.
  args.insert(args.begin(), {wineRun.string(), (build / "wine-prefix").string(), program.string()});
  return args;
}

std::vector<std::string> vsthostUnderWine(const fs::path& build, std::vector<std::string> args) {
  return underWine(build, build / "tools/host/vsthost.exe", std::move(args));
}

// wineserver -w waits for the server of this build's prefix to exit.
void waitForWineServerToEnd(const fs::path& build) {
  runProcess({"/usr/lib/wine/wineserver64", "-w"},
             {{"WINEPREFIX", (build / "wine-prefix").string()}}, 60.0);
}
