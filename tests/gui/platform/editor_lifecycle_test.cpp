// What hosts do to an editor's window and connection, and what they expect
// back: a size before any window, no crash or hang when the window or the
// server goes, nothing left on the server after close.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "editor_host.h"
#include "gui/core/cframe.h"

namespace {

class EditorLifecycle : public ::testing::Test, public EditorFixtureBase {
 protected:
  void SetUp() override {
    // Every fixture test needs the Xvfb server, so without one the test is skipped instead of
    // failing.
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
  }
  void* asHandle(xcb_window_t window) { return reinterpret_cast<void*>(std::uintptr_t{window}); }
};

// Reads the VmRSS line of /proc/self/status, whose figure is in kilobytes; stol skips the spaces
// after the six-character prefix. Returns -1 when the line is not found.
long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST(EditorWithoutDisplay, AnswersItsRectangleAndSurvivesOpenIdleAndClose) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  // With DISPLAY unset there is no server to reach, yet the rectangle must still be answered and
  // open, idle and close must not crash. The old value is put back afterwards, but only if it was
  // non-empty.
  unsetenv("DISPLAY");
  {
    ProbeInstance probe;
    ERect* rect = nullptr;
    // effEditGetRect stores a pointer to the editor's rectangle in rect and answers 1.
    EXPECT_EQ(probe.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kProbeWidth);
    EXPECT_EQ(rect->bottom - rect->top, kProbeHeight);
    // The id is arbitrary, because there is no server to look it up on.
    probe.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{0x400001}));
    probe.dispatch(effEditIdle);
    probe.close();
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

TEST_F(EditorLifecycle, AStaleWindowIdOrADestroyedParentEndsQuietlyAndTheNextOpenWorks) {
  ProbeInstance probe;
  probe.open(0x1fffff0);  // no such window
  // A window id the server does not know leaves the frame without a platform.
  EXPECT_EQ(probe.frame()->getPlatform(), nullptr);
  probe.idleFor(30);
  probe.close();

  const xcb_window_t doomed = user->createWindow(0, 0, kProbeWidth, kProbeHeight);
  probe.open(doomed);
  user->destroyWindow(doomed);  // before effEditClose, as some hosts do
  probe.frame()->invalidate(CRect(0, 0, kProbeWidth, kProbeHeight));
  probe.idleFor(50);
  probe.close();
  probe.close();  // twice is harmless

  probe.open(parent);
  // Red at (30, 30) is view a's colour, which shows that the third open reached the screen.
  EXPECT_EQ(user->pixel(parent, 30, 30), (Rgb{200, 40, 40}));
}

// A refused open keeps its reason, and with BRASSVELOUR_EDITOR_DEBUG set
// says it once on standard error, in words of its own for each reason.
TEST_F(EditorLifecycle, AFailedOpenKeepsItsReasonAndCanSayIt) {
  std::set<std::string> texts;
  // The statuses from 0 through kBackBuffer must each have a different text, because the set
  // reaches kBackBuffer + 1 entries only if no two texts are the same.
  for (int s = 0; s <= static_cast<int>(PlatformStatus::kBackBuffer); ++s)
    texts.insert(platformStatusText(static_cast<PlatformStatus>(s)));
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(PlatformStatus::kBackBuffer) + 1);

  ProbeInstance probe;
  setenv("BRASSVELOUR_EDITOR_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  probe.open(0x1fffff0);  // no such window
  // A second refusal for the same reason must not print again; the expected output holds a single
  // line.
  probe.open(0x1fffff0);
  const std::string said = testing::internal::GetCapturedStderr();
  unsetenv("BRASSVELOUR_EDITOR_DEBUG");
  EXPECT_EQ(probe.editor().getOpenStatus(), PlatformStatus::kBadParentWindow);
  EXPECT_EQ(said,
            "brassvelour: the editor could not open: the host's window is not a window on the X "
            "server\n");
  // Unsetting DISPLAY makes the next open fail with kNoServer. Pointing it back at the fixture's
  // server lets a later open on the same instance succeed.
  unsetenv("DISPLAY");
  probe.open(parent);
  EXPECT_EQ(probe.editor().getOpenStatus(), PlatformStatus::kNoServer);
  setenv("DISPLAY", server.displayName().c_str(), 1);
  probe.open(parent);
  EXPECT_EQ(probe.editor().getOpenStatus(), PlatformStatus::kOk);
}

TEST_F(EditorLifecycle, ALostServerNeitherCrashesNorHangsTheHost) {
  ProbeInstance probe;
  {
    // A second server that exists only inside this block. Leaving the block ends it while the
    // editor is still connected to it.
    XTestServer doomedServer;
    ASSERT_TRUE(doomedServer.running());
    setenv("DISPLAY", doomedServer.displayName().c_str(), 1);
    XTestClient doomedUser(doomedServer.displayName());
    probe.open(doomedUser.createWindow(0, 0, kProbeWidth, kProbeHeight));
    ASSERT_NE(probe.frame()->getPlatform(), nullptr);
  }  // the server is gone
  // Invalidating, idling, the editor's idle work and event handling on the dead connection must
  // all return within two seconds.
  const auto start = std::chrono::steady_clock::now();
  probe.frame()->invalidate(CRect(0, 0, kProbeWidth, kProbeHeight));
  probe.idleFor(50);
  probe.editor().doIdleStuff();
  probe.frame()->handleEvents();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  probe.close();

  // DISPLAY still names the dead server, so it is pointed back before the editor reopens.
  setenv("DISPLAY", server.displayName().c_str(), 1);
  probe.open(parent);
  EXPECT_EQ(user->pixel(parent, 30, 30), (Rgb{200, 40, 40}));
}

TEST_F(EditorLifecycle, OpeningTwiceKeepsOneFrameAndTwoInstancesKeepToThemselves) {
  ProbeInstance first;
  first.open(parent);
  first.open(parent);
  // A second open of the same instance must leave only one child window under the parent, although
  // the editor's open ran twice.
  EXPECT_EQ(user->childCount(parent), 1);
  EXPECT_EQ(first.editor().opens, 2);

  const xcb_window_t otherParent = user->createWindow(500, 100, kProbeWidth, kProbeHeight);
  ProbeInstance second;
  second.open(otherParent);
  // Only the first editor's log is cleared here. The second editor's log starts empty.
  first.editor().log.clear();
  user->click(kParentX + 20, kParentY + 20);
  // Root position (630, 120) is (130, 20) inside the second parent at (500, 100), which is over
  // its view b. The first click lands on the first editor's view a.
  user->click(500 + 130, 100 + 20);
  first.idleFor(50);
  second.idleFor(50);
  EXPECT_EQ(first.editor().log, std::vector<std::string>{"a mouse 20,20 buttons 1"});
  EXPECT_EQ(second.editor().log, std::vector<std::string>{"b mouse 130,20 buttons 1"});
}

TEST_F(EditorLifecycle, AThousandOpenAndCloseCyclesLeaveNothingBehind) {
  ProbeInstance probe;
  // The server's client and resource counts are taken before the loop and must be the same after
  // all 1000 cycles.
  const int clients = user->clientCount();
  const long resources = user->resourceCount();
  long warmKilobytes = 0;
  constexpr int kCycles = 1000;
  constexpr int kWarmUp = 100;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    probe.dispatch(effEditOpen, 0, 0, asHandle(parent));
    probe.dispatch(effEditIdle);
    probe.frame()->setCursor(kHandCursorType);
    probe.close();
    // Memory is measured from cycle 100 onward, so growth during the warm-up is not counted.
    if (cycle == kWarmUp) warmKilobytes = residentKilobytes();
  }
  EXPECT_EQ(user->clientCount(), clients);
  EXPECT_EQ(user->resourceCount(), resources);
  EXPECT_EQ(user->childCount(parent), 0);
#if !defined(__SANITIZE_ADDRESS__)
  // (AddressSanitizer keeps freed memory in quarantine, so only LeakSanitizer
  // speaks for memory there.)
  const long growth = residentKilobytes() - warmKilobytes;
  // The average growth per cycle after the warm-up must stay under 64 KiB. Over 900 measured
  // cycles that allows up to 57600 kB in total.
  EXPECT_LT(growth * 1024 / (kCycles - kWarmUp), 64 * 1024) << growth << " kB";
#else
  (void)warmKilobytes;
#endif
}

}  // namespace
