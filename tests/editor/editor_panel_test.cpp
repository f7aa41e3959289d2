// The Brassvelour editor in a real window under Xvfb, used as a musician
// would: the splash, every control, host automation, moving meters.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <thread>

#include "cnag_splash.h"
#include "editor_panel_fixture.h"

namespace {

// Clicks through the splash must not move a parameter, and the hashed band must look different
// once the working panel shows.
TEST_F(EditorPanel, OpensWithTheSplashWhoseCloseStripRevealsTheWorkingPanel) {
  screenshot("editor-splash.png");
  ASSERT_NE(frame()->getModalView(), nullptr);
  const auto before = parameters();
  click(249, 80);  // above the delay knob, under the splash: blocked
  plugin.idleFor(50);
  EXPECT_EQ(parameters(), before);
  // The 300 by 60 band starts at (60, 150) and is hashed again after closing to prove the panel
  // replaced the splash.
  const auto splashLook = user->areaHash(parent, 60, 150, 300, 60);
  closeSplash();
  EXPECT_EQ(frame()->getModalView(), nullptr);
  EXPECT_NE(user->areaHash(parent, 60, 150, 300, 60), splashLook);
  screenshot("editor-panel.png");
}

TEST_F(EditorPanel, TheDonationStripOpensThePageAndTheSplashStays) {
  useStandInBrowser();
  const CRect splash = splashArea();
  // The offset (100, 32) within the splash falls on the donation strip; the test allows up to 3000
  // ms for the script to record the page.
  click(splash.left + 100, splash.top + 32);
  EXPECT_EQ(pagesOpened(1, 3000), 1);
  EXPECT_EQ(lastPageOpened(), kDonationUrl);
  EXPECT_NE(frame()->getModalView(), nullptr);
}

// Each entry is a parameter index and the knob's centre in editor coordinates.
TEST_F(EditorPanel, EachControlChangesExactlyItsParameterInOneHostGesture) {
  closeSplash();
  const struct {
    int index, x, y;
  } knobs[] = {{2, 249, 135}, {7, 372, 171}, {0, 372, 101}, {5, 142, 171},
               {3, 62, 101},  {4, 142, 101}, {6, 62, 171}};
  for (const auto& knob : knobs) {
    const auto before = parameters();
    // A value above 0.5 is dragged 40 px down, and any other value 40 px up, so each knob has room
    // to change whatever its start.
    const int dy = before[knob.index] > 0.5f ? 40 : -40;  // towards the far end
    gesture([&](XTestClient& hand) { drag(hand, knob.x, knob.y, 0, dy); });
    expectGestureOn(knob.index, before);
  }
  auto before = parameters();
  // A 150 px sideways drag at (100, 362) is expected to move parameter 1 alone.
  gesture([](XTestClient& hand) { drag(hand, 100, 362, 150, 0); });
  expectGestureOn(1, before);
  // Each entry is {index, x, y}: 8 is the sync button and 10 the mode button, and a single click
  // toggles each.
  for (const auto& button : {std::array<int, 3>{8, 347, 34}, std::array<int, 3>{10, 246, 34}}) {
    before = parameters();
    click(button[1], button[2]);
    plugin.idleFor(50);
    expectGestureOn(button[0], before);
  }
  before = parameters();
  gesture(
      [](XTestClient& hand) {
        hand.click(kParentX + 400, kParentY + 34);
        chooseInMenu(hand, 3);
      },
      1200);
  expectGestureOn(9, before);
  screenshot("editor-after-gestures.png");
}

TEST_F(EditorPanel, HostAutomationMovesTheControlsAndAudioMovesTheMeters) {
  closeSplash();
  const auto knobLook = user->areaHash(parent, 350, 80, 44, 44);
  std::thread automation(
      [&] { plugin.effect->getAeffect()->setParameter(plugin.effect->getAeffect(), 0, 0.9f); });
  // Joining before idling ensures the value has been set when the editor next redraws.
  automation.join();
  plugin.idleFor(50);
  EXPECT_NE(user->areaHash(parent, 350, 80, 44, 44), knobLook) << "feedback knob did not move";

  // The same 14 by 252 strip at (458, 65) is measured three times: quiet, loud and after silence,
  // each compared with a margin of 20.
  const double quiet = user->brightness(parent, 458, 65, 14, 252);
  std::thread audio([&] {
    for (int block = 0; block < 40; ++block) {
      // Forty blocks of 480 samples, 10 ms apart, span roughly the 400 ms the editor is idled
      // alongside.
      plugin.process(480, 0.9f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  plugin.idleFor(400);
  audio.join();
  const double loud = user->brightness(parent, 458, 65, 14, 252);
  EXPECT_GT(loud, quiet + 20) << "the input meter did not light";
  screenshot("editor-meters.png");
  // Hosts go on processing: the meter falls a little with each redraw.
  std::thread silence([&] {
    for (int block = 0; block < 60; ++block) {
      plugin.process(480, 0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  plugin.idleFor(700);
  silence.join();
  EXPECT_LT(user->brightness(parent, 458, 65, 14, 252), loud - 20) << "the meter did not fall back";
}

TEST_F(EditorPanel, ClosingAndReopeningAHundredTimesWithAudioRunning) {
  std::atomic<bool> running{true};
  // The loop runs until running becomes false, so audio overlaps every close and reopen below.
  std::thread audio([&] { plugin.processRampingUntil(running, 2, 0.1f, 0.05f); });
  for (int cycle = 0; cycle < 100; ++cycle) {
    plugin.dispatch(effEditClose);
    plugin.openIn(parent);
    plugin.dispatch(effEditIdle);
    plugin.dispatch(effEditIdle);
  }
  running = false;
  audio.join();
  plugin.idleFor(50);
  EXPECT_NE(plugin.editor().getFrame(), nullptr);
  ERect* rect = nullptr;
  // The call stores a pointer to the editor's rectangle in rect, which must still be 500 by 375
  // after a hundred reopenings.
  plugin.dispatch(effEditGetRect, 0, 0, &rect);
  EXPECT_EQ(rect->right, 500);
  EXPECT_EQ(rect->bottom, 375);
}

}  // namespace
