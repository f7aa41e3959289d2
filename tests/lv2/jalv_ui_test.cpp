// The panel in Debian's jalv.gtk3 under a private X server, with a JACK
// server on its dummy driver: the host embeds the UI, a knob dragged through
// XTest changes the host's control, and a preset the host applies moves the
// knobs to it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include "child_process.h"
#include "lv2_ports.h"
#include "scratch_files.h"
#include "x_test_server.h"

namespace {

constexpr int kEditorWidth = 500;
constexpr int kEditorHeight = 375;
// Editor coordinates: the splash's close strip, the Delay knob and its read-out.
constexpr int kCloseStripX = 251, kCloseStripY = 189;
constexpr int kDelayKnobX = 249, kDelayKnobY = 135;
constexpr int kDelayArea[4] = {205, 90, 90, 120};  // x, y, width, height: knob and read-out
constexpr int kFeedbackKnobX = 370, kFeedbackKnobY = 99;
constexpr int kFeedbackArea[4] = {350, 80, 44, 44};

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf(xcb_connection_t* conn, xcb_window_t window) {
  Geometry result;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr);
  if (!reply) return result;
  result = {reply->x, reply->y, reply->width, reply->height};
  free(reply);
  return result;
}

std::vector<xcb_window_t> childrenOf(xcb_connection_t* conn, xcb_window_t window) {
  std::vector<xcb_window_t> children;
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr);
  if (!tree) return children;
  const xcb_window_t* list = xcb_query_tree_children(tree);
  children.assign(list, list + xcb_query_tree_children_length(tree));
  free(tree);
  return children;
}

bool viewable(xcb_connection_t* conn, xcb_window_t window) {
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr);
  const bool shown = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  free(reply);
  return shown;
}

// The first window below `window` of the editor's size (at `scale`): the plug-in's own.
xcb_window_t findEditor(xcb_connection_t* conn, xcb_window_t window, double scale = 1.0) {
  for (const xcb_window_t child : childrenOf(conn, window)) {
    const Geometry g = geometryOf(conn, child);
    if (g.width == std::lround(kEditorWidth * scale) &&
        g.height == std::lround(kEditorHeight * scale))
      return child;
    if (const xcb_window_t found = findEditor(conn, child, scale); found != XCB_NONE) return found;
  }
  return XCB_NONE;
}

// The last value jalv printed for an output port, or -1.
float lastPrinted(const std::string& log, const std::string& symbol) {
  const std::regex line("(^|\n)" + symbol + " = ([0-9.]+)");
  float value = -1.0f;
  for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator();
       ++it) {
    value = std::stof((*it)[2]);
  }
  return value;
}

class JalvPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"jalv.gtk3", "jackd"}) {
      if (!programInstalled(tool)) GTEST_SKIP() << tool << " is not installed (jalv, jackd2)";
    }
    if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
    user = std::make_unique<XTestClient>(server.displayName());
    const std::string jackName = "brassvelour-test-" + std::to_string(getpid());
    jack = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"jackd", "--no-realtime", "-n", jackName, "-d", "dummy", "-r",
                                 "48000", "-p", "256"},
        Environment{}, scratch.file("jackd.log"));
    const ProcessResult ready =
        runProcess({"jack_wait", "-w", "-s", jackName, "-t", "10"}, {}, 15.0);
    ASSERT_EQ(ready.exitCode, 0) << readTextFile(scratch.file("jackd.log")) << ready.err;
    const Environment env = {{"DISPLAY", server.displayName()},
                             {"JACK_DEFAULT_SERVER", jackName},
                             {"LV2_PATH", std::string(LV2_BUNDLES) + ":/usr/lib/lv2"},
                             // A size chosen in one test stays in it.
                             {"XDG_CONFIG_HOME", scratch.file("config")}};
    jalv = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{"jalv.gtk3", "--print-controls", brassvelour_lv2::kPluginUri}, env,
        logPath());
    ASSERT_TRUE(
        waitFor([&] { return (editor = findEditor(conn(), user->root())) != XCB_NONE; }, 20000))
        << "no editor window; jalv said:\n"
        << log() << readTextFile(logPath() + ".err");
    ASSERT_TRUE(waitFor([&] { return user->brightness(editor, 0, 0, 500, 375) > 30.0; }, 5000));
    user->rootPosition(editor, editorX, editorY);
  }
  void TearDown() override {
    jalv.reset();
    jack.reset();
  }

  xcb_connection_t* conn() { return user->connection(); }
  std::string logPath() const { return scratch.file("jalv.log"); }
  std::string log() const { return readTextFile(logPath()); }
  std::uint64_t delayAreaHash() {
    return user->areaHash(editor, kDelayArea[0], kDelayArea[1], kDelayArea[2], kDelayArea[3]);
  }
  std::uint64_t feedbackAreaHash() {
    return user->areaHash(editor, kFeedbackArea[0], kFeedbackArea[1], kFeedbackArea[2],
                          kFeedbackArea[3]);
  }
  // Waits until the panel has stopped changing (the host idles it at 30 Hz).
  std::uint64_t settledDelayArea() {
    std::uint64_t last = delayAreaHash();
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::uint64_t now = delayAreaHash();
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  void dragUp(int x, int y, int distance) {
    user->movePointer(editorX + x, editorY + y);
    user->pressButton(1);
    for (int step = 1; step <= 10; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      user->movePointer(editorX + x, editorY + y - distance * step / 10);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    user->releaseButton(1);
  }
  // The host's Presets menu, then its last entry (the second program).
  void applyLastPresetFromTheMenu() {
    const xcb_window_t top = user->findWindow("Brassvelour");
    ASSERT_NE(top, XCB_NONE);
    const auto before = childrenOf(conn(), user->root());
    int topX = 0, topY = 0;
    user->rootPosition(top, topX, topY);
    // "Presets" is the menu bar's second menu, right of "File".
    user->click(topX + 70, topY + 12);
    xcb_window_t menu = XCB_NONE;
    ASSERT_TRUE(waitFor(
        [&] {
          for (const xcb_window_t w : childrenOf(conn(), user->root())) {
            if (w != top && viewable(conn(), w) && geometryOf(conn(), w).height < 300 &&
                geometryOf(conn(), w).y > 0)
              menu = w;
          }
          return menu != XCB_NONE;
        },
        3000));
    // GTK may still size and place the menu after mapping it: click only once
    // its geometry has held for a few looks, or the click lands on another entry.
    Geometry g = geometryOf(conn(), menu);
    int steadyLooks = 0;
    ASSERT_TRUE(waitFor(
        [&] {
          const Geometry now = geometryOf(conn(), menu);
          const bool same =
              now.x == g.x && now.y == g.y && now.width == g.width && now.height == g.height;
          steadyLooks = same ? steadyLooks + 1 : 0;
          g = now;
          return steadyLooks >= 5;
        },
        5000));
    user->click(g.x + g.width / 3, g.y + g.height - 14);
  }

  XTestServer server;
  std::unique_ptr<XTestClient> user;
  ScratchFolder scratch;
  std::unique_ptr<BackgroundProcess> jack;
  std::unique_ptr<BackgroundProcess> jalv;
  xcb_window_t editor = XCB_NONE;
  int editorX = 0, editorY = 0;
};

TEST_F(JalvPanel, EmbedsThePanelAndTradesControlValuesWithTheHost) {
  // The splash over the panel, as on every open; kept as an artefact.
  const std::uint64_t withSplash = user->areaHash(editor, 60, 170, 380, 80);
  std::filesystem::create_directories(ARTIFACT_DIR);
  const xcb_window_t top = user->findWindow("Brassvelour");
  EXPECT_TRUE(user->savePng(top != XCB_NONE ? top : editor,
                            std::string(ARTIFACT_DIR) + "/lv2-jalv-editor.png"));
  user->click(editorX + kCloseStripX, editorY + kCloseStripY);
  ASSERT_TRUE(waitFor([&] { return user->areaHash(editor, 60, 170, 380, 80) != withSplash; }, 3000))
      << "the splash did not close";

  // Dragging the Delay knob up changes the host's Delay control: the plug-in
  // reports the Delay it now works with.
  ASSERT_TRUE(waitFor([&] { return lastPrinted(log(), "delay_effective") == 0.5f; }, 5000))
      << log();
  const std::uint64_t atDefault = settledDelayArea();
  dragUp(kDelayKnobX, kDelayKnobY, 60);
  ASSERT_TRUE(waitFor([&] { return lastPrinted(log(), "delay_effective") > 0.55f; }, 5000))
      << log();
  const std::uint64_t dragged = settledDelayArea();
  EXPECT_NE(dragged, atDefault);
  // A control the plug-in reports nothing about.
  const std::uint64_t feedbackAtDefault = feedbackAreaHash();
  dragUp(kFeedbackKnobX, kFeedbackKnobY, 40);
  ASSERT_TRUE(waitFor([&] { return feedbackAreaHash() != feedbackAtDefault; }, 3000));

  const std::uint64_t feedbackDragged = feedbackAreaHash();

  // The host applies a preset from its menu (the entry at the bottom: jalv's
  // order of the presets is not the same from run to run). The plug-in's delay
  // moves to the preset's, and the knobs and read-out follow.
  const float effectiveDragged = lastPrinted(log(), "delay_effective");
  applyLastPresetFromTheMenu();
  EXPECT_TRUE(
      waitFor([&] { return lastPrinted(log(), "delay_effective") != effectiveDragged; }, 5000))
      << log();
  EXPECT_TRUE(
      waitFor([&] { return delayAreaHash() != dragged && delayAreaHash() != atDefault; }, 5000))
      << "the Delay knob did not follow the host";
  EXPECT_TRUE(waitFor([&] { return feedbackAreaHash() != feedbackDragged; }, 5000))
      << "the FeedBack knob did not follow the host";
  EXPECT_TRUE(jalv->running()) << readTextFile(logPath() + ".err");
}

// jalv offers ui:resize: a size chosen in the panel's menu (150 %, the one
// whose half pixels need care) applies at once, and the host lives on with
// the panel it now holds.
TEST_F(JalvPanel, AChosenSizeAppliesAtOnce) {
  user->click(editorX + kCloseStripX, editorY + kCloseStripY);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  user->click(editorX + 250, editorY + 320, 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  for (int i = 0; i < 2; ++i) user->tapKey(XKB_KEY_Down);
  user->tapKey(XKB_KEY_Return);
  xcb_window_t enlarged = XCB_NONE;
  ASSERT_TRUE(
      waitFor([&] { return (enlarged = findEditor(conn(), user->root(), 1.5)) != XCB_NONE; }, 5000))
      << "no editor at 150 %; jalv said:\n"
      << readTextFile(logPath() + ".err");
  EXPECT_TRUE(waitFor([&] { return user->brightness(enlarged, 0, 0, 750, 563) > 30.0; }, 5000));
  const xcb_window_t top = user->findWindow("Brassvelour");
  ASSERT_NE(top, XCB_NONE);
  EXPECT_TRUE(waitFor([&] { return geometryOf(conn(), top).width >= 750; }, 5000))
      << "the host's window did not make room";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::filesystem::create_directories(ARTIFACT_DIR);
  user->savePng(user->root(), std::string(ARTIFACT_DIR) + "/item4-jalv-at-150.png");
  EXPECT_TRUE(jalv->running()) << readTextFile(logPath() + ".err");
}

}  // namespace
