// Gestures as state between events: a press starts a drag and returns, the
// frame routes motion and the release to the control that holds it, and
// every way a drag can end without its release still closes the edit once.
#include "control_fixture.h"

namespace {

class GestureTest : public KnobTest {
 protected:
  void press(CPoint where, long buttons = kMouseLeft) {
    platform->pointer = where;
    frame->platformMouse(where, buttons);
  }
};

TEST_F(GestureTest, APressReturnsAtOnceAndTheFrameRoutesMotionAndReleaseToTheDrag) {
  press(CPoint(120, 120));
  EXPECT_EQ(log, (std::vector<std::string>{"begin 4"}));
  EXPECT_EQ(frame->getGesture(), knob);
  EXPECT_TRUE(knob->isDragging());

  frame->platformMouseMoved(CPoint(120, 70), kMouseLeft);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.25f);
  frame->platformMouseMoved(CPoint(120, 70), kMouseLeft);         // no move: no report
  frame->platformMouseReleased(CPoint(120, 70), 0, kMouseRight);  // not the drag's button
  EXPECT_TRUE(knob->isDragging());
  frame->platformMouseReleased(CPoint(120, 60), 0, kMouseLeft);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 4", "value 0.25", "value 0.3", "end 4"}));
  EXPECT_EQ(frame->getGesture(), nullptr);

  // After the release the pointer is nobody's.
  frame->platformMouseMoved(CPoint(120, 0), kMouseLeft);
  EXPECT_FLOAT_EQ(knob->getValue(), 0.3f);
  EXPECT_EQ(log.size(), 4u);
}

// Keys and the wheel start no second edit inside a drag; they are the host's.
TEST_F(GestureTest, KeysAndTheWheelDuringADragAreNotTaken) {
  press(CPoint(120, 120));
  VstKeyCode right{0, VKEY_RIGHT, 0};
  EXPECT_EQ(frame->getFocusView(), knob);
  EXPECT_EQ(frame->onKeyDown(right), -1);
  CDrawContext* context = frame->createDrawContext();
  EXPECT_FALSE(frame->onWheel(context, CPoint(120, 120), 1.f));
  context->forget();
  frame->platformMouseReleased(CPoint(120, 120), 0, kMouseLeft);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 4", "end 4"}));
  EXPECT_EQ(frame->onKeyDown(right), 1);  // and the knob's again afterwards
}

// Every end without a release closes the edit exactly once and lets go of
// the control: the pointer lost (window or server gone, release missed), a
// second press, the control taken out, the frame deleted.
TEST_F(GestureTest, EveryEndWithoutAReleaseClosesTheEditOnce) {
  const std::vector<std::string> pair{"begin 4", "value 0.25", "end 4"};
  auto startDrag = [&] {
    log.clear();
    knob->setValue(0.f);
    knob->setDirty(false);
    press(CPoint(120, 120));
    frame->platformMouseMoved(CPoint(120, 70), kMouseLeft);
  };

  startDrag();
  frame->platformPointerLost();
  EXPECT_EQ(log, pair) << "pointer lost";

  startDrag();
  press(CPoint(20, 20), kMouseRight);
  EXPECT_EQ(log, pair) << "second press";
  EXPECT_EQ(frame->getGesture(), nullptr);
  press(CPoint(120, 120));  // the next press starts a new drag
  EXPECT_EQ(frame->getGesture(), knob);
  frame->platformMouseReleased(CPoint(120, 120), 0, kMouseLeft);

  startDrag();
  knob->remember();
  frame->removeView(knob, false);
  EXPECT_EQ(log, pair) << "control taken out";
  EXPECT_EQ(frame->getGesture(), nullptr);
  EXPECT_FALSE(knob->isDragging());
  frame->platformMouseMoved(CPoint(120, 0), kMouseLeft);
  frame->addView(knob);
  knob->forget();

  startDrag();
  frame->forget();
  frame = nullptr;
  EXPECT_EQ(log, pair) << "frame deleted";
}

}  // namespace
