// The controls in a real X11 window under Xvfb, played by a user through
// XTest: drags, modifier clicks, and option menus with their pop-up windows.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "control_fixture.h"
#include "gui/controls/cknob.h"
#include "gui/controls/coption_menu.h"
#include "gui/controls/cslider.h"
#include "gui/platform/x11/x11_popup_connection.h"
#include "gui/platform/x11/x11_popup_windows.h"
#include "gui/platform/x11_platform.h"
#include "x_test_server.h"

namespace {

// Where the host's window sits on the screen: the scripts' screen points are frame points plus
// these.
constexpr int kParentX = 200;
constexpr int kParentY = 150;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Redraws on doIdleStuff, as the editor bridge does.
class PumpingEditor : public LoggingEditor {
 public:
  using LoggingEditor::LoggingEditor;
  // Lets the pump's idle passes make the frame redraw, as the host's idle would.
  void doIdleStuff() override {
    if (frame) frame->idle();
  }
  // Set once the fixture has built the frame; while it is null, idle does nothing.
  CFrame* frame = nullptr;
};

struct MenuWindow {
  xcb_window_t id;
  CRect rect;
};

// The pop-up windows on the screen: mapped override-redirect top-levels.
std::vector<MenuWindow> menuWindows(XTestClient& client) {
  // Only the root's direct children are checked, so their geometry is already in screen
  // coordinates.
  std::vector<MenuWindow> found;
  xcb_connection_t* c = client.connection();
  auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, client.root()), nullptr);
  if (!tree) return found;
  xcb_window_t* children = xcb_query_tree_children(tree);
  for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
    if (attributes && geometry && attributes->override_redirect &&
        attributes->map_state == XCB_MAP_STATE_VIEWABLE)
      found.push_back({children[i], CRect(geometry->x, geometry->y, geometry->x + geometry->width,
                                          geometry->y + geometry->height)});
    std::free(attributes);
    std::free(geometry);
  }
  std::free(tree);
  return found;
}

// True when another client could take the pointer now (nobody holds a grab).
bool pointerIsFree(XTestClient& client) {
  xcb_connection_t* c = client.connection();
  // Tries to take the pointer on the root itself: the grab fails while any other client holds one.
  auto* reply = xcb_grab_pointer_reply(
      c,
      xcb_grab_pointer(c, 0, client.root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                       XCB_NONE, XCB_CURRENT_TIME),
      nullptr);
  const bool free = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
  std::free(reply);
  // Releases the probe's own grab at once, so the check leaves the pointer as it found it.
  if (free) xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
  // Makes sure the ungrab has reached the server before another client acts.
  client.sync();
  return free;
}

}  // namespace

class X11Controls : public ::testing::Test {
 protected:
  explicit X11Controls(int depth = 24) : server(depth) {}
  void SetUp() override {
    // With no Xvfb the test is skipped, and TearDown then sees a null frame.
    if (!server.running()) GTEST_SKIP() << "Xvfb is not available";
    // Connections opened without an explicit display name use DISPLAY, so they reach this server.
    setenv("DISPLAY", server.displayName().c_str(), 1);
    user = std::make_unique<XTestClient>(server.displayName());
    // A plain 300 x 200 window that stands in the host's place as the frame's parent.
    parent = user->createWindow(kParentX, kParentY, 300, 200);
    gProcessKnobMode = 2;
    // Both factories are installed before the frame is built; the check below confirms the frame
    // got a platform.
    installX11FramePlatform();
    installX11PopupWindows();
    // The X window id is passed as the opaque parent handle through an integer cast.
    frame = new CFrame(CRect(0, 0, 300, 200), reinterpret_cast<void*>(std::uintptr_t{parent}),
                       &editor, scale);
    // Idle redraws use this pointer.
    editor.frame = frame;
    ASSERT_NE(frame->getPlatform(), nullptr);
    pump(150);  // the first exposure and draw
  }
  void TearDown() override {
    if (frame) frame->forget();
    // Removes the pop-up factory and restores the knob mode, so the next test starts from the
    // defaults.
    setPopupWindowSystemFactory(nullptr);
    gProcessKnobMode = 0;
  }
  // Services the frame's window as the host's idle would, about 200 times a second.
  void pump(int ms) {
    // Runs for the given time, whatever arrives, with one 5 ms sleep per pass.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      frame->handleEvents();
      frame->idle();
      sleepMs(5);
    }
  }
  // Runs `script` as the user on a connection of its own, while this thread
  // services the editor.
  void play(const std::function<void(XTestClient&)>& script) {
    // The flag is written by the user thread and read by this one, so it is atomic.
    std::atomic<bool> done = false;
    // The script runs on a thread of its own because the frame only answers X events when this
    // thread calls handleEvents; if the script waited on this thread, the menu it waits for could
    // never appear.
    std::thread user([&] {
      XTestClient hand(server.displayName());
      script(hand);
      // A menu the script left open (a failure) is closed, so that the test
      // reports instead of waiting for ever.
      for (int i = 0; i < 100 && !menuWindows(hand).empty(); ++i) sleepMs(20);
      if (!menuWindows(hand).empty()) {
        hand.tapKey(XKB_KEY_Escape);
        // A click at (1, 1) lies outside any menu placed by these tests, which dismisses the menu
        // if Escape did not.
        hand.click(1, 1);
      }
      done = true;
    });
    while (!done) pump(10);
    user.join();
    // Handles whatever the last actions of the script sent before the test checks the results.
    pump(50);
  }
  template <class T>
  T* add(T* control) {
    // The frame is given the control, and the reference returned by new is dropped, so the frame's
    // teardown ends the control.
    frame->addView(control);
    control->forget();
    return control;
  }
  static void dragBy(XTestClient& hand, int x, int y, int dx, int dy, int steps) {
    // Integer division places step i exactly i/steps of the way, and the last step lands on (x +
    // dx, y + dy); for example, dy = -50 over 5 steps moves 10 pixels each time.
    for (int i = 1; i <= steps; ++i) {
      hand.movePointer(x + dx * i / steps, y + dy * i / steps);
      // The pause lets each move arrive as a motion event of its own.
      sleepMs(15);
    }
  }

  XTestServer server;
  // Read when the frame is constructed in SetUp; the scaled fixture sets it beforehand.
  double scale = 1.0;  // device pixels per point
  std::unique_ptr<XTestClient> user;
  xcb_window_t parent = XCB_NONE;
  std::vector<std::string> log;
  // The editor and the listener write to the same log, so their entries appear in the order they
  // happened.
  PumpingEditor editor{log};
  LoggingListener listener{log};
  CFrame* frame = nullptr;
};

TEST_F(X11Controls, KnobDragsLinearlyAndShiftMidDragSlowsItWithoutAJump) {
  CKnob* knob = add(new CKnob(CRect(50, 50, 100, 100), &listener, 2, nullptr, nullptr, CPoint()));
  knob->setValue(0.f);
  knob->setDirty(false);
  const int x = kParentX + 75, y = kParentY + 75;
  play([&](XTestClient& hand) {
    hand.movePointer(x, y);
    hand.pressButton(1);
    sleepMs(50);
    // The pointer goes up, which raises the knob's value.
    dragBy(hand, x, y, 0, -50, 5);  // a quarter at full speed
    sleepMs(50);
    hand.pressKey(XKB_KEY_Shift_L);
    sleepMs(50);
    dragBy(hand, x, y - 50, 0, -1, 1);  // Shift is seen with this move
    dragBy(hand, x, y - 51, 0, -90, 6);
    hand.releaseButton(1);
    hand.releaseKey(XKB_KEY_Shift_L);
  });
  // 50 pixels at full speed give a quarter, so 200 pixels cover the whole range; the one-pixel
  // move counts at that rate, and the 90 after it count at one per 300 pixels.
  EXPECT_NEAR(knob->getValue(), 0.25f + 1.f / 200 + 90.f / 300, 1e-4);
  ASSERT_GE(listener.values.size(), 3u);
  // Steps of 10 or 15 pixels stay well below 0.1, so a larger step means the Shift change made the
  // value jump.
  for (size_t i = 1; i < listener.values.size(); ++i)
    EXPECT_LT(listener.values[i] - listener.values[i - 1], 0.1f) << "no jump at " << i;
  EXPECT_EQ(log.front(), "begin 2");
  EXPECT_EQ(log.back(), "end 2");
}

// At 150 % and 200 % the pointer moves in device pixels and the knob counts
// points: a drag of 50 points (75 or 100 pixels, from a pixel that lies
// inside a point) turns it a quarter, as 50 pixels do at 100 %.
class X11ScaledControls : public X11Controls, public ::testing::WithParamInterface<double> {
 protected:
  // Set in the constructor so that SetUp builds the frame at this scale.
  X11ScaledControls() { scale = GetParam(); }
};

TEST_P(X11ScaledControls, AKnobDragCountsPointsNotPixels) {
  CKnob* knob = add(new CKnob(CRect(50, 50, 100, 100), &listener, 2, nullptr, nullptr, CPoint()));
  knob->setValue(0.f);
  knob->setDirty(false);
  const int x = kParentX + static_cast<int>(75 * scale) + 1;
  const int y = kParentY + static_cast<int>(75 * scale) + 1;
  const int distance = static_cast<int>(50 * scale);
  play([&](XTestClient& hand) {
    hand.movePointer(x, y);
    hand.pressButton(1);
    sleepMs(50);
    dragBy(hand, x, y, 0, -distance, 5);
    sleepMs(50);
    hand.releaseButton(1);
  });
  EXPECT_NEAR(knob->getValue(), 0.25f, 1e-4);
  // Each step of the way was 10 points: every value on the way too.
  ASSERT_FALSE(listener.values.empty());
  for (const float value : listener.values)
    EXPECT_NEAR(std::remainder(value, 0.05f), 0.f, 1e-4) << value;
  EXPECT_EQ(log.front(), "begin 2");
  EXPECT_EQ(log.back(), "end 2");
}

INSTANTIATE_TEST_SUITE_P(Scales, X11ScaledControls, ::testing::Values(1.5, 2.0),
                         [](const auto& info) {
                           // Names the cases Percent150 and Percent200.
                           return "Percent" + std::to_string(static_cast<int>(info.param * 100));
                         });

TEST_F(X11Controls, ControlClickResetsAndAFreeClickMovesTheSlider) {
  CKnob* knob = add(new CKnob(CRect(50, 50, 100, 100), &listener, 2, nullptr, nullptr, CPoint()));
  knob->setValue(0.9f);
  auto* slider = add(new CHorizontalSlider(CRect(120, 50, 230, 60), &listener, 5, CPoint(0, 0), 110,
                                           nullptr, nullptr, CPoint()));
  play([&](XTestClient& hand) {
    hand.pressKey(XKB_KEY_Control_L);
    // Clicks the knob's centre while Control is held.
    hand.click(kParentX + 75, kParentY + 75);
    hand.releaseKey(XKB_KEY_Control_L);
    sleepMs(50);
    hand.click(kParentX + 120 + 54, kParentY + 55);
  });
  // A Control-click sets the knob to 0.5, whatever value it had.
  EXPECT_EQ(knob->getValue(), 0.5f);
  // The free click lands 54 points into a slider that has no handle image.
  EXPECT_NEAR(slider->getValue(), 55.f / 109.f, 1e-6);
  // The editor logs the modifier click before the knob's edit begins.
  EXPECT_EQ(log[0], "modifier");
  EXPECT_EQ(log[1], "begin 2");
  EXPECT_EQ(log[2], "value 0.5");
  EXPECT_EQ(log[3], "end 2");
  // The slider's edit comes after the knob's edit has ended.
  EXPECT_EQ(log[4], "begin 5");
}

class X11Menu : public X11Controls {
 protected:
  explicit X11Menu(int depth = 24) : X11Controls(depth) {}
  void SetUp() override {
    X11Controls::SetUp();
    if (IsSkipped()) return;
    // The control's rectangle runs from 150 to 170 in the frame, near the bottom of the 200-point
    // window.
    menu = add(new COptionMenu(CRect(20, 150, 120, 170), &listener, 9));
    for (const char* text : {"one", "-", "two", "three"}) menu->addEntry(text);
    auto* sub = new COptionMenu(CRect(), nullptr, 0);
    sub->addEntry("deep 0");
    sub->addEntry("deep 1");
    menu->addEntry(sub, "more");
    // The sub-menu stays reachable through the entry "more" after this reference is dropped.
    sub->forget();
  }
  // Clicks the menu and waits (as the user) until its window is up.
  static std::vector<MenuWindow> openMenu(XTestClient& hand, int count = 1) {
    // A menu closed just before may still be on its way out.
    for (int i = 0; i < 200 && !menuWindows(hand).empty(); ++i) sleepMs(10);
    // A point inside the menu control, in screen coordinates.
    hand.click(kParentX + 30, kParentY + 160);
    std::vector<MenuWindow> windows;
    // Polls for up to 2 seconds until `count` menu windows are mapped.
    for (int i = 0; i < 200 && static_cast<int>(windows.size()) < count; ++i) {
      sleepMs(10);
      windows = menuWindows(hand);
    }
    // Gives the newly opened window time to draw and grab before the script goes on.
    sleepMs(50);
    return windows;
  }
  COptionMenu* menu = nullptr;
};

TEST_F(X11Menu, ClickingAnItemChoosesItAndTheGrabIsReleased) {
  std::vector<MenuWindow> shown;
  bool grabbedWhileOpen = false;
  play([&](XTestClient& hand) {
    shown = openMenu(hand);
    grabbedWhileOpen = !pointerIsFree(hand);
    if (shown.empty()) return;
    // "three": after 18 + 9 + 18 pixels of items.
    hand.movePointer(shown[0].rect.left + 20, shown[0].rect.top + 50);
    sleepMs(30);
    // 52 pixels down lies in "three", which covers 45 to 63.
    hand.click(shown[0].rect.left + 20, shown[0].rect.top + 52);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rect.left, kParentX + 20);
  // The pop-up opens below the control's bottom edge (170) at the control's left edge (20), offset
  // by the parent's position.
  EXPECT_EQ(shown[0].rect.top, kParentY + 170);
  EXPECT_TRUE(grabbedWhileOpen);
  // The index counts the separator, so "three" is entry 3.
  EXPECT_EQ(menu->getCurrent(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 3", "end 9"}));
  EXPECT_TRUE(menuWindows(*user).empty());
  EXPECT_TRUE(pointerIsFree(*user));
}

TEST_F(X11Menu, PressDragAndReleaseOnAnItemChoosesIt) {
  play([&](XTestClient& hand) {
    hand.movePointer(kParentX + 30, kParentY + 160);
    hand.pressButton(1);
    std::vector<MenuWindow> shown;
    for (int i = 0; i < 200 && shown.empty(); ++i) {
      sleepMs(10);
      shown = menuWindows(hand);
    }
    sleepMs(50);
    if (shown.empty()) return hand.releaseButton(1);
    // Drags straight down to 30 pixels into the pop-up, inside "two" (27 to 45) and past the
    // separator.
    dragBy(hand, kParentX + 30, kParentY + 160, 0, shown[0].rect.top + 30 - (kParentY + 160), 4);
    hand.releaseButton(1);  // on "two", below the separator
  });
  EXPECT_EQ(menu->getCurrent(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 2", "end 9"}));
  EXPECT_TRUE(pointerIsFree(*user));
}

TEST_F(X11Menu, TheHostWindowGoingAwayClosesTheMenuAndFreesThePointer) {
  bool opened = false, closedByItself = false;
  play([&](XTestClient& hand) {
    opened = !openMenu(hand).empty();
    // Destroys the frame's parent window while the menu is still open.
    hand.destroyWindow(parent);
    for (int i = 0; i < 200 && !menuWindows(hand).empty(); ++i) sleepMs(10);
    closedByItself = menuWindows(hand).empty();
  });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(closedByItself);
  // The edit ends with no value sent.
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));
  EXPECT_TRUE(menuWindows(*user).empty());
  EXPECT_TRUE(pointerIsFree(*user));
}

TEST_F(X11Menu, KeysWalkIntoASubMenuAndEscapeOrAClickOutsideDismisses) {
  play([&](XTestClient& hand) {
    openMenu(hand);
    for (auto key : {XKB_KEY_Up, XKB_KEY_Right, XKB_KEY_Down, XKB_KEY_Return}) {
      hand.tapKey(key);
      sleepMs(40);
    }
  });
  // The listener receives the sub-menu as the control that changed.
  EXPECT_EQ(listener.last, menu->getSubMenu(0));
  EXPECT_EQ(menu->getSubMenu(0)->getValue(), 1.f);

  log.clear();
  play([&](XTestClient& hand) {
    openMenu(hand);
    hand.tapKey(XKB_KEY_Escape);
    sleepMs(50);
    openMenu(hand);
    hand.click(5, 5);
  });
  // Escape and the click outside each end their own edit without a value.
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9", "begin 9", "end 9"}));
  EXPECT_TRUE(pointerIsFree(*user));
}

// The frame's quiet passes prepare the menus' connection: opening a menu
// connects nothing new, and every menu of the frame shares it, the second
// undisturbed by what the first one's windows left behind.
TEST_F(X11Menu, MenusOpenOnAConnectionPreparedBeforeTheFirstAndShareIt) {
  // Counted after SetUp's pumping, so any connection prepared by the frame's quiet passes is
  // already included.
  const int clients = user->clientCount();
  std::vector<int> clientsWhileOpen;
  std::vector<MenuWindow> second;
  play([&](XTestClient& hand) {
    openMenu(hand);
    clientsWhileOpen.push_back(hand.clientCount());
    hand.movePointer(kParentX + 40, kParentY + 195);  // over "one"
    sleepMs(30);
    hand.tapKey(XKB_KEY_Escape);
    sleepMs(50);
    second = openMenu(hand);
    clientsWhileOpen.push_back(hand.clientCount());
    if (second.empty()) return;
    // 32 pixels down lies in "two".
    hand.click(second[0].rect.left + 20, second[0].rect.top + 32);  // "two"
  });
  // The user's two connections come and go with them.
  EXPECT_EQ(clientsWhileOpen, (std::vector<int>{clients + 1, clients + 1}));
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(menu->getCurrent(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9", "begin 9", "value 2", "end 9"}));
}

// What reached one menu after its last read is dropped when it ends: the
// next menu on the shared connection starts with no input.
TEST_F(X11Menu, AMenuOnASharedConnectionSeesNothingOfTheOneBefore) {
  PlatformStatus status = PlatformStatus::kOk;
  // Opened directly here, so that two pop-up sessions can share it.
  std::shared_ptr<X11PopupConnection> shared = X11PopupConnection::open(status);
  ASSERT_NE(shared, nullptr);
  auto first = X11PopupWindows::create(shared, XCB_NONE, status);
  ASSERT_TRUE(first && first->begin());
  first->openWindow(CRect(10, 10, 110, 60));
  PopupEvent event;
  // Reads for up to half a second, in 10 ms waits, until the window holds the grab.
  for (int i = 0; i < 50 && !first->grabbed(); ++i) first->nextEvent(event, 10);
  ASSERT_TRUE(first->grabbed());
  user->movePointer(50, 30);
  // Input sent while the grab is held, aimed at the first menu's window, and never read.
  user->click(60, 40);
  user->sync();
  // Ends the first session with that input still unread.
  first->end();
  first.reset();
  auto second = X11PopupWindows::create(shared, XCB_NONE, status);
  ASSERT_TRUE(second && second->begin());
  // A false return within 50 ms means no event reached the second session; on failure the event's
  // type is printed.
  EXPECT_FALSE(second->nextEvent(event, 50)) << event.type;
}

TEST_F(X11Menu, AtTheScreensBottomRightTheMenuMovesUpAndStaysOnTheScreen) {
  // The screen is 1024 x 768: this places the parent window so that its right part lies off the
  // screen and the control's bottom edge sits only 5 pixels above the screen's bottom.
  const std::uint32_t place[] = {1024 - 130, 768 - 175};
  xcb_configure_window(user->connection(), parent, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                       place);
  user->sync();
  pump(100);
  std::vector<MenuWindow> shown;
  Rgb itemBackground;
  play([&](XTestClient& hand) {
    // The control's point (30, 160) at the parent's new place.
    hand.click(1024 - 130 + 30, 768 - 175 + 160);
    for (int i = 0; i < 200 && shown.empty(); ++i) {
      sleepMs(10);
      shown = menuWindows(hand);
    }
    // Polls the window's pixel at (2, 2) until the item colour shows, which means the window has
    // been painted.
    for (int i = 0; i < 200 && !shown.empty() && !(itemBackground == Rgb{127, 127, 127}); ++i) {
      sleepMs(10);
      itemBackground = hand.pixel(shown[0].id, 2, 2);
    }
    hand.tapKey(XKB_KEY_Escape);
  });
  ASSERT_EQ(shown.size(), 1u);
  const CRect& r = shown[0].rect;
  EXPECT_LE(r.bottom, 768);
  EXPECT_LE(r.right, 1024);
  // Its top lies above the control's top at 150, so the menu opened above the control rather than
  // below it.
  EXPECT_LT(r.top, 768 - 175 + 150);                // above the control: it moved up
  EXPECT_EQ(itemBackground, (Rgb{127, 127, 127}));  // the scheme's item colour
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));
}

// On a 16-bit screen the menu's pixels are converted like the editor's.
class X11Menu16 : public X11Menu {
 protected:
  // Builds an Xvfb screen with a depth of 16 bits.
  X11Menu16() : X11Menu(16) {}
};

TEST_F(X11Menu16, TheMenuIsShownOnASixteenBitScreen) {
  std::vector<MenuWindow> shown;
  Rgb itemBackground;
  // Allows 8 either way per channel, because a 16-bit screen cannot show 127 exactly in every
  // channel.
  auto isItemColour = [](const Rgb& c) {
    return std::abs(c.red - 127) <= 8 && std::abs(c.green - 127) <= 8 &&
           std::abs(c.blue - 127) <= 8;
  };
  play([&](XTestClient& hand) {
    shown = openMenu(hand);
    for (int i = 0; i < 200 && !shown.empty() && !isItemColour(itemBackground); ++i) {
      sleepMs(10);
      itemBackground = hand.pixel(shown[0].id, 2, 2);
    }
    hand.tapKey(XKB_KEY_Escape);
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(isItemColour(itemBackground))
      << itemBackground.red << "," << itemBackground.green << "," << itemBackground.blue;
  EXPECT_TRUE(pointerIsFree(*user));
}

TEST(PopupMonitor, TheMonitorShowingMostOfTheEditorOrTheNearestOne) {
  const CRect screen(0, 0, 3000, 1000);
  const std::vector<CRect> monitors = {CRect(0, 0, 1000, 1000), CRect(1000, 0, 3000, 1000)};
  // The editor overlaps the first monitor by 100 pixels and the second by 300, so the second holds
  // more of it.
  EXPECT_EQ(monitorHolding(monitors, CRect(900, 10, 1300, 300), screen), monitors[1]);
  // Here the first monitor holds 900 pixels of width against 50.
  EXPECT_EQ(monitorHolding(monitors, CRect(100, 10, 1050, 300), screen), monitors[0]);
  // The editor overlaps no monitor, so the nearest one is chosen.
  EXPECT_EQ(monitorHolding(monitors, CRect(3500, 10, 3600, 300), screen), monitors[1]);
  // With no monitors listed, the whole screen is used.
  EXPECT_EQ(monitorHolding({}, CRect(10, 10, 20, 20), screen), screen);
}
