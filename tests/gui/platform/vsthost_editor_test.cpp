// The probe editor as a plug-in in vsthost's window: a click on it reaches
// vsthost as one automation gesture.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "probe_editor.h"
#include "scratch_files.h"
#include "x_test_server.h"

namespace {

TEST(VsthostEditor, AClickOnAToolkitEditorReachesTheHostAsAGesture) {
  XTestServer server;
  if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
  XTestClient user(server.displayName());
  const std::string out = std::string(ARTIFACT_DIR) + "/vsthost-probe-editor.out";
  // vsthost runs in a child process with DISPLAY set to the test server and its standard output
  // sent to a file. Exit codes 126 and 127 mark a failed redirect or a failed exec.
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", server.displayName().c_str(), 1);
    if (!freopen(out.c_str(), "w", stdout)) _exit(126);
    execl(VSTHOST_EXE, "vsthost", "gui", PROBE_EDITOR_PLUGIN, "--close-after", "4",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  xcb_window_t window = XCB_NONE;
  // Polls up to 200 times, 25 ms apart (five seconds in all), under either of two window titles.
  for (int tries = 0; tries < 200 && window == XCB_NONE; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    window = user.findWindow("Probe Editor - vsthost");
    if (window == XCB_NONE) window = user.findWindow("plug-in - vsthost");
  }
  ASSERT_NE(window, XCB_NONE);
  // Gives the plug-in time to open and draw before the click and the pixel check.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int x = 0, y = 0;
  user.rootPosition(window, x, y);
  // The click is meant to land on view a at x 42, which automates 42 / 100; that is the 0.420000
  // looked for in the output below.
  user.click(x + 42, y + 30);
  EXPECT_EQ(user.pixel(window, 30, 30), (Rgb{200, 40, 40}));
  user.savePng(window, std::string(ARTIFACT_DIR) + "/vsthost-probe-editor.png");
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string printed = readTextFile(out);
  EXPECT_NE(printed.find("begin edit 0"), std::string::npos) << printed;
  EXPECT_NE(printed.find("automate 0"), std::string::npos) << printed;
  EXPECT_NE(printed.find("0.420000"), std::string::npos) << printed;
  // The gesture's begin must be printed before its end.
  EXPECT_LT(printed.find("begin edit 0"), printed.find("end edit 0")) << printed;
}

}  // namespace
