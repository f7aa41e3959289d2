// The gui command under a private Xvfb server.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <thread>

#include "test_signals.h"
#include "vsthost_runner.h"
#include "xvfb_display.h"

namespace {

// Each test gets its own display and scratch folder; folder is declared before the paths that use
// it, so it is built first.
class VsthostGui : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb.running()) GTEST_SKIP() << "Xvfb is not available";
  }

  XvfbDisplay xvfb;
  ScratchFolder folder;
  std::string log = folder.file("calls.log");
  std::string out = folder.file("stdout");
  std::string err = folder.file("stderr");
};

TEST_F(VsthostGui, EditorOpensIdlesResizesReportsGesturesAndClosesWithTheWindow) {
  // Starts vsthost without waiting, sending stdout and stderr to the fixture's files.
  const pid_t pid = startVsthost({"gui", PROBE_PLUGIN},
                                 {{"DISPLAY", xvfb.name()}, {"VSTHOST_PROBE_LOG", log}}, out, err);
  XClient x(xvfb.name());
  // A window id of 0 means none appeared within 10 seconds.
  const unsigned long window = x.waitForWindow("Probe - vsthost", 10.0);
  ASSERT_NE(window, 0u) << readTextFile(err);
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitForText(out, "end edit 0", 10.0)) << readTextFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  int width = 0;
  int height = 0;
  x.windowSize(window, width, height);
  EXPECT_EQ(width, 320);  // grown by the editor through audioMasterSizeWindow
  EXPECT_EQ(height, 160);
  x.screenshot(window, std::string(ARTIFACT_DIR) + "/gui-probe.png");

  // Seconds from the window being found to the close request, used to turn the idle count into a
  // rate.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  x.requestClose(window);
  EXPECT_EQ(waitFor(pid, 10.0), 0) << readTextFile(err);
  EXPECT_FALSE(x.windowExists(window));

  // Nothing is processed without --play, so the text cannot be vouched for.
  EXPECT_EQ(readTextFile(out),
            "begin edit 0 \"Gain\"\n"
            "automate 0 \"Gain\" 0.750000 \"1.500 x\" (text read before the plug-in processed "
            "the change)\n"
            "end edit 0 \"Gain\"\n");
  const std::string calls = readTextFile(log);
  EXPECT_NE(calls.find("mains 1\nstartProcess\neditOpen 240x120\neditResized 320x160\n"),
            std::string::npos)
      << calls;
  std::smatch idles;
  ASSERT_TRUE(std::regex_search(calls, idles, std::regex("editClose idles=(\\d+)\n"))) << calls;
  const double idleRateHz = std::stoi(idles[1]) / seconds;
  // About 60 Hz; the count also holds the few idles before the window was found.
  EXPECT_GT(idleRateHz, 30.0);
  EXPECT_LT(idleRateHz, 80.0);
  // The same idle count must be followed directly by the teardown calls, in order.
  EXPECT_NE(calls.find("editClose idles=" + idles[1].str() + "\nstopProcess\nmains 0\nclose\n"),
            std::string::npos)
      << calls;
}

TEST_F(VsthostGui, PlayRunsTheFileAtRealTimePaceInTheBackground) {
  writeAudio(folder.file("loop.wav"), ramp(1, 48000, 0.25));
  const RunResult run = runVsthost({"gui", PROBE_PLUGIN, "--play", folder.file("loop.wav"),
                                    "--close-after", "1.5", "--block", "480"},
                                   {{"DISPLAY", xvfb.name()}, {"VSTHOST_PROBE_LOG", log}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Each "block " line in the probe log is one processed block.
  const auto blocks = linesStartingWith(readTextFile(log), "block ");
  // 100 blocks of 480 frames a second, looping over the quarter-second file.
  EXPECT_GT(blocks.size(), 120u);
  EXPECT_LT(blocks.size(), 175u);
  ASSERT_FALSE(blocks.empty());
  EXPECT_NE(blocks.back().find(" level 2"), std::string::npos) << "real-time process level";
}

// The probe's editor moves Gain to 0.75 at its tenth idle: the saved state is
// what the editor left, not what the command line set.
TEST_F(VsthostGui, SavesTheStateTheEditorLeavesWhenTheWindowCloses) {
  const std::string state = folder.file("edited.state");
  const RunResult run = runVsthost({"gui", PROBE_PLUGIN, "--param", "Gain=0.3", "--param",
                                    "Offset=0.125", "--close-after", "1", "--save-state", state},
                                   {{"DISPLAY", xvfb.name()}});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The id matches the one info shows; Gain reads 0.75, not the 0.3 given, while Offset keeps its
  // 0.125.
  EXPECT_EQ(readTextFile(state),
            "vsthost-state 1\nplugin 0x50726265 Probe\nprogram 0 Unity\n"
            "parameter 0 0.75 Gain\nparameter 1 0.125 Offset\n");
}

// Ctrl-C or a TERM ends the editor with the status shells give a process
// ended by that signal, and the state is kept only when the window closes.
TEST_F(VsthostGui, ASignalEndsItWithItsStatusAndSavesNoState) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const std::string state = folder.file("signalled.state");
    const pid_t pid = startVsthost({"gui", PROBE_PLUGIN, "--save-state", state},
                                   {{"DISPLAY", xvfb.name()}}, out, err);
    XClient x(xvfb.name());
    ASSERT_NE(x.waitForWindow("Probe - vsthost", 10.0), 0u) << readTextFile(err);
    kill(pid, signal);
    // 128 plus the signal number: 130 for SIGINT, 143 for SIGTERM.
    EXPECT_EQ(waitFor(pid, 10.0), 128 + signal) << readTextFile(err);
    EXPECT_FALSE(fileExists(state));
    EXPECT_NE(readTextFile(err).find("vsthost: interrupted; no state was saved\n"),
              std::string::npos);
  }
}

TEST_F(VsthostGui, GestureTextIsReadAfterThePluginProcessedTheChange) {
  // The probe works Gain's text out while processing, as many plug-ins do.
  writeAudio(folder.file("loop.wav"), ramp(1, 48000, 0.25));
  // With a lagging display the probe updates Gain's text only while processing.
  const Environment env = {{"DISPLAY", xvfb.name()}, {"VSTHOST_PROBE_LAGGING_DISPLAY", "1"}};
  const RunResult playing = runVsthost(
      {"gui", PROBE_PLUGIN, "--play", folder.file("loop.wav"), "--close-after", "1"}, env);
  ASSERT_EQ(playing.exitCode, 0) << playing.err;
  // Gain's text is twice its value: 0.75 shows as 1.500 x once processed, while without --play the
  // old 0.5 text, 1.000 x, is what is read.
  EXPECT_NE(playing.out.find("automate 0 \"Gain\" 0.750000 \"1.500 x\"\n"), std::string::npos)
      << playing.out;

  const RunResult silent = runVsthost({"gui", PROBE_PLUGIN, "--close-after", "1"}, env);
  ASSERT_EQ(silent.exitCode, 0) << silent.err;
  EXPECT_NE(silent.out.find("automate 0 \"Gain\" 0.750000 \"1.000 x\" (text read before the "
                            "plug-in processed the change)\n"),
            std::string::npos)
      << silent.out;
}

TEST_F(VsthostGui, PluginWithoutEditorGetsAClearMessage) {
  const RunResult run = runVsthost({"gui", PROBE_PLUGIN},
                                   {{"DISPLAY", xvfb.name()}, {"VSTHOST_PROBE_NO_EDITOR", "1"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("has no editor to open"), std::string::npos) << run.err;
}

TEST_F(VsthostGui, NoDisplayIsAClearError) {
  // A display number with no server behind it.
  const RunResult run = runVsthost({"gui", PROBE_PLUGIN}, {{"DISPLAY", ":9999"}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "vsthost: cannot open the X display (is DISPLAY set?)\n");
}

TEST_F(VsthostGui, BrassvelourEditorOpensAndCloses) {
  const char* fromEnv = std::getenv("VSTHOST_TEST_BRASSVELOUR");
  // The environment variable overrides the built path; an empty path skips the test.
  const std::string plugin = fromEnv != nullptr ? fromEnv : BRASSVELOUR_PLUGIN;
  if (plugin.empty()) GTEST_SKIP() << "the Brassvelour plug-in is not built yet";
  // Confirms the plug-in advertises an editor before asking for one.
  ASSERT_NE(runVsthost({"info", plugin}).out.find("HasEditor"), std::string::npos);
  const pid_t pid = startVsthost({"gui", plugin}, {{"DISPLAY", xvfb.name()}}, out, err);
  XClient x(xvfb.name());
  const unsigned long window = x.waitForWindow("Brassvelour 1.0.2 - vsthost", 10.0);
  ASSERT_NE(window, 0u) << readTextFile(err);
  // Waits for the "open (" text on stderr before the screenshot.
  ASSERT_TRUE(waitForText(err, "open (", 10.0)) << readTextFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  x.screenshot(window, std::string(ARTIFACT_DIR) + "/gui-brassvelour.png");
  x.requestClose(window);
  EXPECT_EQ(waitFor(pid, 10.0), 0) << readTextFile(err);
}

TEST_F(VsthostGui, AnEditorThatCannotOpenIsAClearError) {
  const char* fromEnv = std::getenv("VSTHOST_TEST_BRASSVELOUR");
  const std::string plugin = fromEnv != nullptr ? fromEnv : BRASSVELOUR_PLUGIN;
  if (plugin.empty()) GTEST_SKIP() << "the Brassvelour plug-in is not built yet";
  XTestServer palette(8);  // Brassvelour draws on true-colour screens only
  if (!palette.running()) GTEST_SKIP() << "Xvfb cannot make an 8-bit screen";
  const RunResult run = runVsthost({"gui", plugin}, {{"DISPLAY", palette.displayName()}});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("could not open its editor"), std::string::npos) << run.err;
}

TEST_F(VsthostGui, ThirdPartyEditorOpensAndCloses) {
  constexpr const char* kPlugin = "/usr/lib/vst/3BandEQ-vst.so";  // dpf-plugins-vst, OpenGL
  // Mesa's OpenGL leaks a little memory of its own, which LeakSanitizer reports.
  if (VSTHOST_SANITIZED) GTEST_SKIP() << "OpenGL editors run in the optimised build only";
  // The test is skipped where the plug-in is not installed.
  if (!fileExists(kPlugin)) GTEST_SKIP() << kPlugin << " is not installed";
  const pid_t pid = startVsthost({"gui", kPlugin}, {{"DISPLAY", xvfb.name()}}, out, err);
  XClient x(xvfb.name());
  const unsigned long window = x.waitForWindow("3 Band EQ - vsthost", 10.0);
  ASSERT_NE(window, 0u) << readTextFile(err);
  ASSERT_TRUE(waitForText(err, "open (", 10.0)) << readTextFile(err);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  x.screenshot(window, std::string(ARTIFACT_DIR) + "/gui-3bandeq.png");
  x.requestClose(window);
  EXPECT_EQ(waitFor(pid, 10.0), 0) << readTextFile(err);
}

}  // namespace
