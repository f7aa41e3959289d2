// The editor on the displays hosts really have: it answers effEditOpen
// with 1 only when it has a window, draws the same panel on 15-, 16- and
// 30-bit TrueColor screens as on 24-bit ones, and declines palette screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "brassvelour_instance.h"
#include "gui/core/cframe.h"
#include "host_idle.h"
#include "x_test_server.h"

namespace {

constexpr int kWidth = 500;
constexpr int kHeight = 375;

void* asHandle(xcb_window_t window) { return reinterpret_cast<void*>(std::uintptr_t{window}); }

// The panel as shown in a host window on a screen of `depth` bits; the
// screenshot is kept with the build's artefacts.
std::vector<std::uint32_t> panelAt(int depth) {
  HostDisplay display(0, 0, kWidth, kHeight, depth);
  if (!display.ready()) return {};
  BrassvelourInstance plugin;
  if (plugin.dispatch(effEditOpen, 0, 0, asHandle(display.parent)) != 1) return {};
  plugin.idleFor(150);
  display.user->savePng(display.parent, std::string(ARTIFACT_DIR) + "/editor-depth-" +
                                            std::to_string(depth) + ".png");
  return display.user->pixels(display.parent, 0, 0, kWidth, kHeight);
}

int channelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16})
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                   static_cast<int>((b >> shift) & 0xff)));
  return most;
}

TEST(EditorDisplay, ThePanelAtFifteenSixteenAndThirtyBitsLooksAsAtTwentyFour) {
  const auto reference = panelAt(24);
  if (reference.empty()) GTEST_SKIP() << "Xvfb is not available";
  // A 5-bit channel keeps steps of 8; a 10-bit one loses nothing.
  for (const auto& [depth, tolerance] : {std::pair{16, 8}, std::pair{15, 8}, std::pair{30, 1}}) {
    const auto shown = panelAt(depth);
    ASSERT_EQ(shown.size(), reference.size()) << "no panel at depth " << depth;
    int worst = 0;
    double total = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const int difference = channelDifference(shown[i], reference[i]);
      worst = std::max(worst, difference);
      total += difference;
    }
    EXPECT_LE(worst, tolerance) << "depth " << depth;
    EXPECT_LT(total / static_cast<double>(shown.size()), tolerance * 0.75) << "depth " << depth;
  }
}

// No window, no "yes": the host must not show an empty frame. Each refusal
// leaves the editor closed and ready for the next open on a good window.
TEST(EditorDisplay, OpenAnswersZeroWheneverTheEditorGotNoWindow) {
  HostDisplay display(100, 100, kWidth, kHeight);
  if (!display.ready()) GTEST_SKIP() << "Xvfb is not available";
  BrassvelourInstance plugin;
  auto refused = [&](void* window, const char* what) {
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, window), 0) << what;
    EXPECT_EQ(plugin.editor().getFrame(), nullptr) << what;
    EXPECT_FALSE(plugin.editor().isOpen()) << what;
    plugin.dispatch(effEditIdle);
    ERect* rect = nullptr;
    EXPECT_EQ(plugin.dispatch(effEditGetRect, 0, 0, &rect), 1) << what;
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, kWidth) << what;
  };
  refused(nullptr, "no window");
  refused(asHandle(0x1fffff0), "a window id that does not exist");
  const xcb_window_t doomed = display.user->createWindow(0, 0, 50, 50);
  display.user->destroyWindow(doomed);
  refused(asHandle(doomed), "a destroyed window");
  {
    // The open before the refusal is closed along with it.
    EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, asHandle(display.parent)), 1);
    refused(asHandle(0x1fffff0), "a bad window after a good one");
    EXPECT_EQ(display.user->childCount(display.parent), 0);
  }
  {
    std::string deadDisplay;
    xcb_window_t window = XCB_NONE;
    {
      XTestServer doomedServer;
      ASSERT_TRUE(doomedServer.running());
      deadDisplay = doomedServer.displayName();
      window = XTestClient(deadDisplay).createWindow(0, 0, 50, 50);
    }
    setenv("DISPLAY", deadDisplay.c_str(), 1);
    refused(asHandle(window), "a dead X server");
  }
  {
    XTestServer palette(8);
    ASSERT_TRUE(palette.running());
    XTestClient paletteUser(palette.displayName());
    const xcb_window_t window = paletteUser.createWindow(0, 0, kWidth, kHeight);
    setenv("DISPLAY", palette.displayName().c_str(), 1);
    refused(asHandle(window), "an 8-bit palette display");
    EXPECT_EQ(paletteUser.childCount(window), 0);
  }
  setenv("DISPLAY", display.server.displayName().c_str(), 1);
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, asHandle(display.parent)), 1);
  plugin.idleFor(100);
  EXPECT_GT(display.user->brightness(display.parent, 0, 0, kWidth, kHeight), 60.0);
}

}  // namespace
