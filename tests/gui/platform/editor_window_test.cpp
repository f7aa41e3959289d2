// The probe editor in a real window under Xvfb: the user's pointer, wheel and
// keys reach the right view, drawing reaches the screen, and the host's
// window calls are answered.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

#include "editor_host.h"
#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "gui/platform/x11/x11_reply.h"

namespace {

class EditorWindow : public ::testing::Test, public EditorFixtureBase {
 protected:
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    hostCalls().clear();
    ASSERT_TRUE(probe.open(parent));
    probe.editor().log.clear();
  }
  // Root coordinates of a point of the editor.
  void clickAt(int x, int y, int button = 1) { user->click(kParentX + x, kParentY + y, button); }
  std::vector<std::string>& log() { return probe.editor().log; }
  Rgb pixelAt(int x, int y) { return user->pixel(parent, x, y); }
  // Presses on the drag view at (200, 100) while the editor idles; a second
  // hand then does `during` and lets go.
  void dragOnTheDragView(const std::function<void(XTestClient&)>& during) {
    std::thread hand([&] {
      XTestClient other(server.displayName());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      during(other);
      other.releaseButton(1);
    });
    user->movePointer(kParentX + 200, kParentY + 100);
    user->pressButton(1);
    probe.idleFor(400);
    hand.join();
    probe.idleFor(50);
  }

  ProbeInstance probe;
};

TEST_F(EditorWindow, ClicksReachTheViewUnderThePointerWithButtonAndModifiers) {
  clickAt(20, 30);
  clickAt(40, 110, 3);  // view d at (20, 20) in a container at (10, 80): local (30, 30)
  user->pressKey(XKB_KEY_Shift_L);
  clickAt(150, 20, 2);
  user->releaseKey(XKB_KEY_Shift_L);
  user->pressKey(XKB_KEY_Control_L);
  clickAt(240, 20);
  user->releaseKey(XKB_KEY_Control_L);
  user->pressKey(XKB_KEY_Super_L);
  clickAt(250, 20);  // a Super-click is the right click of the context
  user->releaseKey(XKB_KEY_Super_L);
  probe.idleFor(100);
  EXPECT_EQ(log(),
            (std::vector<std::string>{"a mouse 20,30 buttons 1", "d mouse 30,30 buttons 4",
                                      "b mouse 150,20 buttons 10", "c mouse 240,20 buttons 17",
                                      "c mouse 250,20 buttons 4"}));
  // The click on a is an edit that reaches the host as one gesture.
  EXPECT_EQ(hostCalls(), (std::vector<std::string>{"begin 0", "automate 0 0.200", "end 0"}));
}

TEST_F(EditorWindow, WheelTurnsReachTheViewUnderThePointer) {
  user->movePointer(kParentX + 150, kParentY + 30);
  for (int button : {4, 5, 6, 7}) {
    user->pressButton(button);
    user->releaseButton(button);
  }
  user->pressKey(XKB_KEY_Control_L);
  user->pressButton(4);
  user->releaseButton(4);
  user->releaseKey(XKB_KEY_Control_L);
  probe.idleFor(100);
  EXPECT_EQ(log(), (std::vector<std::string>{
                       "b wheel 150,30 axis 1 distance 1", "b wheel 150,30 axis 1 distance -1",
                       "b wheel 150,30 axis 0 distance 1", "b wheel 150,30 axis 0 distance -1",
                       "b wheel 150,30 axis 0 distance 1"}));
}

TEST_F(EditorWindow, KeysReachTheFocusViewAndTabWalksTheFocus) {
  // A focused view that takes keys brings the keyboard to the window.
  probe.frame()->setFocusView(&probe.view(1));
  // The user types on another connection: only once the server has given
  // the window the focus do the keys go there.
  syncWithServer(static_cast<X11FramePlatform*>(probe.frame()->getPlatform())->xcbConnection());
  user->tapKey(XKB_KEY_x);
  user->tapKey(XKB_KEY_Tab);
  user->tapKey(XKB_KEY_Left);
  user->pressKey(XKB_KEY_Shift_L);
  user->tapKey(XKB_KEY_Tab);
  user->releaseKey(XKB_KEY_Shift_L);
  user->tapKey(XKB_KEY_F5);
  probe.idleFor(100);
  EXPECT_EQ(log(),
            (std::vector<std::string>{"b key 120 virt 0 modifier 0", "c key 0 virt 11 modifier 0",
                                      "b key 0 virt 44 modifier 0"}));
  EXPECT_EQ(probe.frame()->getFocusView(), &probe.view(1));
}

TEST_F(EditorWindow, AModalViewTakesEveryClickAndTurn) {
  ASSERT_TRUE(probe.frame()->setModalView(&probe.view(5)));
  clickAt(20, 20);  // on a, outside the modal view
  clickAt(100, 100);
  user->pressButton(5);
  user->releaseButton(5);
  probe.idleFor(100);
  EXPECT_EQ(log(), (std::vector<std::string>{"modal mouse 100,100 buttons 1",
                                             "modal wheel 100,100 axis 1 distance -1"}));
  probe.frame()->setModalView(nullptr);
}

TEST_F(EditorWindow, ADragIsTrackedUntilTheButtonIsReleased) {
  dragOnTheDragView([](XTestClient& hand) {
    for (int step = 1; step <= 5; ++step) {
      hand.movePointer(kParentX + 200 + step * 10, kParentY + 100 + step * 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  EXPECT_EQ(log(),
            (std::vector<std::string>{"drag mouse 200,100 buttons 1", "drag released 250,125"}));
}

// A click that arrives while a drag is held ends the drag and starts
// nothing: no second gesture starts inside the first.
TEST_F(EditorWindow, AClickDuringADragEndsItAndStartsNothing) {
  dragOnTheDragView([](XTestClient& hand) {
    hand.movePointer(kParentX + 20, kParentY + 30);
    hand.pressButton(3);
    hand.releaseButton(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  EXPECT_EQ(log(), (std::vector<std::string>{"drag mouse 200,100 buttons 1", "drag cancelled"}));
}

// The window lets go of the pointer mid-drag (as when a pop-up takes it)
// and the button comes up outside it, so the release never reaches the
// editor: the drag ends once the button is found up.
TEST_F(EditorWindow, ADragWhoseReleaseWentElsewhereEndsWhenTheButtonIsUp) {
  CFramePlatform* platform = probe.frame()->getPlatform();
  dragOnTheDragView([platform](XTestClient& hand) {
    hand.movePointer(kParentX - 50, kParentY - 50);
    hand.sync();
    platform->releasePointer();  // xcb connections may be used from any thread
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  EXPECT_EQ(log(), (std::vector<std::string>{"drag mouse 200,100 buttons 1", "drag cancelled"}));
  EXPECT_EQ(probe.frame()->getGesture(), nullptr);
}

// Held still, a drag costs the host's thread nothing between idle calls.
TEST_F(EditorWindow, AHeldDragDoesNotSpin) {
  auto threadCpu = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  };
  const auto cpuBefore = threadCpu();
  const auto wallBefore = std::chrono::steady_clock::now();
  dragOnTheDragView(
      [](XTestClient&) { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  const auto cpu = threadCpu() - cpuBefore;
  const auto wall = std::chrono::steady_clock::now() - wallBefore;
  ASSERT_EQ(log().back(), "drag released 200,100");
  EXPECT_LT(cpu, wall / 3) << "busy for " << std::chrono::duration<double, std::milli>(cpu).count()
                           << " ms of " << std::chrono::duration<double, std::milli>(wall).count();
}

TEST_F(EditorWindow, OnlyDirtyViewsAreRedrawnAndOnlyTheirPixelsPresented) {
  auto* platform = static_cast<X11FramePlatform*>(probe.frame()->getPlatform());
  for (int i = 0; i < 5; ++i) probe.view(i).draws = 0;
  const auto pixelsBefore = platform->presenter()->presentedPixels();
  probe.view(0).setColor(CColor{10, 20, 30, 255});
  probe.view(3).setColor(CColor{30, 20, 10, 255});
  probe.idleFor(50);
  EXPECT_EQ(probe.view(0).draws, 1);
  EXPECT_EQ(probe.view(3).draws, 1);
  EXPECT_EQ(probe.view(1).draws + probe.view(2).draws + probe.view(4).draws, 0);
  EXPECT_EQ(platform->presenter()->presentedPixels() - pixelsBefore, 100u * 50 + 60 * 60);
  EXPECT_EQ(pixelAt(50, 30), (Rgb{10, 20, 30}));
  EXPECT_EQ(pixelAt(40, 110), (Rgb{30, 20, 10}));  // nested: drawn at its frame position
  EXPECT_EQ(pixelAt(15, 85), (Rgb{20, 20, 20}));   // its container untouched
}

TEST_F(EditorWindow, ACoveringWindowGoneIsRedrawnFromTheExposedArea) {
  const xcb_window_t cover = user->createWindow(kParentX + 20, kParentY + 20, 100, 100);
  user->destroyWindow(cover);
  for (int i = 0; i < 5; ++i) probe.view(i).draws = 0;
  probe.idleFor(100);
  EXPECT_EQ(probe.view(0).draws, 1);
  EXPECT_EQ(probe.view(2).draws, 0);  // outside the exposed area
  EXPECT_EQ(pixelAt(30, 30), (Rgb{200, 40, 40}));
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/probe-editor.png");
}

TEST_F(EditorWindow, TheFrameResizesAndMovesItsOwnWindowWhenTheHostCannot) {
  CFrame* frame = probe.frame();
  EXPECT_FALSE(frame->setSize(kProbeWidth, kProbeHeight));  // unchanged
  ASSERT_TRUE(frame->setSize(320, 220));
  ASSERT_TRUE(frame->setPosition(5, 6));
  probe.idleFor(50);
  const xcb_window_t window = user->firstChild(parent);
  auto* geometry = xcb_get_geometry_reply(user->connection(),
                                          xcb_get_geometry(user->connection(), window), nullptr);
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(geometry->width, 320);
  EXPECT_EQ(geometry->height, 220);
  std::free(geometry);
  long x = 0, y = 0;
  ASSERT_TRUE(frame->getPosition(x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  CRect size;
  ASSERT_TRUE(frame->getSize(size));
  EXPECT_EQ(size, CRect(5, 6, 325, 226));
}

TEST_F(EditorWindow, EventsForwardedByTheHostAreHandledOnce) {
  const xcb_window_t window = user->firstChild(parent);
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      user->connection(), xcb_intern_atom(user->connection(), 1, 11, "_XEventProc"), nullptr);
  ASSERT_NE(atom, nullptr);
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      user->connection(),
      xcb_get_property(user->connection(), 0, window, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 2),
      nullptr);
  std::free(atom);
  ASSERT_NE(property, nullptr);
  ASSERT_EQ(xcb_get_property_value_length(property), 8);
  void (*proc)(void*) = nullptr;
  std::memcpy(&proc, xcb_get_property_value(property), sizeof proc);
  std::free(property);

  clickAt(20, 30);
  // What a host's X library hands over: type, serial, send_event, display, window.
  struct {
    int type;
    unsigned long serial;
    int sendEvent;
    void* display;
    unsigned long window;
    long rest[20];
  } event{4, 0, 0, nullptr, window, {}};
  proc(&event);
  EXPECT_EQ(log(), std::vector<std::string>{"a mouse 20,30 buttons 1"});
  proc(&event);
  probe.idleFor(50);
  EXPECT_EQ(log().size(), 1u);
}

}  // namespace
