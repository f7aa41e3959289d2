// The editor is a guest in the host's window: keys it does not use reach the
// host's window whatever the user clicked in the editor, and a knob or the
// slider keeps the arrows only while it has the focus.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <thread>

#include "brassvelour_instance.h"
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
  // it saw must belong to one of them.
  int hostKeyPresses() {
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
    EXPECT_EQ(releases, presses) << "the host saw a release without its press";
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
    std::thread hand([&] {
      XTestClient other(server.displayName());
      other.movePointer(kParentX + x, kParentY + y);
      other.pressButton(1);
      for (int step = 1; step <= 5; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        other.movePointer(kParentX + x + dx * step / 5, kParentY + y + dy * step / 5);
      }
      other.releaseButton(1);
    });
    plugin.idleFor(400);
    hand.join();
    plugin.idleFor(50);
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
  std::thread hand([&] {
    XTestClient other(server.displayName());
    other.click(kParentX + 400, kParentY + 34);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.tapKey(XKB_KEY_Down);
    other.tapKey(XKB_KEY_Return);
  });
  plugin.idleFor(800);
  hand.join();
  plugin.idleFor(50);
  EXPECT_EQ(hostKeyPresses(), 0) << "the menu's keys";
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
