// Gestures are state between the host's idle calls: a held knob and an open
// menu never hold effEditIdle. Each idle call returns while the gesture
// lasts, the gesture moves on between them, and it ends with its edit closed
// when the user lets go, when the editor's window goes or when the X server
// dies.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "brassvelour_instance.h"
#include "gui/core/cframe.h"
#include "x_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParentX = 100, kParentY = 100;
// The Delay knob's middle and the division menu, in editor coordinates.
constexpr int kKnobX = 249, kKnobY = 135;
constexpr int kMenuX = 400, kMenuY = 34;

enum class Gesture { kMenuOpen, kKnobHeld };
enum class Ending { kWindowGoes, kServerDies };

// One host on a server of its own, with the splash closed.
struct Stage {
  explicit Stage() : server(std::make_unique<XTestServer>()) {
    if (!server->running()) return;
    setenv("DISPLAY", server->displayName().c_str(), 1);
    user = std::make_unique<XTestClient>(server->displayName());
    parent = user->createWindow(kParentX, kParentY, 500, 375);
    plugin = std::make_unique<BrassvelourInstance>();
    plugin->openIn(parent);
    plugin->idleFor(100);
    CRect splash;
    plugin->editor().getFrame()->getModalView()->getViewSize(splash);
    user->click(kParentX + splash.left + 200, kParentY + splash.top + 52);
    plugin->idleUntilTheSplashHasGone();
    plugin->takeHostCalls();
  }
  bool ready() const { return user != nullptr; }
  // Single idle calls, each timed, until the host has heard `call` (about
  // two seconds at most); what it heard meanwhile is added to `heard`.
  bool idleUntil(const std::string& call, std::vector<std::string>& heard) {
    for (int pass = 0; pass < 200; ++pass) {
      const auto start = Clock::now();
      plugin->dispatch(effEditIdle);
      longestIdle = std::max(longestIdle, Clock::now() - start);
      for (const std::string& c : plugin->takeHostCalls()) heard.push_back(c);
      for (const std::string& c : heard)
        if (c == call) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void press(int x, int y) {
    user->movePointer(kParentX + x, kParentY + y);
    user->pressButton(1);
    user->sync();
  }

  std::unique_ptr<XTestServer> server;
  std::unique_ptr<XTestClient> user;
  xcb_window_t parent = XCB_NONE;
  std::unique_ptr<BrassvelourInstance> plugin;
  Clock::duration longestIdle{};
};

class DisplaySaver : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    saved = display ? display : "";
  }
  void TearDown() override {
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
  }
  std::string saved;
};

using EditorGestures = DisplaySaver;

TEST_F(EditorGestures, AHeldKnobMovesBetweenIdleCallsThatAllReturn) {
  Stage stage;
  if (!stage.ready()) GTEST_SKIP() << "Xvfb is not available";
  const float before = stage.plugin->parameter(2);
  std::vector<std::string> heard;
  stage.press(kKnobX, kKnobY);
  ASSERT_TRUE(stage.idleUntil("begin 2", heard));
  // Held: idle calls keep returning, and the edit stays open.
  for (int i = 0; i < 5; ++i) stage.plugin->dispatch(effEditIdle);
  EXPECT_EQ(stage.plugin->editor().getFrame()->getGesture() != nullptr, true);

  stage.user->movePointer(kParentX + kKnobX, kParentY + kKnobY - 20);
  stage.user->sync();
  ASSERT_TRUE(stage.idleUntil("automate 2", heard));
  EXPECT_NE(stage.plugin->parameter(2), before);
  for (const std::string& call : heard) EXPECT_NE(call, "end 2") << "ended before the release";

  stage.user->releaseButton(1);
  stage.user->sync();
  ASSERT_TRUE(stage.idleUntil("end 2", heard));
  EXPECT_EQ(heard.front(), "begin 2");
  EXPECT_EQ(heard.back(), "end 2");
  EXPECT_EQ(stage.plugin->editor().getFrame()->getGesture(), nullptr);
  std::printf("longest idle during the drag: %.2f ms\n",
              std::chrono::duration<double, std::milli>(stage.longestIdle).count());
}

TEST_F(EditorGestures, AnOpenMenuIsAnsweredBetweenIdleCallsThatAllReturn) {
  Stage stage;
  if (!stage.ready()) GTEST_SKIP() << "Xvfb is not available";
  std::vector<std::string> heard;
  stage.user->click(kParentX + kMenuX, kParentY + kMenuY);
  ASSERT_TRUE(stage.idleUntil("begin 9", heard));
  for (int i = 0; i < 5; ++i) stage.plugin->dispatch(effEditIdle);
  EXPECT_EQ(heard, (std::vector<std::string>{"begin 9"}));
  stage.user->tapKey(XKB_KEY_Down);
  stage.user->tapKey(XKB_KEY_Return);
  stage.user->sync();
  ASSERT_TRUE(stage.idleUntil("end 9", heard));
  EXPECT_EQ(heard, (std::vector<std::string>{"begin 9", "automate 9", "end 9"}));
}

// Begins the gesture, then ends it the hard way; the edit must close and
// every idle call come back at once.
void endTheHardWay(Gesture gesture, Ending ending) {
  Stage stage;
  if (!stage.ready()) GTEST_SKIP() << "Xvfb is not available";
  const std::string what = std::string(gesture == Gesture::kMenuOpen ? "menu" : "knob") +
                           (ending == Ending::kWindowGoes ? ", window gone" : ", server dead");
  const std::string index = gesture == Gesture::kMenuOpen ? "9" : "2";
  std::vector<std::string> heard;
  if (gesture == Gesture::kMenuOpen) {
    stage.user->click(kParentX + kMenuX, kParentY + kMenuY);
  } else {
    stage.press(kKnobX, kKnobY);
    stage.user->movePointer(kParentX + kKnobX, kParentY + kKnobY - 10);
    stage.user->sync();
  }
  ASSERT_TRUE(stage.idleUntil("begin " + index, heard)) << what;
  if (ending == Ending::kWindowGoes) {
    stage.user->destroyWindow(stage.parent);
    stage.user->sync();
  } else {
    stage.user.reset();
    stage.server.reset();
  }
  EXPECT_TRUE(stage.idleUntil("end " + index, heard)) << what;
  EXPECT_LT(stage.longestIdle, std::chrono::milliseconds(500)) << what;
  stage.plugin->dispatch(effEditClose);
}

TEST_F(EditorGestures, TheEditClosesWhenTheWindowOrTheServerGoesMidGesture) {
  for (auto [gesture, ending] : {std::pair{Gesture::kMenuOpen, Ending::kServerDies},
                                 {Gesture::kMenuOpen, Ending::kWindowGoes},
                                 {Gesture::kKnobHeld, Ending::kWindowGoes},
                                 {Gesture::kKnobHeld, Ending::kServerDies}}) {
    endTheHardWay(gesture, ending);
    if (IsSkipped()) return;
  }
}

}  // namespace
