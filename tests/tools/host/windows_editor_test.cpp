// Brassvelour.dll's editor in vsthost.exe gui under Wine, on a private X
// server, used as a user would: the splash over the panel (its art the Linux
// build's, pixel for pixel) and its close line, a knob drag and a menu choice
// read back from the state vsthost saves, keys the editor does not use
// reaching vsthost's window, and fifty closes and reopens in one process
// leaving nothing behind. Runs when BRASSVELOUR_WINDOWS_BUILD names a Windows
// build with the editor (scripts/run-tests.sh sets it); screenshots go to the
// artefacts folder.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "editor/panel_geometry.h"
#include "scratch_files.h"
#include "vsthost_runner.h"
#include "windows_build.h"
#include "xvfb_display.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFeedbackIndex = 0;
constexpr int kDelayIndex = 2;
constexpr int kResolutionIndex = 9;
constexpr unsigned kSpaceKey = 0x20;  // the same virtual key code on Windows
constexpr unsigned kLeftKey = 0x25;
const std::string kTitle = "Brassvelour " BRASSVELOUR_VERSION " - vsthost";
// Areas of pure art beside the splash: two knobs and the meters.
const std::vector<art::Box> kArtOnly = {art::smallKnobBox(art::kCutoffKnob),
                                        art::smallKnobBox(art::kFeedbackKnob),
                                        art::meterBox(art::kInMeter)};

void pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::string artifact(const std::string& name) {
  fs::create_directories(ARTIFACT_DIR);
  return std::string(ARTIFACT_DIR) + "/" + name;
}

// Every window on the server, at any depth.
int xWindowCount(xcb_connection_t* connection, xcb_window_t window) {
  xcb_query_tree_reply_t* tree =
      xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (tree == nullptr) return 0;
  int count = 0;
  const xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
    count += 1 + xWindowCount(connection, children[i]);
  std::free(tree);
  return count;
}

// The share of an area's pixels that are pure black.
double blackShare(XTestClient& x, xcb_window_t window, const art::Box& box) {
  const auto pixels = x.pixels(window, box.x, box.y, box.width, box.height);
  if (pixels.empty()) return 1.0;
  std::size_t black = 0;
  for (std::uint32_t pixel : pixels) black += pixel == 0;
  return static_cast<double>(black) / static_cast<double>(pixels.size());
}

std::size_t distinctColours(XTestClient& x, xcb_window_t window, const art::Box& box) {
  const auto pixels = x.pixels(window, box.x, box.y, box.width, box.height);
  return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
}

art::Box onPanel(art::Box box, const art::Box& within) {
  return {within.x + box.x, within.y + box.y, box.width, box.height};
}

// "parameter INDEX VALUE NAME" lines of a saved state, by index.
std::map<int, std::string> savedParameters(const std::string& state) {
  std::map<int, std::string> values;
  std::istringstream lines(state);
  std::string word;
  int index = 0;
  std::string value;
  std::string rest;
  while (lines >> word) {
    if (word == "parameter" && lines >> index >> value) values[index] = value;
    std::getline(lines, rest);
  }
  return values;
}

// The indices that differ between two saved states.
std::set<int> changedParameters(const std::string& before, const std::string& after) {
  const auto old = savedParameters(before);
  std::set<int> changed;
  for (const auto& [index, value] : savedParameters(after))
    if (!old.contains(index) || old.at(index) != value) changed.insert(index);
  return changed;
}

// The indices of the gestures vsthost printed.
std::set<int> editedParameters(const std::string& printed) {
  std::set<int> edited;
  const std::regex begin("begin edit (\\d+) ");
  for (auto it = std::sregex_iterator(printed.begin(), printed.end(), begin);
       it != std::sregex_iterator(); ++it)
    edited.insert(std::stoi((*it)[1]));
  return edited;
}

class WindowsEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    if (windows.empty() || !fs::exists(plugin))
      GTEST_SKIP() << "BRASSVELOUR_WINDOWS_BUILD names no Windows build with Brassvelour";
    const char* wine = std::getenv("BRASSVELOUR_WINE64");
    if (!fs::exists(wine != nullptr ? wine : "/usr/lib/wine/wine64"))
      GTEST_SKIP() << "Wine (wine64) is not installed";
    xvfb = std::make_unique<XvfbDisplay>();
    if (!xvfb->running()) GTEST_SKIP() << "Xvfb is not available";
    waitForWineServerToEnd(windows);
    x = std::make_unique<XTestClient>(xvfb->name());
  }

  void TearDown() override {
    if (pid > 0) waitOrKill(pid, deadlineIn(0.0));
  }

  // vsthost.exe gui with the editor open and drawn; its window, or 0.
  xcb_window_t startEditor(std::vector<std::string> extra) {
    std::vector<std::string> args = {"gui", plugin.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid = startProcess(vsthostUnderWine(windows, args),
                       {{"DISPLAY", xvfb->name()}, {"VSTHOST_PRINT_KEYS", "1"}}, out, err);
    if (pid <= 0) return 0;
    xcb_window_t window = XCB_NONE;
    for (int tries = 0; tries < 1200 && window == XCB_NONE; ++tries, pause(50))
      window = x->findWindow(kTitle);
    if (window == XCB_NONE || !waitForText(err, "open (", 30.0)) return 0;
    pause(1000);  // its first drawing passes
    x->rootPosition(window, left, top);
    return window;
  }

  // Closes vsthost's window as a user would; its exit status.
  int closeEditor(xcb_window_t window) {
    XClient(xvfb->name()).requestClose(window);
    const int status = waitOrKill(pid, deadlineIn(30.0));
    pid = -1;
    return status;
  }

  // Drags by `dy` pixels; true when the value followed the pointer before
  // the button went up.
  bool drag(int fromX, int fromY, int dy, const std::string& followed) {
    x->movePointer(left + fromX, top + fromY);
    x->pressButton(1);
    for (int step = 1; step <= 10; ++step, pause(30))
      x->movePointer(left + fromX, top + fromY + dy * step / 10);
    const bool moving = waitForText(out, followed, 5.0);
    x->releaseButton(1);
    return moving;
  }

  // The state Brassvelour starts in, as vsthost.exe saves it.
  std::string defaultState() {
    const std::string state = folder.file("default.state");
    const ProcessResult info = runProcess(
        vsthostUnderWine(windows, {"info", plugin.string(), "--save-state", "Z:" + state}),
        {{"DISPLAY", xvfb->name()}}, 60.0);
    EXPECT_EQ(info.exitCode, 0) << info.err;
    return readTextFile(state);
  }

  // Hashes of the kArtOnly areas in the Linux build's editor, on the same
  // server; empty when that build has no plug-in.
  std::vector<std::uint64_t> linuxArtHashes() {
    std::vector<std::uint64_t> hashes;
    if (std::string(BRASSVELOUR_PLUGIN).empty()) return hashes;
    const pid_t linux =
        startVsthost({"gui", BRASSVELOUR_PLUGIN},
                     {{"DISPLAY", xvfb->name()}, {"XDG_CONFIG_HOME", folder.file("config")}},
                     folder.file("linux.out"), folder.file("linux.err"));
    xcb_window_t window = XCB_NONE;
    for (int tries = 0; tries < 200 && window == XCB_NONE; ++tries, pause(50))
      window = x->findWindow(kTitle);
    if (window != XCB_NONE && waitForText(folder.file("linux.err"), "open (", 10.0)) {
      pause(1000);
      x->savePng(window, artifact("linux-editor-splash.png"));
      for (const art::Box& box : kArtOnly)
        hashes.push_back(x->areaHash(window, box.x, box.y, box.width, box.height));
      XClient(xvfb->name()).requestClose(window);
    }
    EXPECT_EQ(waitFor(linux, 10.0), 0) << readTextFile(folder.file("linux.err"));
    EXPECT_FALSE(hashes.empty()) << readTextFile(folder.file("linux.err"));
    return hashes;
  }

  const fs::path windows = windowsBuild();
  const fs::path plugin = windows / "Brassvelour.vst";
  std::unique_ptr<XvfbDisplay> xvfb;
  std::unique_ptr<XTestClient> x;
  ScratchFolder folder;
  std::string out = folder.file("stdout");
  std::string err = folder.file("stderr");
  pid_t pid = -1;
  int left = 0;
  int top = 0;
};

TEST_F(WindowsEditor, ShowsTheSplashOverThePanelAndItsCloseLineClosesIt) {
  const std::vector<std::uint64_t> linuxArt = linuxArtHashes();
  const xcb_window_t window = startEditor({});
  ASSERT_NE(window, 0u) << readTextFile(err);
  const art::Box panel{0, 0, art::kPanelWidth, art::kPanelHeight};
  const art::Box splash = art::splashBox();
  const art::Box donateLine = onPanel(art::kDonateStrip, splash);
  const art::Box closeLine = onPanel(art::kCloseStrip, splash);
  EXPECT_TRUE(x->savePng(window, artifact("windows-editor-splash.png")));
  // Drawn everywhere (vsthost's window is black where nothing is), with
  // lettering on the splash's lines.
  EXPECT_LT(blackShare(*x, window, panel), 0.02);
  EXPECT_GT(distinctColours(*x, window, closeLine), 8u);
  // The art as the Linux build shows it, pixel for pixel, where no text is:
  // the bitmaps are neither scaled nor blended differently.
  if (!linuxArt.empty()) {
    for (std::size_t i = 0; i < kArtOnly.size(); ++i) {
      const art::Box& box = kArtOnly[i];
      EXPECT_EQ(x->areaHash(window, box.x, box.y, box.width, box.height), linuxArt[i])
          << "at " << box.x << "," << box.y;
    }
  }
  const double donateBrightness =
      x->brightness(window, donateLine.x, donateLine.y, donateLine.width, donateLine.height);
  const std::uint64_t withSplash =
      x->areaHash(window, splash.x, splash.y, splash.width, splash.height);

  x->click(left + static_cast<int>(closeLine.centreX()),
           top + static_cast<int>(closeLine.centreY()));
  pause(800);
  x->movePointer(left + 600, top + 600);
  pause(300);
  EXPECT_TRUE(x->savePng(window, artifact("windows-editor-panel.png")));
  EXPECT_NE(x->areaHash(window, splash.x, splash.y, splash.width, splash.height), withSplash);
  // The splash's bright donation line has given way to the darker panel.
  EXPECT_LT(x->brightness(window, donateLine.x, donateLine.y, donateLine.width, donateLine.height),
            donateBrightness * 0.8);
  EXPECT_LT(blackShare(*x, window, panel), 0.02);
  EXPECT_EQ(closeEditor(window), 0) << readTextFile(err);
  EXPECT_NE(readTextFile(err).find("vsthost: editor closed"), std::string::npos);
}

// The drag moves FeedBack and the menu beside SYNC sets Resolution; nothing
// else changes, and vsthost saw a gesture for each of the two.
TEST_F(WindowsEditor, AKnobDragAndAMenuChoiceChangeTheirOwnParameters) {
  const std::string before = defaultState();
  waitForWineServerToEnd(windows);
  const std::string state = folder.file("edited.state");
  const xcb_window_t window = startEditor({"--save-state", "Z:" + state});
  ASSERT_NE(window, 0u) << readTextFile(err);
  const art::Box closeLine = onPanel(art::kCloseStrip, art::splashBox());
  x->click(left + static_cast<int>(closeLine.centreX()),
           top + static_cast<int>(closeLine.centreY()));
  pause(500);

  const art::Box feedback = art::smallKnobBox(art::kFeedbackKnob);
  EXPECT_TRUE(drag(static_cast<int>(feedback.centreX()), static_cast<int>(feedback.centreY()), -40,
                   "automate 0 \"FeedBack\""))
      << readTextFile(out);
  EXPECT_TRUE(waitForText(out, "end edit 0 \"FeedBack\"", 10.0)) << readTextFile(out);
  EXPECT_TRUE(x->savePng(window, artifact("windows-editor-dragged.png")));

  const art::Box menu = art::kResolutionMenu;
  x->click(left + static_cast<int>(menu.centreX()), top + static_cast<int>(menu.centreY()));
  pause(800);
  EXPECT_TRUE(x->savePng(x->root(), artifact("windows-editor-menu.png")));
  x->tapKey(XK_Down);
  x->tapKey(XK_Down);
  x->tapKey(XK_Return);
  EXPECT_TRUE(waitForText(out, "end edit 9 \"Resolution\"", 10.0)) << readTextFile(out);
  pause(300);
  EXPECT_TRUE(x->savePng(window, artifact("windows-editor-chosen.png")));

  ASSERT_EQ(closeEditor(window), 0) << readTextFile(err);
  const std::string printed = readTextFile(out);
  EXPECT_EQ(editedParameters(printed), (std::set<int>{kFeedbackIndex, kResolutionIndex}))
      << printed;
  EXPECT_EQ(changedParameters(before, readTextFile(state)),
            (std::set<int>{kFeedbackIndex, kResolutionIndex}))
      << readTextFile(state);
  // Dragged up: more feedback than the default none.
  EXPECT_GT(std::stod(savedParameters(readTextFile(state))[kFeedbackIndex]), 0.0);
}

// Space is not the editor's: it reaches vsthost's window after a click that
// leaves the keyboard with the host (the splash's close line) and after one
// on a knob, which takes the keyboard and passes Space on. Left, with the
// knob focused, is the knob's.
TEST_F(WindowsEditor, KeysItDoesNotUseReachTheHostWindow) {
  const xcb_window_t window = startEditor({});
  ASSERT_NE(window, 0u) << readTextFile(err);
  const art::Box closeLine = onPanel(art::kCloseStrip, art::splashBox());
  x->click(left + static_cast<int>(closeLine.centreX()),
           top + static_cast<int>(closeLine.centreY()));
  pause(500);
  x->tapKey(XK_space);
  char spaceDown[64];
  std::snprintf(spaceDown, sizeof spaceDown, "vsthost: key down 0x%02X reached the window",
                kSpaceKey);
  EXPECT_TRUE(waitForText(err, spaceDown, 10.0)) << readTextFile(err);

  const art::Box delay = art::delayKnobBox();
  x->click(left + static_cast<int>(delay.centreX()), top + static_cast<int>(delay.centreY()));
  pause(300);
  x->tapKey(XK_Left);
  EXPECT_TRUE(waitForText(out, "end edit 2 \"Delay\"", 10.0)) << readTextFile(out);
  x->tapKey(XK_space);
  pause(500);
  EXPECT_EQ(closeEditor(window), 0) << readTextFile(err);
  const std::string printed = readTextFile(err);
  char leftDown[64];
  std::snprintf(leftDown, sizeof leftDown, "key down 0x%02X", kLeftKey);
  EXPECT_EQ(printed.find(leftDown), std::string::npos) << printed;
  // The second Space, with the knob focused, went to the window too.
  const auto first = printed.find(spaceDown);
  ASSERT_NE(first, std::string::npos) << printed;
  EXPECT_NE(printed.find(spaceDown, first + 1), std::string::npos) << printed;
  EXPECT_EQ(editedParameters(readTextFile(out)), std::set<int>{kDelayIndex});
}

// Counted after five warm-up cycles and again after fifty more, with the
// editor closed: the process's windows, the GDI objects Wine still knows,
// the memory committed to it, and the windows on the X server.
TEST_F(WindowsEditor, FiftyClosesAndReopensLeaveNothingBehind) {
  const fs::path cycles = windows / "tests/tools/host/vsthost_windows_editor_cycles.exe";
  if (!fs::exists(cycles)) GTEST_SKIP() << cycles << " is not built";
  const std::string gate = folder.file("counted");
  pid = startProcess(underWine(windows, cycles, {plugin.string(), "5", "50", "Z:" + gate}),
                     {{"DISPLAY", xvfb->name()}}, out, err);
  ASSERT_GT(pid, 0);
  const std::regex counts(
      "counts (\\w+) open_windows=(\\d+) windows=(\\d+) gdi=\\d+ gdi_handles=(\\d+) "
      "committed_kb=(\\d+)");
  struct Counts {
    int openWindows, windows, gdiHandles, xWindows;
    long committedKb;
  };
  std::map<std::string, Counts> seen;
  for (const std::string phase : {"warm", "after"}) {
    ASSERT_TRUE(waitForText(out, "counts " + phase, 180.0)) << readTextFile(err);
    const std::string printed = readTextFile(out);
    std::smatch match;
    const std::string line = printed.substr(printed.find("counts " + phase));
    ASSERT_TRUE(std::regex_search(line, match, counts)) << printed;
    x->sync();
    seen[phase] = Counts{std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]),
                         xWindowCount(x->connection(), x->root()), std::stol(match[5])};
    std::ofstream(gate + "." + phase).flush();
  }
  EXPECT_EQ(waitOrKill(pid, deadlineIn(60.0)), 0) << readTextFile(err);
  pid = -1;
  const Counts& warm = seen["warm"];
  const Counts& after = seen["after"];
  std::printf(
      "windows %d (open %d) -> %d (open %d), GDI handles %d -> %d, X windows %d -> %d, "
      "committed %ld kB -> %ld kB\n",
      warm.windows, warm.openWindows, after.windows, after.openWindows, warm.gdiHandles,
      after.gdiHandles, warm.xWindows, after.xWindows, warm.committedKb, after.committedKb);
  // The counts see the editor: it adds a window while open.
  EXPECT_GT(warm.openWindows, warm.windows);
  EXPECT_EQ(after.openWindows, warm.openWindows);
  EXPECT_EQ(after.windows, warm.windows);
  EXPECT_EQ(after.gdiHandles, warm.gdiHandles);
  EXPECT_EQ(after.xWindows, warm.xWindows);
  // A back buffer alone is 730 kB; fifty leaked would be tens of megabytes.
  EXPECT_LT(after.committedKb - warm.committedKb, 2048) << readTextFile(out);
}

}  // namespace
