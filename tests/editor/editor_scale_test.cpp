// The editor at 100, 150 and 200 %: the size chosen before the host's first
// rectangle query, from the user's setting or the screen's Xft.dpi; art
// drawn sharp at each scale; the pointer landing on the right control; the
// size menu with hosts that do and do not resize.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "brassvelour_instance.h"
#include "editor_scale.h"
#include "gui/core/cframe.h"
#include "gui/core/embedded_images.h"
#include "gui/core/image_decoder.h"
#include "gui/platform/x11_platform.h"
#include "panel_geometry.h"
#include "size_menu_view.h"
#include "x_test_server.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParentX = 10;
constexpr int kParentY = 10;

// Where the editor's window lies in the host's window, and its size.
xcb_rectangle_t childGeometry(XTestClient& user, xcb_window_t parent) {
  const xcb_window_t editor = user.firstChild(parent);
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
      user.connection(), xcb_get_geometry(user.connection(), editor), nullptr);
  xcb_rectangle_t area{};
  if (reply) area = {reply->x, reply->y, reply->width, reply->height};
  std::free(reply);
  return area;
}

// A settings folder of the test's own, so a developer's choice cannot leak in.
class ConfigHome {
 public:
  ConfigHome() {
    folder = fs::temp_directory_path() / ("brassvelour-scale-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  }
  ~ConfigHome() {
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder);
  }
  fs::path file() const { return folder / "brassvelour" / "editor.conf"; }
  void write(const std::string& text) const {
    fs::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  std::string read() const {
    std::ifstream in(file());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path folder;
};

TEST(ScaleSetting, DamagedOrStrangeFilesFollowTheScreenAndAGoodOneRoundTrips) {
  ConfigHome home;
  const std::string path = scaleSettingsPath();
  EXPECT_EQ(path, home.file().string());
  for (const char* text :
       {"", "scale=", "scale=7", "scale=1.5x", "scale=nan", "\x01\x02garbage", "scale=-2"}) {
    home.write(text);
    EXPECT_TRUE(readScaleSetting(path).followScreen) << text;
  }
  fs::remove(home.file());
  fs::create_directories(home.file());  // a folder where the file should be
  EXPECT_TRUE(readScaleSetting(path).followScreen);
  EXPECT_FALSE(writeScaleSetting(path, ScaleSetting{false, 2.0}));
  fs::remove(home.file());
  ASSERT_TRUE(writeScaleSetting(path, ScaleSetting{false, 1.5}));
  EXPECT_EQ(readScaleSetting(path).scale, 1.5);
  EXPECT_FALSE(readScaleSetting(path).followScreen);
  ASSERT_TRUE(writeScaleSetting(path, ScaleSetting{}));
  EXPECT_TRUE(readScaleSetting(path).followScreen);
  EXPECT_FALSE(fs::exists(path + ".new"));

  EXPECT_EQ(nearestSupportedScale(1.2), 1.0);
  EXPECT_EQ(nearestSupportedScale(1.3), 1.5);
  EXPECT_EQ(nearestSupportedScale(3.0), 2.0);
  EXPECT_EQ(nearestSupportedScale(NAN), 1.0);
  EXPECT_EQ(xftDpiFromResources("Xft.antialias:\t1\nXft.dpi:\t144\n*color: red"), 144.0);
  EXPECT_EQ(xftDpiFromResources("Xft.dpi:"), 0.0);
  EXPECT_EQ(xftDpiFromResources("Xft.dpix:\t144"), 0.0);
}

// Runs `work` in a child process that is ended if it takes more than five
// seconds; true when it finished in time and returned true.
template <typename Work>
bool finishesInTime(Work work) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(5);
    _exit(work() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> leftoverTemporaries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("editor.conf.new-", 0) == 0) names.push_back(name);
  }
  return names;
}

// Whatever was planted where the file or its temporary goes is neither
// waited on nor written through; a link to a regular file (as dotfile
// managers make) is read.
TEST(ScaleSetting, PlantedFifosAndLinksAreNeitherWaitedOnNorWrittenThrough) {
  ConfigHome home;
  const std::string path = scaleSettingsPath();
  fs::create_directories(home.file().parent_path());
  const fs::path victim = home.folder / "victim";
  std::ofstream(victim) << "keep";

  ASSERT_EQ(mkfifo((path + ".new").c_str(), 0600), 0);
  EXPECT_TRUE(finishesInTime([&] { return writeScaleSetting(path, ScaleSetting{false, 2.0}); }));
  fs::remove(path + ".new");
  fs::create_symlink(victim, path + ".new");
  ASSERT_TRUE(writeScaleSetting(path, ScaleSetting{false, 1.5}));
  EXPECT_EQ(readScaleSetting(path).scale, 1.5);
  fs::remove(path);
  fs::create_symlink(victim, path);  // replaced by a file, not written through
  ASSERT_TRUE(writeScaleSetting(path, ScaleSetting{false, 2.0}));
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(readScaleSetting(path).scale, 2.0);
  {
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
  }
  std::ofstream(victim) << "scale=1.5\n";
  fs::remove(path);
  fs::create_symlink(victim, path);
  EXPECT_EQ(readScaleSetting(path).scale, 1.5);

  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_TRUE(finishesInTime([&] { return readScaleSetting(path).followScreen; }));
  fs::remove(path);
  ASSERT_EQ(mkfifo((home.folder / "fifo").c_str(), 0600), 0);
  fs::create_symlink(home.folder / "fifo", path);
  EXPECT_TRUE(finishesInTime([&] { return readScaleSetting(path).followScreen; }));
  fs::remove(path);
  fs::remove(path + ".new");
  EXPECT_TRUE(leftoverTemporaries(home.file().parent_path()).empty());
}

// Two processes choosing at once: each save replaces the file whole, a reader
// meanwhile always finds a complete choice, and no temporary is left.
TEST(ScaleSetting, ConcurrentSaversLeaveOneCompleteChoice) {
  ConfigHome home;
  const std::string path = scaleSettingsPath();
  ASSERT_TRUE(writeScaleSetting(path, ScaleSetting{false, 1.5}));
  std::vector<pid_t> savers;
  for (const double scale : {1.5, 2.0}) {
    const pid_t child = fork();
    if (child == 0) {
      bool saved = true;
      for (int i = 0; i < 300; ++i)
        saved = writeScaleSetting(path, ScaleSetting{false, scale}) && saved;
      _exit(saved ? 0 : 1);
    }
    savers.push_back(child);
  }
  int incomplete = 0;
  for (int i = 0; i < 300; ++i) incomplete += readScaleSetting(path).followScreen ? 1 : 0;
  for (const pid_t child : savers) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(incomplete, 0);
  const std::string text = home.read();
  EXPECT_TRUE(text.ends_with("\nscale=1.5\n") || text.ends_with("\nscale=2\n")) << text;
  EXPECT_TRUE(leftoverTemporaries(home.file().parent_path()).empty());
}

// CR LF line ends are read; a long file is read up to 64 KiB, and what lies
// beyond is said to be ignored when the editor's diagnostics are asked for.
TEST(ScaleSetting, CrLfAndLongFilesAreReadAndWhatIsCutIsSaid) {
  ConfigHome home;
  const std::string path = scaleSettingsPath();
  home.write("# chosen on another system\r\nscale=2\r\n");
  EXPECT_EQ(readScaleSetting(path).scale, 2.0);
  const std::string comment = "# " + std::string(98, 'x') + "\n";  // 100 bytes
  std::string notes;
  for (int i = 0; i < 100; ++i) notes += comment;
  home.write(notes + "scale=1.5\n");  // past the first 4 KiB
  EXPECT_EQ(readScaleSetting(path).scale, 1.5);

  for (int i = 0; i < 6; ++i) notes += notes.substr(0, 10000);  // 70 KB in all
  home.write(notes + "scale=1.5\n");
  setenv("BRASSVELOUR_EDITOR_DEBUG", "1", 1);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(readScaleSetting(path).followScreen);
  EXPECT_TRUE(readScaleSetting(path).followScreen);
  const std::string said = testing::internal::GetCapturedStderr();
  unsetenv("BRASSVELOUR_EDITOR_DEBUG");
  EXPECT_EQ(said, "brassvelour: " + path + ": longer than 64 KiB; only its beginning was read\n");
}

// The menu tells what following gives, and says at the moment of choice
// when a new size cannot show before the editor opens again.
TEST(SizeMenuEntries, TellWhatFollowingGivesAndWhenASizeWaits) {
  SizeMenuState state;
  state.followed = 1.5;
  std::vector<std::string> entries = sizeMenuEntries(state);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1], "150 %");
  EXPECT_EQ(entries[3], "Follow the screen (150 %)");
  state.followsHost = true;
  state.followed = 2.0;
  EXPECT_EQ(sizeMenuEntries(state)[3], "Follow the host (200 %)");
  state.appliesAtOnce = false;
  entries = sizeMenuEntries(state);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4].rfind("-G", 0), 0u) << "a greyed note, not a choice";
  state.appliesAtOnce = true;
  state.waitingForReopen = true;
  EXPECT_EQ(sizeMenuEntries(state).size(), 5u);
  EXPECT_EQ(checkedSizeEntry(ScaleSetting{false, 2.0}), 2);
  EXPECT_EQ(checkedSizeEntry(ScaleSetting{}), 3);
}

class EditorScale : public ::testing::TestWithParam<int>, public HostDisplay {
 protected:
  EditorScale() : HostDisplay(kParentX, kParentY, 1000, 750) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    const std::string resources = "Xft.dpi:\t" + std::to_string(GetParam()) + "\n";
    xcb_change_property(user->connection(), XCB_PROP_MODE_REPLACE, user->root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(resources.size()), resources.data());
    user->sync();
    BrassvelourInstance::acceptResize(true);
  }
  double scale() const { return GetParam() / 96.0; }
  int px(int points) const { return static_cast<int>(std::lround(points * scale())); }
  ERect rectOf(BrassvelourInstance& plugin) {
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    return rect ? *rect : ERect{};
  }
  void open(BrassvelourInstance& plugin) {
    plugin.openIn(parent);
    plugin.idleFor(150);
  }
  void click(BrassvelourInstance& plugin, int x, int y, int button = 1) {
    user->click(kParentX + px(x), kParentY + px(y), button);
    plugin.idleFor(60);
  }
  xcb_rectangle_t editorGeometry() { return childGeometry(*user, parent); }
  // Drives the pop-up menu that a click at (x, y) opens: `downs` times Down, then Return.
  void chooseFromMenu(BrassvelourInstance& plugin, int x, int y, int button, int downs) {
    plugin.idleWhile(server.displayName(), 900, 100, [&](XTestClient& other) {
      other.click(kParentX + px(x), kParentY + px(y), button);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.savePng(other.root(), std::string(ARTIFACT_DIR) + "/editor-scale-" +
                                      std::to_string(static_cast<int>(scale() * 100)) +
                                      "-menu.png");
      for (int i = 0; i < downs; ++i) other.tapKey(XKB_KEY_Down);
      other.tapKey(XKB_KEY_Return);
    });
  }

  ConfigHome home;
};

TEST_P(EditorScale, TheRectangleFollowsTheScreenBeforeOpenAndControlsLandAtEveryScale) {
  BrassvelourInstance plugin;
  const ERect before = rectOf(plugin);
  EXPECT_EQ(before.right, px(500));
  EXPECT_EQ(before.bottom, px(375));
  open(plugin);
  const xcb_rectangle_t window = editorGeometry();
  EXPECT_EQ(window.width, px(500));
  EXPECT_EQ(window.height, px(375));
  EXPECT_EQ(rectOf(plugin).right, before.right);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/editor-scale-" +
                            std::to_string(static_cast<int>(scale() * 100)) + "-splash.png");
  click(plugin, 251, 189);  // the splash's close strip
  ASSERT_EQ(plugin.editor().getFrame()->getModalView(), nullptr);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/editor-scale-" +
                            std::to_string(static_cast<int>(scale() * 100)) + ".png");

  // A knob turned by dragging in device pixels moves its own parameter.
  const float delay = plugin.parameter(2);
  plugin.idleWhile(server.displayName(), 500, 50, [&](XTestClient& other) {
    other.movePointer(kParentX + px(249), kParentY + px(135));
    other.pressButton(1);
    for (int step = 1; step <= 8; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
      other.movePointer(kParentX + px(249), kParentY + px(135) - step * 5);
    }
    other.releaseButton(1);
  });
  EXPECT_NE(plugin.parameter(2), delay);
  const float mode = plugin.parameter(8);
  click(plugin, 347, 34);
  EXPECT_NE(plugin.parameter(8), mode) << "the sync button";
  const float resolution = plugin.parameter(9);
  chooseFromMenu(plugin, 400, 34, 1, 3);
  EXPECT_NE(plugin.parameter(9), resolution) << "the division menu";
}

INSTANTIATE_TEST_SUITE_P(Dpi, EditorScale, ::testing::Values(96, 144, 192));

class EditorAtDoubleSize : public EditorScale {};

TEST_P(EditorAtDoubleSize, IsDrawnFromItsOwnArtNotResampled) {
  BrassvelourInstance plugin;
  open(plugin);
  click(plugin, 251, 189);
  // The panel's background on screen is its 2x rendering, pixel for pixel
  // (a 1x picture enlarged would differ wherever the art has detail).
  const EmbeddedImage* art = findEmbeddedImage("bmp01000@2x");
  ASSERT_NE(art, nullptr);
  cairo_surface_t* image = decodePng(art->data, art->size);
  ASSERT_NE(image, nullptr);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int differing = 0;
  for (int y = px(290); y < px(300); ++y) {  // the signal path's caption and lines
    for (int x = px(20); x < px(160); ++x) {
      std::uint32_t pixel;
      std::memcpy(&pixel, data + y * stride + x * 4, 4);
      const Rgb expected{int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
      differing += !(user->pixel(parent, x, y) == expected);
    }
  }
  cairo_surface_destroy(image);
  EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Dpi, EditorAtDoubleSize, ::testing::Values(192));

class EditorAtOneAndAHalf : public EditorScale {};

// Switching Sync redraws the button's own pixels and nothing around it: both
// its states start and end on whole device pixels.
TEST_P(EditorAtOneAndAHalf, SwitchingSyncChangesNoPixelOutsideTheButton) {
  BrassvelourInstance plugin;
  open(plugin);
  click(plugin, 251, 189);
  ASSERT_TRUE(plugin.idleUntilTheSplashHasGone());
  const art::Box button = art::syncButtonBox();
  const int left = px(button.x), top = px(button.y);
  const int right = px(button.right()), bottom = px(button.bottom());
  constexpr int kBand = 3;
  auto around = [&] {
    return std::array<std::uint64_t, 4>{
        user->areaHash(parent, left - kBand, top - kBand, right - left + 2 * kBand, kBand),
        user->areaHash(parent, left - kBand, bottom, right - left + 2 * kBand, kBand),
        user->areaHash(parent, left - kBand, top, kBand, bottom - top),
        user->areaHash(parent, right, top, kBand, bottom - top)};
  };
  const auto before = around();
  const std::uint64_t offLook = user->areaHash(parent, left, top, right - left, bottom - top);
  click(plugin, button.x + button.width / 2, button.y + button.height / 2);
  ASSERT_GT(plugin.parameter(8), 0.5f);
  plugin.idleFor(60);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/item5-sync-on-at-150.png");
  EXPECT_NE(user->areaHash(parent, left, top, right - left, bottom - top), offLook);
  EXPECT_EQ(around(), before);
}

INSTANTIATE_TEST_SUITE_P(Dpi, EditorAtOneAndAHalf, ::testing::Values(144));

class SizeMenu : public ::testing::Test, public HostDisplay {
 protected:
  SizeMenu() : HostDisplay(kParentX, kParentY, 1000, 750) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
  }
  // Opens the size menu on the background of a 100 % editor and picks 200 %.
  void chooseTwoHundred(BrassvelourInstance& plugin) {
    plugin.idleWhile(server.displayName(), 900, 200, [](XTestClient& other) {
      other.click(kParentX + 250, kParentY + 320, 3);
      chooseInMenu(other, 3);
    });
  }
  xcb_rectangle_t editorGeometry() { return childGeometry(*user, parent); }
  ConfigHome home;
};

TEST_F(SizeMenu, AHostThatResizesGetsTheNewSizeAtOnceAndTheChoiceIsKept) {
  BrassvelourInstance::acceptResize(true);
  BrassvelourInstance plugin;
  plugin.openIn(parent);
  plugin.idleFor(100);
  user->click(kParentX + 251, kParentY + 189);  // close the splash
  plugin.idleFor(60);
  plugin.takeHostCalls();
  chooseTwoHundred(plugin);
  EXPECT_EQ(plugin.takeHostCalls(), std::vector<std::string>{"size 1000x750"});
  EXPECT_NE(home.read().find("scale=2"), std::string::npos) << home.read();
  EXPECT_EQ(editorGeometry().width, 1000);
  EXPECT_EQ(plugin.editor().getFrame()->getModalView(), nullptr) << "no splash again";
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/editor-size-menu-200.png");
  // A new instance opens at the chosen size, asked before open.
  BrassvelourInstance next;
  ERect* rect = nullptr;
  next.dispatch(effEditGetRect, 0, 0, &rect);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, 1000);
}

// After a live resize the panel comes back as the user left it: the closed
// splash is neither drawn over the knobs nor left lying in the pointer's way.
TEST_F(SizeMenu, AClosedSplashStaysClosedAfterALiveResize) {
  BrassvelourInstance::acceptResize(true);
  BrassvelourInstance plugin;
  plugin.openIn(parent);
  plugin.idleFor(100);
  user->click(kParentX + 251, kParentY + 189);
  ASSERT_TRUE(plugin.idleUntilTheSplashHasGone());
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/item3-before-live-resize.png");
  chooseTwoHundred(plugin);
  ASSERT_EQ(editorGeometry().width, 1000);
  plugin.idleFor(100);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/item3-splash-after-live-resize.png");
  const art::Box box = art::splashBox();
  const std::uint64_t resized =
      user->areaHash(parent, box.x * 2, box.y * 2, box.width * 2, box.height * 2);

  // A click on the Delay knob where the splash lay reaches the knob.
  plugin.takeHostCalls();
  user->click(kParentX + 2 * (art::kDelayKnob.x + 40), kParentY + 2 * (box.y + 10));
  plugin.idleFor(100);
  const std::vector<std::string> calls = plugin.takeHostCalls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "begin 2"), calls.end())
      << "the knob under the old splash takes the click";

  // What the area shows is what a fresh editor shows once its splash is closed.
  plugin.dispatch(effEditClose);
  BrassvelourInstance fresh;
  fresh.openIn(parent);
  fresh.idleFor(100);
  user->click(kParentX + 2 * (box.x + art::kCloseStrip.x + 100),
              kParentY + 2 * (box.y + art::kCloseStrip.y + 5));
  ASSERT_TRUE(fresh.idleUntilTheSplashHasGone());
  fresh.idleFor(60);
  EXPECT_EQ(user->areaHash(parent, box.x * 2, box.y * 2, box.width * 2, box.height * 2), resized);
}

TEST_F(SizeMenu, AHostThatRefusesKeepsTheSizeUntilTheNextOpen) {
  BrassvelourInstance::acceptResize(false);
  BrassvelourInstance plugin;
  plugin.openIn(parent);
  plugin.idleFor(100);
  user->click(kParentX + 251, kParentY + 189);
  plugin.idleFor(60);
  chooseTwoHundred(plugin);
  EXPECT_EQ(editorGeometry().width, 500) << "never larger than the host's window";
  plugin.dispatch(effEditClose);
  plugin.openIn(parent);
  plugin.idleFor(100);
  EXPECT_EQ(editorGeometry().width, 1000);
  BrassvelourInstance::acceptResize(true);
}

}  // namespace
