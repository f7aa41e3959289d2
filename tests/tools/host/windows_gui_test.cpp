// vsthost.exe gui under Wine on a private X server, with a plug-in whose
// editor is a plain Win32 child window (windows_editor_probe.cpp): the
// editor appears inside vsthost's window, the host grows the window when the
// editor asks, keys the editor passes on reach vsthost's window, and closing
// the window closes the editor and ends vsthost. Runs when
// BRASSVELOUR_WINDOWS_BUILD names a Windows build holding vsthost.exe and the
// probe (scripts/run-tests.sh sets it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "child_process.h"
#include "scratch_files.h"
#include "vsthost_runner.h"
#include "xvfb_display.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kKeyA = 'a';
constexpr std::uint32_t kKeyB = 'b';
const Rgb kProbeGreen{0, 160, 0};

TEST(WindowsGui, EditorShowsInsideTheWindowPassesKeysOnAndClosesWithIt) {
  const char* build = std::getenv("BRASSVELOUR_WINDOWS_BUILD");
  if (build == nullptr) GTEST_SKIP() << "BRASSVELOUR_WINDOWS_BUILD names no Windows build";
  const fs::path windows(build);
  const fs::path vsthost = windows / "tools/host/vsthost.exe";
  const fs::path probe = windows / "tests/tools/host/vsthost_windows_editor_probe.dll";
  if (!fs::exists(vsthost) || !fs::exists(probe))
    GTEST_SKIP() << "no vsthost.exe or probe in " << build;
  XvfbDisplay xvfb;
  if (!xvfb.running()) GTEST_SKIP() << "Xvfb is not available";

  ScratchFolder folder;
  const std::string log = folder.file("probe.log");
  const std::string out = folder.file("stdout");
  const std::string err = folder.file("stderr");
  const fs::path wineRun = fs::path(REFERENCE_SCENARIOS).parent_path() / "windows/wine-run.sh";
  // Wine's drive Z: is the root of the file system.
  const pid_t pid = startProcess(
      {wineRun.string(), (windows / "wine-prefix").string(), vsthost.string(), "gui",
       probe.string()},
      {{"DISPLAY", xvfb.name()}, {"VSTHOST_PRINT_KEYS", "1"}, {"VSTHOST_PROBE_LOG", "Z:" + log}},
      out, err);
  ASSERT_GT(pid, 0);
  XClient x(xvfb.name());
  const unsigned long window = x.waitForWindow("Windows Probe - vsthost", 60.0);
  ASSERT_NE(window, 0u) << readTextFile(err);
  ASSERT_TRUE(waitForText(log, "grown", 30.0)) << readTextFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  int width = 0;
  int height = 0;
  x.windowSize(window, width, height);
  EXPECT_EQ(width, 240);  // grown through audioMasterSizeWindow from 200x120
  EXPECT_EQ(height, 160);
  XTestClient user(xvfb.name());
  EXPECT_EQ(user.pixel(static_cast<xcb_window_t>(window), 230, 150), kProbeGreen);
  x.screenshot(window, std::string(ARTIFACT_DIR) + "/windows-gui-probe.png");

  int left = 0;
  int top = 0;
  user.rootPosition(static_cast<xcb_window_t>(window), left, top);
  user.click(left + 100, top + 60);
  EXPECT_TRUE(waitForText(log, "click 100,60", 10.0)) << readTextFile(log);
  user.tapKey(kKeyA);
  user.tapKey(kKeyB);
  EXPECT_TRUE(waitForText(log, "key A kept", 10.0)) << readTextFile(log);
  EXPECT_TRUE(waitForText(err, "vsthost: key down 0x42 reached the window", 10.0))
      << readTextFile(err);
  EXPECT_EQ(readTextFile(err).find("0x41"), std::string::npos) << readTextFile(err);

  x.requestClose(window);
  EXPECT_EQ(waitFor(pid, 30.0), 0) << readTextFile(err);
  EXPECT_NE(readTextFile(log).find("editClose"), std::string::npos);
  EXPECT_NE(readTextFile(err).find("vsthost: editor closed"), std::string::npos);
}

}  // namespace
