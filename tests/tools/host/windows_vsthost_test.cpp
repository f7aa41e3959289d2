// vsthost.exe under Wine, driven as a user would from Linux: gui on a
// private X server, with a plug-in whose editor is a plain Win32 child
// window (windows_editor_probe.cpp), and a render stopped by Ctrl-C (Wine
// turns SIGINT into the console's Ctrl-C event). Runs when
// BRASSVELOUR_WINDOWS_BUILD names a Windows build holding vsthost.exe,
// Brassvelour and the probe (scripts/run-tests.sh sets it).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "child_process.h"
#include "scratch_files.h"
#include "tools/host/wav_header.h"
#include "vsthost_runner.h"
#include "windows_build.h"
#include "xvfb_display.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kKeyA = 'a';
constexpr std::uint32_t kKeyB = 'b';
const Rgb kProbeGreen{0, 160, 0};
// Half an hour of stereo 16-bit silence: far longer than a test waits.
constexpr std::uint32_t kLongInputFrames = 44100 * 1800;

TEST(WindowsGui, EditorShowsInsideTheWindowPassesKeysOnAndClosesWithIt) {
  const fs::path windows = windowsBuild();
  const fs::path probe = windows / "tests/tools/host/vsthost_windows_editor_probe.dll";
  if (windows.empty() || !fs::exists(probe))
    GTEST_SKIP() << "BRASSVELOUR_WINDOWS_BUILD names no Windows build with the probe";
  XvfbDisplay xvfb;
  if (!xvfb.running()) GTEST_SKIP() << "Xvfb is not available";

  waitForWineServerToEnd(windows);
  ScratchFolder folder;
  const std::string log = folder.file("probe.log");
  const std::string out = folder.file("stdout");
  const std::string err = folder.file("stderr");
  // Wine's drive Z: is the root of the file system.
  const pid_t pid = startProcess(
      vsthostUnderWine(windows, {"gui", probe.string()}),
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

// Ctrl-C stops a render at the next block with the status of SIGINT, and
// the partial output goes with it.
TEST(WindowsRender, CtrlCStopsTheRenderAndLeavesNoFile) {
  const fs::path windows = windowsBuild();
  const fs::path plugin = windows / "Brassvelour.vst";
  if (windows.empty() || !fs::exists(plugin))
    GTEST_SKIP() << "BRASSVELOUR_WINDOWS_BUILD names no Windows build with Brassvelour";
  ScratchFolder folder;
  const std::string input = folder.file("long.wav");
  const std::vector<unsigned char> header = pcmWavHeader(2, 44100, 2, kLongInputFrames);
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(header.data()),
             static_cast<std::streamsize>(header.size()));
  fs::resize_file(input, header.size() + std::uintmax_t{kLongInputFrames} * 4);  // sparse zeros
  const std::string output = folder.file("out.wav");
  const std::string err = folder.file("stderr");
  const pid_t pid =
      startProcess(vsthostUnderWine(windows, {"render", plugin.string(), input, output}), {},
                   folder.file("stdout"), err);
  ASSERT_GT(pid, 0);
  // Interrupted while writing: once the partial file is there.
  bool writing = false;
  for (int tries = 0; tries < 600 && !writing; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const std::string& name : folder.entries())
      writing = writing || name.starts_with(".out.wav");
  }
  ASSERT_TRUE(writing) << readTextFile(err);
  kill(pid, SIGINT);
  EXPECT_EQ(waitFor(pid, 60.0), 128 + SIGINT) << readTextFile(err);
  EXPECT_NE(readTextFile(err).find("vsthost: interrupted; no output file was written"),
            std::string::npos)
      << readTextFile(err);
  EXPECT_EQ(folder.entries().size(), 3u);  // long.wav, stdout, stderr
}

}  // namespace
