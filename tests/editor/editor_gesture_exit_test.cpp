// An open menu or a held knob keeps the host's effEditIdle in the control's
// loop for as long as the gesture lasts. The host gets its call back when
// the editor's window goes away or the X server dies mid-gesture, as it does
// on the dismissing click or Escape (tested with the controls).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "brassvelour_instance.h"
#include "gui/core/cframe.h"
#include "x_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kParentX = 100, kParentY = 100;

enum class Gesture { kMenuOpen, kKnobHeld };
enum class Ending { kWindowGoes, kServerDies };

// How long the host's effEditIdle call was held before the ending, and how
// long it took to come back after it (a hang never comes back: the test's
// time limit reports it).
struct HeldIdle {
  Clock::duration before{}, after{};
};

// Begins the gesture on a server of its own and ends it the hard way once the
// editor sits in the control's loop; nothing without Xvfb.
std::optional<HeldIdle> idleHeldBy(Gesture gesture, Ending ending) {
  auto server = std::make_unique<XTestServer>();
  if (!server->running()) return std::nullopt;
  const std::string name = server->displayName();
  setenv("DISPLAY", name.c_str(), 1);
  XTestClient user(name);
  const xcb_window_t parent = user.createWindow(kParentX, kParentY, 500, 375);
  BrassvelourInstance plugin;
  plugin.openIn(parent);
  plugin.idleFor(100);
  CRect splash;
  plugin.editor().getFrame()->getModalView()->getViewSize(splash);
  user.click(kParentX + splash.left + 200, kParentY + splash.top + 52);
  plugin.idleFor(100);
  plugin.takeHostCalls();

  std::atomic<bool> ended = false, back = false;
  Clock::time_point endedAt;
  std::thread hand([&] {
    XTestClient finger(name);
    const std::string begun = gesture == Gesture::kMenuOpen ? "begin 9" : "begin 2";
    if (gesture == Gesture::kMenuOpen) {
      finger.click(kParentX + 400, kParentY + 34);
    } else {
      finger.movePointer(kParentX + 249, kParentY + 135);
      finger.pressButton(1);
      finger.movePointer(kParentX + 249, kParentY + 125);
    }
    for (int i = 0; i < 300 && plugin.takeHostCalls().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // well inside the loop
    endedAt = Clock::now();
    ended = true;
    if (ending == Ending::kWindowGoes)
      user.destroyWindow(parent);
    else
      server.reset();
    // A host whose idle never comes back cannot go on: say so and end here.
    for (int i = 0; i < 500 && !back; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!back) {
      std::fprintf(stderr, "effEditIdle is still held 5 s after the gesture's end\n");
      std::_Exit(1);
    }
  });
  HeldIdle held;
  for (;;) {
    const auto called = Clock::now();
    plugin.dispatch(effEditIdle);
    if (ended) {
      held = {endedAt - called, Clock::now() - endedAt};
      back = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  hand.join();
  plugin.idleFor(50);
  plugin.dispatch(effEditClose);
  return held;
}

TEST(EditorGestureExit, TheHostGetsItsIdleBackWhenTheWindowOrTheServerGoesMidGesture) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  for (auto [gesture, ending] : {std::pair{Gesture::kMenuOpen, Ending::kServerDies},
                                 {Gesture::kKnobHeld, Ending::kWindowGoes},
                                 {Gesture::kKnobHeld, Ending::kServerDies}}) {
    const auto held = idleHeldBy(gesture, ending);
    if (!held) GTEST_SKIP() << "Xvfb is not available";
    const std::string what = std::string(gesture == Gesture::kMenuOpen ? "menu" : "knob") +
                             (ending == Ending::kWindowGoes ? ", window gone" : ", server dead");
    EXPECT_GT(held->before, std::chrono::milliseconds(150)) << what << ": never in the loop";
    EXPECT_LT(held->after, std::chrono::seconds(1)) << what;
  }
  if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
