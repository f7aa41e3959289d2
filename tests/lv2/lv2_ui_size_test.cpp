// The UI's size as an LV2 host sets it up: the host's ui:scaleFactor when the
// user has chosen no size (over the screen's Xft.dpi), the user's choice over
// both; with ui:resize a size chosen in the menu applies at once, without it
// the window keeps its size until the UI is made again.
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lv2_ports.h"
#include "lv2_ui_library.h"
#include "x_test_server.h"

namespace {
namespace fs = std::filesystem;

// Where the host window sits on the screen; clicks add these offsets to editor coordinates.
constexpr int kX = 10, kTop = 10;

// The host's side: URIDs, options, and the sizes the UI asked for.
struct SizingHost {
  // A URI's URID is its position in this list plus one.
  std::vector<std::string> uris;
  std::vector<std::pair<int, int>> resizes;
  // The options feature points at this field, so it must live as long as the UI instance.
  float scaleFactor = 0.0f;
  LV2_URID_Map map{this, [](LV2_URID_Map_Handle self, const char* uri) -> LV2_URID {
                     auto& known = static_cast<SizingHost*>(self)->uris;
                     for (std::size_t i = 0; i < known.size(); ++i)
                       if (known[i] == uri) return static_cast<LV2_URID>(i + 1);
                     known.emplace_back(uri);
                     return static_cast<LV2_URID>(known.size());
                   }};
  // Records every size the UI asks for and accepts it by returning 0.
  LV2UI_Resize resize{this, [](LV2UI_Feature_Handle self, int width, int height) {
                        static_cast<SizingHost*>(self)->resizes.emplace_back(width, height);
                        return 0;
                      }};
};

class UiSize : public ::testing::Test, public HostDisplay {
 protected:
  // The host window is 1000 by 750, room for the editor at 200 %.
  UiSize() : HostDisplay(kX, kTop, 1000, 750) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    // A per-process folder, emptied first, serves as XDG_CONFIG_HOME. The UI's saved size choice
    // is read from there, so no earlier run leaks in.
    config = fs::temp_directory_path() / ("brassvelour-lv2-size-" + std::to_string(getpid()));
    fs::remove_all(config);
    fs::create_directories(config / "brassvelour");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ASSERT_NO_FATAL_FAILURE(loadUiDescriptor(ui));
  }
  void TearDown() override {
    // The UI is cleaned up before its configuration folder is removed.
    cleanup();
    fs::remove_all(config);
  }
  void setScreenDpi(int dpi) {
    // 144 dpi against the usual 96 gives the 1.5 that the first test expects.
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    xcb_change_property(user->connection(), XCB_PROP_MODE_REPLACE, user->root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(resources.size()), resources.data());
    // The sync makes the property exist before the UI reads it.
    user->sync();
  }
  void saveChoice(const char* scale) {
    std::ofstream(config / "brassvelour" / "editor.conf") << "scale=" << scale << "\n";
  }
  void instantiate(float scaleFactor, bool withResize) {
    host.scaleFactor = scaleFactor;
    const LV2_Feature parentFeature{LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    const LV2_Feature mapFeature{LV2_URID__map, &host.map};
    // The scale factor is passed as an atom Float that points at host.scaleFactor, and a zeroed
    // entry ends the array.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, host.map.map(host.map.handle, LV2_UI__scaleFactor), sizeof(float),
         host.map.map(host.map.handle, LV2_ATOM__Float), &host.scaleFactor},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options,
                                     const_cast<LV2_Options_Option*>(options)};
    const LV2_Feature resizeFeature{LV2_UI__resize, &host.resize};
    std::vector<const LV2_Feature*> features = {&parentFeature, &mapFeature};
    // A factor of 0 means the host offers no scale at all.
    if (scaleFactor > 0) features.push_back(&optionsFeature);
    if (withResize) features.push_back(&resizeFeature);
    features.push_back(nullptr);
    LV2UI_Widget widget = nullptr;
    handle = ui->instantiate(ui, brassvelour_lv2::kPluginUri, LV2_BUNDLE, nullptr, nullptr, &widget,
                             features.data());
    ASSERT_NE(handle, nullptr);
    // The idle interface drives the UI here, so idleFor works only after this line.
    idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    // 150 ms of idling lets the UI settle its size before any check.
    idleFor(150);
  }
  void cleanup() {
    if (handle) ui->cleanup(handle);
    handle = nullptr;
  }
  // Calls idle about every 16 ms until the time is up.
  void idleFor(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      idle->idle(handle);
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  }
  int editorWidth() {
    // The editor is the host window's first child; a failed geometry request reads as width 0.
    const xcb_window_t editor = user->firstChild(parent);
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        user->connection(), xcb_get_geometry(user->connection(), editor), nullptr);
    const int width = reply ? reply->width : 0;
    std::free(reply);
    return width;
  }
  // At 100 %: closes the splash, then picks 200 % from the size menu;
  // answers the height of the menu the user chose from.
  int chooseTwoHundred(const char* screenshot) {
    // This click dismisses the splash.
    user->click(kX + 251, kTop + 189);
    idleFor(100);
    int menuHeight = 0;
    // The menu blocks only the other client. The main thread must keep idling so the UI can open
    // the menu and take the keys.
    std::thread hand([&] {
      XTestClient other(server.displayName());
      // Button 3 opens the size menu. After 300 ms the menu's height is measured and saved as a
      // picture, then Down is pressed three times and Return picks 200 %.
      other.click(kX + 250, kTop + 320, 3);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      menuHeight = popupHeight(other);
      other.savePng(other.root(), std::string(ARTIFACT_DIR) + "/" + screenshot);
      for (int i = 0; i < 3; ++i) other.tapKey(XKB_KEY_Down);
      other.tapKey(XKB_KEY_Return);
    });
    idleFor(1000);
    // join makes menuHeight, written by the thread, safe to read here.
    hand.join();
    idleFor(200);
    return menuHeight;
  }
  // The height of the pop-up window on the screen (the override-redirect one).
  static int popupHeight(XTestClient& client) {
    // Walks the root window's children. The last viewable override-redirect one gives the height,
    // and failed replies are skipped.
    xcb_connection_t* c = client.connection();
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(c, xcb_query_tree(c, client.root()), nullptr);
    int height = 0;
    if (!tree) return height;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      xcb_get_window_attributes_reply_t* attributes =
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
      xcb_get_geometry_reply_t* geometry =
          xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
      if (attributes && geometry && attributes->override_redirect &&
          attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        height = geometry->height;
      std::free(attributes);
      std::free(geometry);
    }
    std::free(tree);
    return height;
  }

  fs::path config;
  SizingHost host;
  const LV2UI_Descriptor* ui = nullptr;
  LV2UI_Handle handle = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
};

TEST_F(UiSize, TheUsersChoiceWinsOverTheHostsScaleWhichWinsOverTheScreens) {
  // The screen alone would give 1.5; the host's 2.0 wins, so 500×375 becomes 1000×750.
  setScreenDpi(144);
  instantiate(2.0f, true);
  ASSERT_FALSE(host.resizes.empty());
  EXPECT_EQ(host.resizes.back(), std::make_pair(1000, 750)) << "the host's 2 over Xft.dpi's 1.5";
  EXPECT_EQ(editorWidth(), 1000);
  cleanup();

  // Without a host scale the screen's 1.5 applies: 500×1.5 = 750, and 375×1.5 = 562.5, which
  // rounds to 563.
  instantiate(0.0f, true);
  EXPECT_EQ(host.resizes.back(), std::make_pair(750, 563)) << "no host scale: the screen's";
  cleanup();

  // A saved "1" beats the host's 2.0.
  saveChoice("1");
  instantiate(2.0f, true);
  EXPECT_EQ(host.resizes.back(), std::make_pair(500, 375)) << "the user's choice";
  EXPECT_EQ(editorWidth(), 500);
}

// Without ui:resize the menu says, as the user chooses, that the size waits,
// and the window keeps the room the host made; with it the size applies at once.
TEST_F(UiSize, AChosenSizeAppliesAtOnceWithUiResizeAndTheMenuSaysWhenItWaits) {
  // Without ui:resize, choosing 200 % is saved but the editor stays at 500.
  instantiate(0.0f, false);
  const int menuWithNote = chooseTwoHundred("item4-lv2-size-menu-without-resize.png");
  EXPECT_EQ(editorWidth(), 500) << "never larger than the host made room for";
  cleanup();
  // The next instance reads the saved 200 % and opens at 1000.
  instantiate(0.0f, false);
  EXPECT_EQ(editorWidth(), 1000) << "the size waited for the next UI";
  cleanup();

  saveChoice("1");
  instantiate(0.0f, true);
  // With ui:resize the open itself asks for one size, which keeps the index below clear.
  ASSERT_EQ(host.resizes.size(), 1u);
  const int menu = chooseTwoHundred("item4-lv2-size-menu-with-resize.png");
  EXPECT_EQ(host.resizes.back(), std::make_pair(1000, 750));
  EXPECT_EQ(editorWidth(), 1000);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/item4-lv2-resized-to-200.png");
  EXPECT_GT(menu, 0);
  // Without ui:resize the menu carries an extra note, so it is taller.
  EXPECT_GT(menuWithNote, menu) << "the note that the size waits";
}

}  // namespace
