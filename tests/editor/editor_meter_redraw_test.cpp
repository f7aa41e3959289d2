// The level meters on a real window: an idle pass presents only the lights
// that changed, and a pass where no light changed sends the X server nothing.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdint>

#include "brassvelour_instance.h"
#include "gui/controls/cvu_meter.h"
#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "gui/platform/x11/x11_reply.h"
#include "x_test_server.h"

namespace {

constexpr int kCloseStripX = 251, kCloseStripY = 189;
constexpr VstInt32 kInputLevel = VornBrassvelour::kInputLevelIndex;

class EditorMeterRedraw : public ::testing::Test, public HostDisplay {
 protected:
  EditorMeterRedraw() : HostDisplay(0, 0, 500, 375) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    plugin.openIn(parent);
    plugin.idleFor(100);
    user->click(kCloseStripX, kCloseStripY);
    // Closing the splash presents its area: let that happen before counting.
    ASSERT_TRUE(plugin.idleUntilTheSplashHasGone());
    CFrame* frame = plugin.editor().getFrame();
    platform = static_cast<X11FramePlatform*>(frame->getPlatform());
    for (long i = 0; i < frame->getNbViews() && !meter; ++i)
      if (frame->getView(i)->isTypeOf("CVuMeter"))
        meter = static_cast<CVuMeter*>(frame->getView(i));
    ASSERT_NE(meter, nullptr);
    meter->getViewSize(area);
  }
  // One idle pass after the effect reported `peak` as the input level; the
  // pixels it presented.
  std::uint64_t pass(float peak) {
    plugin.editor().setParameter(kInputLevel, peak);
    const std::uint64_t before = platform->presenter()->presentedPixels();
    plugin.dispatch(effEditIdle);
    return platform->presenter()->presentedPixels() - before;
  }
  // Requests the editor sent the X server since the last call.
  std::uint32_t requestsSent() {
    xcb_connection_t* connection = platform->xcbConnection();
    const unsigned int sequence = xcb_get_input_focus(connection).sequence;
    xcb_discard_reply(connection, sequence);
    const std::uint32_t sent = sequence - lastSequence - 1;
    lastSequence = sequence;
    return sent;
  }
  std::uint64_t meterLook() {
    // The editor draws on its own connection: the server must have carried
    // that out before the user's connection reads the pixels back.
    syncWithServer(platform->xcbConnection());
    user->sync();
    return user->areaHash(parent, area.left, area.top, area.width(), area.height());
  }

  BrassvelourInstance plugin;
  X11FramePlatform* platform = nullptr;
  CVuMeter* meter = nullptr;
  CRect area;
  unsigned int lastSequence = 0;
};

TEST_F(EditorMeterRedraw, APassPresentsTheLightsThatChangedAndNothingWhenNoneDid) {
  const std::uint64_t whole = static_cast<std::uint64_t>(area.width()) * area.height();
  for (int i = 0; i < 20; ++i) pass(0.0f);
  const std::uint64_t dark = meterLook();

  // Silence to full scale lights every light at once.
  EXPECT_EQ(pass(1.0f), whole);
  // The same level, or one that lights the same lights, changes nothing.
  requestsSent();
  EXPECT_EQ(pass(1.0f), 0u);
  EXPECT_EQ(pass(0.995f), 0u);
  EXPECT_EQ(requestsSent(), 0u) << "a pass with nothing to show sends nothing";
  const std::uint64_t lit = meterLook();

  // Falling back, each pass presents only the lights that went out, and
  // every light goes out exactly once.
  std::uint64_t total = 0;
  for (int i = 0; i < 20; ++i) {
    const std::uint64_t presented = pass(0.0f);
    EXPECT_LT(presented, whole / 4) << "pass " << i;
    total += presented;
  }
  EXPECT_EQ(total, whole);
  EXPECT_EQ(meter->litCount(), 0);
  EXPECT_EQ(meterLook(), dark) << "pieces that add up to the dark meter";

  // Rising part way, the pieces match a whole redraw of the same level.
  pass(0.1f);
  const long halfway = meter->litCount();
  EXPECT_GT(halfway, 0);
  EXPECT_LT(halfway, 14);
  const std::uint64_t pieces = meterLook();
  meter->setDirty(true);
  EXPECT_EQ(pass(0.1f), whole) << "a forced redraw draws it whole";
  EXPECT_EQ(meterLook(), pieces);
  EXPECT_NE(pieces, lit);
}

}  // namespace
