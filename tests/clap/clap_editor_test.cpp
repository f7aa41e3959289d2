// The CLAP build's editor in vsthost's window on a private X server, run by
// the host's timer and the X connection's descriptor: it opens embedded, a
// knob drag and a menu choice reach the host as gestures, and it closes with
// the window; at 100 % and at the user's 200 %.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "child_process.h"
#include "scratch_files.h"
#include "x_test_server.h"

namespace {

void pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// vsthost showing the CLAP editor on `server`, with `extra` options; the
// host's window once it is there (0 when it never came).
xcb_window_t startEditor(XTestServer& server, XTestClient& x, const std::string& config,
                         const std::vector<std::string>& extra, const std::string& out,
                         pid_t& vsthost) {
  std::vector<std::string> argv = {VSTHOST_EXE, "gui", CLAP_PLUGIN};
  argv.insert(argv.end(), extra.begin(), extra.end());
  vsthost = startProcess(argv, {{"DISPLAY", server.displayName()}, {"XDG_CONFIG_HOME", config}},
                         out, out + ".err");
  xcb_window_t window = 0;
  for (int i = 0; i < 200 && !window && vsthost > 0; ++i, pause(50))
    window = x.findWindow("Brassvelour - vsthost");
  return window;
}

class ClapEditor : public ::testing::TestWithParam<int> {};

TEST_P(ClapEditor, OpensEmbeddedTakesADragAndAMenuChoiceAndClosesWithTheWindow) {
  const int scale = GetParam();
  XTestServer server;
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  ScratchFolder scratch;
  // The user's size choice; without one the editor follows the screen (96 dpi here).
  const std::string config = scratch.file("config");
  std::filesystem::create_directories(config + "/brassvelour");
  if (scale == 2) std::ofstream(config + "/brassvelour/editor.conf") << "scale=2\n";
  const std::string out = scratch.file("out.txt");
  XTestClient x(server.displayName());
  pid_t vsthost = -1;
  const xcb_window_t window = startEditor(server, x, config, {"--close-after", "8"}, out, vsthost);
  ASSERT_NE(window, 0u) << readTextFile(out + ".err");
  xcb_window_t editor = 0;
  for (int i = 0; i < 100 && !editor; ++i, pause(50)) editor = x.firstChild(window);
  ASSERT_NE(editor, 0u) << "the editor made no window in the host's";
  pause(1000);  // its first drawing pass
  int left = 0;
  int top = 0;
  x.rootPosition(window, left, top);
  const std::string artifacts = std::string(ARTIFACT_DIR) + "/";
  std::filesystem::create_directories(artifacts);
  EXPECT_TRUE(x.savePng(window, artifacts + "clap-editor-" + std::to_string(100 * scale) + ".png"));

  // The splash's lower line closes it.
  x.click(left + 250 * scale, top + 190 * scale);
  pause(400);
  // Feedback's knob, dragged up.
  x.movePointer(left + 372 * scale, top + 100 * scale);
  x.pressButton(1);
  for (int step = 1; step <= 10; ++step) {
    x.movePointer(left + 372 * scale, top + (100 - 4 * step) * scale);
    pause(30);
  }
  x.releaseButton(1);
  ASSERT_TRUE(waitForText(out, "end edit 0 \"FeedBack\"", 5.0)) << readTextFile(out);
  const std::string dragged = readTextFile(out);
  EXPECT_NE(dragged.find("begin edit 0 \"FeedBack\""), std::string::npos) << dragged;
  EXPECT_NE(dragged.find("automate 0 \"FeedBack\""), std::string::npos) << dragged;

  // The division menu beside SYNC: opened, and its third entry chosen.
  x.click(left + 400 * scale, top + 35 * scale);
  pause(600);
  EXPECT_TRUE(x.savePng(x.root(), artifacts + "clap-menu-" + std::to_string(100 * scale) + ".png"));
  x.tapKey(XK_Down);
  x.tapKey(XK_Down);
  x.tapKey(XK_Return);
  EXPECT_TRUE(waitForText(out, "end edit 9 \"Resolution\"", 5.0)) << readTextFile(out);
  EXPECT_NE(readTextFile(out).find("automate 9 \"Resolution\""), std::string::npos)
      << readTextFile(out);

  // The window closes after its time; the editor closes with it.
  EXPECT_EQ(waitOrKill(vsthost, deadlineIn(20.0)), 0) << readTextFile(out + ".err");
  EXPECT_NE(readTextFile(out + ".err").find("editor closed"), std::string::npos);
}

// With nothing happening on the screen, only the host's timer runs the
// editor's passes: the meters of a file played in a loop must still move.
TEST(ClapEditorTimer, MetersMoveWithoutAnyEventWhilePlaying) {
  XTestServer server;
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  ScratchFolder scratch;
  const std::string input = scratch.file("in.wav");
  writeAudio(input, hitsAndTone());
  const std::string config = scratch.file("config");
  std::filesystem::create_directories(config);
  const std::string out = scratch.file("out.txt");
  XTestClient x(server.displayName());
  pid_t vsthost = -1;
  const xcb_window_t window =
      startEditor(server, x, config, {"--play", input, "--close-after", "6"}, out, vsthost);
  ASSERT_NE(window, 0u) << readTextFile(out + ".err");
  pause(1000);
  int left = 0;
  int top = 0;
  x.rootPosition(window, left, top);
  x.click(left + 250, top + 190);  // the splash away
  x.movePointer(left + 600, top + 600);
  pause(300);
  // The two meters, read a few times a tenth of a second apart.
  std::set<std::uint64_t> seen;
  for (int i = 0; i < 15; ++i, pause(100)) seen.insert(x.areaHash(window, 455, 60, 40, 260));
  EXPECT_GT(seen.size(), 2u);
  EXPECT_EQ(waitOrKill(vsthost, deadlineIn(20.0)), 0) << readTextFile(out + ".err");
}

INSTANTIATE_TEST_SUITE_P(Scales, ClapEditor, ::testing::Values(1, 2), [](const auto& info) {
  return std::to_string(100 * info.param) + "Percent";
});

}  // namespace
