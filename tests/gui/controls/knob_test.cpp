// Knobs: linear and circular drags, fine mode, wheel and keys, drawing.
#include <cmath>
#include <limits>

#include "control_fixture.h"
#include "gui/controls/canim_knob.h"
#include "gui/core/cbitmap.h"
#include "pixels.h"

namespace {

constexpr long kLeft = kMouseLeft;

}  // namespace

TEST_F(KnobTest, LinearDragOf200PixelsCoversTheRangeAndReportsTheWholeGesture) {
  drag(knob, CPoint(120, 120), kLeft, {{CPoint(120, 70), kLeft}, {CPoint(220, 20), kLeft}});
  EXPECT_FLOAT_EQ(knob->getValue(), 1.f);
  EXPECT_EQ(log.front(), "begin 4");
  EXPECT_EQ(log[1], "value 0.25");
  EXPECT_EQ(log.back(), "end 4");
  EXPECT_EQ(listener.values.back(), 1.f);
  EXPECT_EQ(frame->getGesture(), nullptr);
}

// The pointer read together with the release still counts: a fast flick
// that lets go while moving ends where the button came up.
TEST_F(KnobTest, ThePositionWhereTheButtonComesUpIsTheLastValue) {
  drag(knob, CPoint(120, 120), kLeft, {{CPoint(120, 70), kLeft}, {CPoint(120, 20), 0}});
  EXPECT_FLOAT_EQ(knob->getValue(), 0.5f);
  EXPECT_EQ(log.back(), "end 4");
}

TEST_F(KnobTest, ShiftMakesTheFullRange300PixelsAndPressingItMidDragKeepsTheValue) {
  drag(knob, CPoint(120, 120), kLeft | kModShift, {{CPoint(120, -30), kLeft | kModShift}});
  EXPECT_NEAR(knob->getValue(), 0.5f, 1e-6);

  knob->setValue(0.f);
  knob->setDirty(false);
  listener.values.clear();
  // 100 pixels plain, then Shift comes with the next move: the value goes on
  // from where the plain speed put it, and the next 89 pixels add 89/300.
  drag(knob, CPoint(120, 120), kLeft,
       {{CPoint(120, 20), kLeft},
        {CPoint(120, 19), kLeft | kModShift},
        {CPoint(120, -70), kLeft | kModShift}});
  ASSERT_EQ(listener.values.size(), 3u);
  EXPECT_NEAR(listener.values[0], 0.5f, 1e-6);
  EXPECT_NEAR(listener.values[1], 0.505f, 1e-6);
  EXPECT_NEAR(knob->getValue(), 0.505f + 89.f / 300.f, 1e-5);
}

TEST_F(KnobTest, CircularDragSetsTheValueUnderThePointerAndPinsAtTheEnds) {
  gProcessKnobMode = 0;
  // Straight up from the centre is the middle of the sweep.
  drag(knob, CPoint(125, 101), kLeft, {});
  EXPECT_NEAR(knob->getValue(), 0.5f, 0.02);

  // From near the maximum through the gap at the bottom towards the minimum.
  knob->setValue(0.9f);
  drag(knob, CPoint(148, 140), kLeft,
       {{CPoint(135, 149), kLeft}, {CPoint(115, 149), kLeft}, {CPoint(102, 140), kLeft}});
  EXPECT_EQ(knob->getValue(), 1.f);
  // And the other way round stays at the minimum.
  drag(knob, CPoint(102, 140), kLeft, {{CPoint(115, 149), kLeft}, {CPoint(148, 140), kLeft}});
  EXPECT_EQ(knob->getValue(), 0.f);
}

TEST_F(KnobTest, AltSwapsTheDragModeAndAHandlingListenerStopsTheClick) {
  gProcessKnobMode = 0;  // circular, Alt makes it linear
  drag(knob, CPoint(125, 101), kLeft | kModAlt, {{CPoint(125, 51), kLeft | kModAlt}});
  EXPECT_NEAR(knob->getValue(), 0.25f, 1e-6);
  EXPECT_EQ(log.front(), "modifier");

  log.clear();
  listener.modifierResult = 1;
  drag(knob, CPoint(125, 101), kLeft | kModCommand, {});
  EXPECT_EQ(log, std::vector<std::string>{"modifier"});
  EXPECT_NEAR(knob->getValue(), 0.25f, 1e-6);
}

TEST_F(KnobTest, WheelAndArrowKeysStepByTheIncrement) {
  CDrawContext* context = frame->createDrawContext();
  knob->setWheelInc(0.001f);
  knob->setValue(0.5f);
  knob->setDirty(false);
  EXPECT_TRUE(knob->onWheel(context, CPoint(120, 120), 1.f));
  EXPECT_FLOAT_EQ(knob->getValue(), 0.501f);
  platform->buttons = kModShift;
  knob->onWheel(context, CPoint(120, 120), -1.f);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.5009f);
  context->forget();

  knob->setWheelInc(0.1f);
  VstKeyCode key{0, VKEY_DOWN, MODIFIER_SHIFT};
  EXPECT_EQ(knob->onKeyDown(key), 1);
  EXPECT_NEAR(knob->getValue(), 0.4909f, 1e-6);
  key = {0, VKEY_UP, 0};
  for (int i = 0; i < 20; ++i) knob->onKeyDown(key);
  EXPECT_EQ(knob->getValue(), 1.f);
  key = {'a', 0, 0};
  EXPECT_EQ(knob->onKeyDown(key), -1);
  EXPECT_EQ(log[0], "begin 4");
  EXPECT_EQ(log[2], "end 4");
}

TEST_F(KnobTest, DefaultGeometryPutsTheEndsLowerLeftAndLowerRight) {
  CPoint p;
  knob->valueToPoint(p);
  EXPECT_EQ(p, CPoint(9, 41));  // 225 degrees at radius 22
  knob->setValue(1.f);
  knob->valueToPoint(p);
  EXPECT_EQ(p, CPoint(41, 41));
  CPoint bottomLeft(20, 49), bottomRight(30, 49);
  EXPECT_EQ(knob->valueFromPoint(bottomLeft), 0.f);
  EXPECT_EQ(knob->valueFromPoint(bottomRight), 1.f);
}

TEST_F(KnobTest, ValuesFromOutsideAndAZeroRangeNeverReachTheDrawing) {
  for (float v :
       {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -5.f}) {
    knob->setValue(v);
    CPoint p;
    knob->valueToPoint(p);
    EXPECT_TRUE(p.h >= 0 && p.h <= 50 && p.v >= 0 && p.v <= 50) << v;
  }
  knob->setMax(0.f);
  knob->setStartAngle(1.f);  // recompute with an empty range
  knob->setValue(0.f);
  CPoint p;
  knob->valueToPoint(p);
  EXPECT_TRUE(p.h >= 0 && p.h <= 50 && p.v >= 0 && p.v <= 50);
  drawAll();
}

TEST_F(KnobTest, HandleLineRunsFromTheCentreInItsTwoColours) {
  knob->setValue(0.5f);  // handle straight up
  knob->setColorHandle(kRedCColor);
  knob->setColorShadowHandle(kBlueCColor);
  cairo_surface_t* surface = drawAll();
  // The handle column sits one pixel right of the shadow, which is one left of the centre.
  EXPECT_EQ(pixelAt(surface, 125, 110), argb(kRedCColor));
  EXPECT_EQ(pixelAt(surface, 124, 115), argb(kBlueCColor));
}

TEST(AnimKnob, FrameChoiceFollowsTheValueAndSurvivesAnEmptyStrip) {
  CPoint offset;
  auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 55, 20, nullptr, offset);
  knob->setValue(0.5f);
  EXPECT_EQ(knob->frameOffset(), 27 * 20);
  knob->setValue(1.f);
  EXPECT_EQ(knob->frameOffset(), 54 * 20);
  knob->setInverseBitmap(true);
  EXPECT_EQ(knob->frameOffset(), 0);
  knob->setValue(-0.5f);
  EXPECT_EQ(knob->frameOffset(), 0);
  knob->forget();

  // A strip taller than nothing, for a control of no height: no frames, no division.
  CBitmap strip;
  auto* flat = new CAnimKnob(CRect(0, 0, 20, 0), nullptr, 0, &strip, offset);
  flat->setValue(0.7f);
  EXPECT_EQ(flat->getFrameCount(), 0);
  EXPECT_EQ(flat->frameOffset(), 0);
  flat->forget();
}

TEST(AnimKnob, IsDirtyOnlyWhenTheHandlePointMoves) {
  CPoint offset;
  auto* knob = new CAnimKnob(CRect(0, 0, 20, 20), nullptr, 0, 55, 20, nullptr, offset);
  knob->setValue(0.5f);
  knob->draw(nullptr);
  EXPECT_FALSE(knob->isDirty());
  knob->setValue(0.501f);  // far less than a pixel at radius 10
  EXPECT_FALSE(knob->isDirty());
  knob->setValue(0.6f);
  EXPECT_TRUE(knob->isDirty());
  knob->forget();
}

TEST_F(ControlTest, PageHomeAndEndJumpInOneGestureEvenWhenTheKnobLooksTheSame) {
  CPoint offset;
  auto* knob = add(new CAnimKnob(CRect(0, 0, 20, 20), &listener, 5, 55, 20, nullptr, offset));
  auto press = [&](unsigned char virt) {
    VstKeyCode key{0, virt, 0};
    return knob->onKeyDown(key);
  };
  knob->setValue(0.45f);
  EXPECT_EQ(press(VKEY_PAGEUP), 1);
  EXPECT_NEAR(knob->getValue(), 0.55f, 1e-6);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 5", "value 0.55", "end 5"}));
  EXPECT_EQ(press(VKEY_PAGEDOWN), 1);
  EXPECT_NEAR(knob->getValue(), 0.45f, 1e-6);

  // A hair above the minimum draws like the minimum; Home still reports.
  knob->setValue(0.0001f);
  knob->draw(nullptr);
  log.clear();
  EXPECT_EQ(press(VKEY_HOME), 1);
  EXPECT_EQ(knob->getValue(), 0.f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 5", "value 0", "end 5"}));
  // Nothing moves at an end: nothing is reported, the key is still used.
  log.clear();
  EXPECT_EQ(press(VKEY_HOME), 1);
  EXPECT_EQ(press(VKEY_PAGEDOWN), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(press(VKEY_END), 1);
  EXPECT_EQ(knob->getValue(), 1.f);
  EXPECT_EQ(press(VKEY_PAGEUP), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 5", "value 1", "end 5"}));
}

// An animated knob draws only whole frames; each arrow press and wheel notch
// still reaches the host, with the value it made.
TEST_F(ControlTest, EveryArrowPressAndWheelNotchIsReportedEvenWithoutANewPicture) {
  CPoint offset;
  auto* knob = add(new CAnimKnob(CRect(0, 0, 50, 50), &listener, 5, 55, 50, nullptr, offset));
  knob->setWheelInc(0.001f);
  knob->setValue(0.5f);
  knob->draw(nullptr);
  VstKeyCode right{0, VKEY_RIGHT, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(knob->onKeyDown(right), 1);
  ASSERT_EQ(listener.values.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(listener.values[i], 0.5f + 0.001f * (i + 1), 1e-6);
  EXPECT_EQ(log[0], "begin 5");
  EXPECT_EQ(log[2], "end 5");

  listener.values.clear();
  CDrawContext* context = frame->createDrawContext();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(knob->onWheel(context, CPoint(10, 10), -1.f));
  context->forget();
  ASSERT_EQ(listener.values.size(), 3u);
  EXPECT_NEAR(listener.values[2], 0.504f, 1e-6);

  // At an end nothing moves and nothing is reported.
  knob->setValue(1.f);
  listener.values.clear();
  EXPECT_EQ(knob->onKeyDown(right), 1);
  EXPECT_TRUE(listener.values.empty());
}
