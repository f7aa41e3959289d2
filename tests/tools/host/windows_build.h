// The Windows build the Linux tests drive under Wine: where it is, and the
// command lines that run its programs there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The Windows build named by BRASSVELOUR_WINDOWS_BUILD, or empty.
std::filesystem::path windowsBuild();

// The command line that runs `program` (a path inside `build`) under Wine,
// in the build's own Wine prefix.
std::vector<std::string> underWine(const std::filesystem::path& build,
                                   const std::filesystem::path& program,
                                   std::vector<std::string> args);

// vsthost.exe of `build` under Wine.
std::vector<std::string> vsthostUnderWine(const std::filesystem::path& build,
                                          std::vector<std::string> args);

// A Wine server started by a program without a display keeps its desktop
// without one, and later programs could open no window: waits for the
// prefix's server to end (it does a few seconds after its last program).
void waitForWineServerToEnd(const std::filesystem::path& build);
