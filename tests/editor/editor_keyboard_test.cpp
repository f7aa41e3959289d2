// The editor is a guest in the host's window: keys it does not use reach the
// host's window whatever the user clicked in the editor, and a knob or the
// slider keeps the arrows only while it has the focus. With the focus, Page
// Up/Down, Home and End move a control, Tab walks the controls in reading
// order and the focused one wears a ring.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "brassvelour_instance.h"
#include "gui/controls/ccontrol.h"
#include "gui/core/cframe.h"
#include "x_test_server.h"

namespace {

constexpr int kParentX = 100;
constexpr int kParentY = 100;
constexpr int kCloseStripX = 251, kCloseStripY = 189;
constexpr int kDelayIndex = 2, kMixIndex = 1;

class EditorKeyboard : public ::testing::Test, public HostDisplay {
 protected:
  EditorKeyboard() : HostDisplay(kParentX, kParentY, 500, 375) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    // The host's window has the focus, as a window manager gives it, and
    // listens for keys (Space starts its playback).
    const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_change_window_attributes(user->connection(), parent, XCB_CW_EVENT_MASK, &mask);
    xcb_set_input_focus(user->connection(), XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    user->sync();
    plugin.openIn(parent);
    plugin.idleFor(100);
  }
  void click(int x, int y) {
    user->click(kParentX + x, kParentY + y);
    plugin.idleFor(50);
  }
  // Key presses the host's window saw since the last call; every release
  // it saw must belong to one of them. A menu closes on the press of Return
  // and lets the keyboard go: the release that follows is the host's, as
  // with any X menu, unless the server had it before the menu let go.
  int hostKeyPresses(bool aMenuClosed = false) {
    user->sync();
    int presses = 0, releases = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(user->connection())) {
      const auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
      const int type = event->response_type & 0x7f;
      if (key->event == parent) {
        presses += type == XCB_KEY_PRESS;
        releases += type == XCB_KEY_RELEASE;
      }
      std::free(event);
    }
    EXPECT_EQ(releases, presses + (aMenuClosed && releases > presses))
        << "the host saw a release without its press";
    return presses;
  }
  // Types Space and Left (`lefts` times); how many of them reached the host.
  int typeSpaceAndLeft(int lefts = 1) {
    hostKeyPresses();
    user->tapKey(XKB_KEY_space);
    for (int i = 0; i < lefts; ++i) user->tapKey(XKB_KEY_Left);
    plugin.idleFor(50);
    return hostKeyPresses();
  }
  xcb_window_t focusWindow() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(
        user->connection(), xcb_get_input_focus(user->connection()), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
  }
  void dragWhileIdling(int x, int y, int dx, int dy) {
    plugin.idleWhile(server.displayName(), 400, 50, [&](XTestClient& other) {
      other.movePointer(kParentX + x, kParentY + y);
      other.pressButton(1);
      for (int step = 1; step <= 5; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        other.movePointer(kParentX + x + dx * step / 5, kParentY + y + dy * step / 5);
      }
      other.releaseButton(1);
    });
  }

  // The tag of the control with the focus, or -1.
  long focusedTag() {
    auto* control = dynamic_cast<CControl*>(plugin.editor().getFrame()->getFocusView());
    return control ? control->getTag() : -1;
  }
  CRect focusedArea() {
    CRect area;
    if (CView* view = plugin.editor().getFrame()->getFocusView()) view->getViewSize(area);
    return area;
  }
  // A key as the host passes it on through effEditKeyDown; true when used.
  bool hostPassesKey(unsigned char virt, unsigned char modifier = 0) {
    const bool used = plugin.dispatch(effEditKeyDown, 0, virt, nullptr, modifier) == 1;
    plugin.idleFor(30);
    return used;
  }
  void tap(std::uint32_t keysym, bool shift = false) {
    if (shift) user->pressKey(XKB_KEY_Shift_L);
    user->tapKey(keysym);
    if (shift) user->releaseKey(XKB_KEY_Shift_L);
    plugin.idleFor(40);
  }
  void expectOneGestureOn(int index) {
    EXPECT_EQ(plugin.takeHostCalls(), (std::vector<std::string>{"begin " + std::to_string(index),
                                                                "automate " + std::to_string(index),
                                                                "end " + std::to_string(index)}));
  }

  BrassvelourInstance plugin;
};

TEST_F(EditorKeyboard, KeysNoViewUsesReachTheHostAfterEveryKindOfClick) {
  user->movePointer(20, 20);  // outside the editor
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "pointer outside";
  user->movePointer(kParentX + 250, kParentY + 300);
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "pointer over the editor";
  click(kCloseStripX, kCloseStripY);
  ASSERT_EQ(plugin.editor().getFrame()->getModalView(), nullptr);
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "after closing the splash";
  click(250, 320);
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "after a click on the background";
  click(347, 34);
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "after a click on a button";
  click(347, 34);
  // The menu has the keyboard while it is open, and gives it back.
  plugin.idleWhile(server.displayName(), 800, 50, [](XTestClient& other) {
    other.click(kParentX + 400, kParentY + 34);
    chooseInMenu(other, 1);
  });
  EXPECT_EQ(hostKeyPresses(true), 0) << "the menu's keys";
  // (Space would open a menu that kept the keyboard, and wait there.)
  ASSERT_EQ(focusWindow(), parent) << "a click on the menu leaves the keyboard with the host";
  EXPECT_EQ(typeSpaceAndLeft(), 2) << "after the menu";
  EXPECT_EQ(focusWindow(), parent);
}

TEST_F(EditorKeyboard, AFocusedKnobOrSliderKeepsTheArrowsUntilEscapeOrABackgroundClick) {
  click(kCloseStripX, kCloseStripY);
  for (const auto& control :
       {std::array<int, 3>{kDelayIndex, 249, 135}, std::array<int, 3>{kMixIndex, 250, 362}}) {
    click(control[1], control[2]);
    const float clicked = plugin.parameter(control[0]);
    // A knob reports a step once it shows it: a frame of its strip.
    EXPECT_EQ(typeSpaceAndLeft(12), 1) << "Space is the host's, Left the control's";
    EXPECT_NE(plugin.parameter(control[0]), clicked) << control[0];
    user->tapKey(XKB_KEY_Escape);
    plugin.idleFor(50);
    EXPECT_EQ(focusWindow(), parent) << "Escape gives the keyboard back";
    const float released = plugin.parameter(control[0]);
    EXPECT_EQ(typeSpaceAndLeft(), 2);
    EXPECT_EQ(plugin.parameter(control[0]), released);
  }
  dragWhileIdling(249, 135, 0, -30);
  EXPECT_EQ(typeSpaceAndLeft(), 1) << "after a drag the knob has the arrows";
  click(250, 320);
  EXPECT_EQ(focusWindow(), parent) << "a background click gives the keyboard back";
  EXPECT_EQ(typeSpaceAndLeft(), 2);
}

}  // namespace

namespace {

TEST_F(EditorKeyboard, PageKeysHomeAndEndMoveAFocusedKnobOrSliderInOneGestureEach) {
  click(kCloseStripX, kCloseStripY);
  for (const auto& control :
       {std::array<int, 3>{kDelayIndex, 249, 135}, std::array<int, 3>{kMixIndex, 250, 362}}) {
    const int index = control[0];
    click(control[1], control[2]);
    plugin.takeHostCalls();
    tap(XKB_KEY_End);
    EXPECT_EQ(plugin.parameter(index), 1.0f);
    expectOneGestureOn(index);
    tap(XKB_KEY_Home);
    EXPECT_EQ(plugin.parameter(index), 0.0f);
    expectOneGestureOn(index);
    tap(XKB_KEY_Page_Up);
    tap(XKB_KEY_Page_Up);
    EXPECT_NEAR(plugin.parameter(index), 0.2f, 1e-6);
    tap(XKB_KEY_Page_Down);
    EXPECT_NEAR(plugin.parameter(index), 0.1f, 1e-6);
    const auto calls = plugin.takeHostCalls();
    EXPECT_EQ(calls.size(), 9u) << "three gestures of three calls";

    tap(XKB_KEY_Home);
    plugin.takeHostCalls();
    // At the end already: nothing to tell, and the key is still not the host's.
    hostKeyPresses();
    tap(XKB_KEY_Home);
    EXPECT_TRUE(plugin.takeHostCalls().empty());
    EXPECT_EQ(hostKeyPresses(), 0);
    tap(XKB_KEY_Escape);
  }
}

TEST_F(EditorKeyboard, TabWalksTheControlsInReadingOrderAndHandsTheKeyboardBackAtTheEnd) {
  click(kCloseStripX, kCloseStripY);
  // The host passes Tab on: the first control takes the keyboard.
  EXPECT_TRUE(hostPassesKey(VKEY_TAB));
  EXPECT_EQ(focusedTag(), 10) << "the glide button, top left";
  EXPECT_NE(focusWindow(), parent);
  // Buttons and menu, the knobs line by line, the slider at the bottom.
  for (long tag : {8, 9, 3, 4, 2, 0, 6, 5, 7, 1}) {
    tap(XKB_KEY_Tab);
    EXPECT_EQ(focusedTag(), tag);
  }
  hostKeyPresses();
  tap(XKB_KEY_Tab);
  EXPECT_EQ(focusedTag(), -1) << "past the last control";
  EXPECT_EQ(focusWindow(), parent);
  EXPECT_EQ(hostKeyPresses(), 1) << "the Tab goes on to the host";

  // Shift-Tab walks back, from the host into the last control.
  EXPECT_TRUE(hostPassesKey(VKEY_TAB, MODIFIER_SHIFT));
  EXPECT_EQ(focusedTag(), 1);
  tap(XKB_KEY_Tab, true);
  EXPECT_EQ(focusedTag(), 7);
  EXPECT_TRUE(plugin.takeHostCalls().empty()) << "walking changes nothing";
}

TEST_F(EditorKeyboard, EnterOpensTheFocusedMenuAndSpaceTogglesTheFocusedButton) {
  click(kCloseStripX, kCloseStripY);
  for (int i = 0; i < 3; ++i) hostPassesKey(VKEY_TAB);
  ASSERT_EQ(focusedTag(), 9);
  const float division = plugin.parameter(9);
  plugin.idleWhile(server.displayName(), 800, 50, [](XTestClient& other) {
    other.tapKey(XKB_KEY_Return);
    chooseInMenu(other, 3);
  });
  EXPECT_NE(plugin.parameter(9), division);
  expectOneGestureOn(9);
  EXPECT_EQ(focusedTag(), 9) << "the menu keeps the focus: Tab goes on from it";
  EXPECT_NE(focusWindow(), parent);

  tap(XKB_KEY_Tab, true);
  ASSERT_EQ(focusedTag(), 8);
  const float sync = plugin.parameter(8);
  hostKeyPresses();
  tap(XKB_KEY_space);
  EXPECT_NE(plugin.parameter(8), sync);
  expectOneGestureOn(8);
  EXPECT_EQ(hostKeyPresses(), 0);
}

TEST_F(EditorKeyboard, TheFocusedControlWearsAWarmRingThatGoesWithTheFocus) {
  click(kCloseStripX, kCloseStripY);
  for (int i = 0; i < 6; ++i) hostPassesKey(VKEY_TAB);
  ASSERT_EQ(focusedTag(), kDelayIndex);
  const CRect knob = focusedArea();
  tap(XKB_KEY_Escape);
  const auto unfocused = user->areaHash(parent, knob.left, knob.top, knob.width(), knob.height());
  for (int i = 0; i < 6; ++i) hostPassesKey(VKEY_TAB);
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/editor-focus-ring.png");
  // On all four sides, just inside the control's edge.
  const int middleX = (knob.left + knob.right) / 2, middleY = (knob.top + knob.bottom) / 2;
  for (const auto& [x, y] :
       {std::pair{knob.left + 1, middleY}, std::pair{knob.right - 2, middleY},
        std::pair{middleX, knob.top + 1}, std::pair{middleX, knob.bottom - 2}}) {
    const Rgb ring = user->pixel(parent, x, y);
    EXPECT_GT(ring.red, 200) << x << "," << y;
    EXPECT_GT(ring.green, 150) << x << "," << y;
    EXPECT_GT(ring.red - ring.blue, 60) << x << "," << y;
  }
  tap(XKB_KEY_Escape);
  EXPECT_EQ(user->areaHash(parent, knob.left, knob.top, knob.width(), knob.height()), unfocused);
  // Taking the focus with a click shows the ring as well; a click elsewhere takes it away.
  click(249, 135);
  EXPECT_NE(user->areaHash(parent, knob.left, knob.top, knob.width(), knob.height()), unfocused);
  click(250, 320);
  EXPECT_EQ(user->areaHash(parent, knob.left, knob.top, knob.width(), knob.height()), unfocused);
}

}  // namespace
