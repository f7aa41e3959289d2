// The control base: dirty tracking, the reset click, double clicks, clamping.
#include <cmath>
#include <limits>

#include "control_fixture.h"
#include "gui/controls/cknob.h"

namespace {

CKnob* plainKnob(CControlListener* listener, long tag = 3) {
  // Makes a 50×50 knob with no bitmaps. Tag 3 is what the begin and end entries report. The caller
  // owns it until it is added.
  return new CKnob(CRect(10, 10, 60, 60), listener, tag, nullptr, nullptr, CPoint());
}

}  // namespace

TEST_F(ControlTest, SetDirtyMakesEvenMinusOneDirtyAndDrawingCleansIt) {
  CKnob* knob = add(plainKnob(&listener));
  knob->setValue(-1.f);
  knob->setDirty(false);
  EXPECT_FALSE(knob->isDirty());
  knob->setDirty(true);
  EXPECT_TRUE(knob->isDirty());
  // After being marked dirty while at -1, the old value reads 0.
  EXPECT_EQ(knob->getOldValue(), 0.f);
  drawAll();
  EXPECT_FALSE(knob->isDirty());
  // NaN never equals the old value, so it always counts as changed.
  knob->setValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(knob->isDirty());
}

TEST_F(ControlTest, ResetClickSetsTheDefaultInsideAnEditAndNotifiesOnlyOnChange) {
  CKnob* knob = add(plainKnob(&listener));
  CDrawContext* context = frame->createDrawContext();
  knob->setValue(0.2f);
  knob->setDirty(false);
  // Command with Shift is not the reset click: it returns false and nobody is told.
  EXPECT_FALSE(knob->checkDefaultValue(context, kMouseLeft | kModCommand | kModShift));
  EXPECT_TRUE(log.empty());

  // Command-click sets the default 0.5 between begin and end, and gives the knob the focus.
  EXPECT_TRUE(knob->checkDefaultValue(context, kMouseLeft | kModCommand));
  EXPECT_EQ(log, (std::vector<std::string>{"begin 3", "value 0.5", "end 3"}));
  EXPECT_EQ(frame->getFocusView(), knob);

  // Already at the default: the gesture is still bracketed, nobody is told.
  knob->setDirty(false);
  log.clear();
  EXPECT_TRUE(knob->checkDefaultValue(context, kMouseLeft | kModCommand));
  EXPECT_EQ(log, (std::vector<std::string>{"begin 3", "end 3"}));
  context->forget();
}

TEST_F(ControlTest, ControlClickThroughThePlatformResetsAKnob) {
  // Control on X11 is the command modifier; the drawing context passes it on.
  CKnob* knob = add(plainKnob(&listener));
  knob->setValue(0.9f);
  knob->setDirty(false);
  platform->buttons = kMouseLeft | kModCommand;
  CPoint where(30, 30);
  // The buttons here are -1, so the test relies on the left and command buttons set on the
  // platform above.
  frame->platformMouse(where, -1);
  EXPECT_EQ(knob->getValue(), 0.5f);
  // The listener returns 0 from the modifier call, so the reset goes ahead after it.
  EXPECT_EQ(log, (std::vector<std::string>{"modifier", "begin 3", "value 0.5", "end 3"}));
}

TEST_F(ControlTest, DoubleClicksPairUpWithinTheDoubleClickTime) {
  CKnob* knob = add(plainKnob(&listener));
  EXPECT_FALSE(knob->isDoubleClick());
  // The second click comes 300 ticks after the first, inside the double-click time.
  editor.ticks += 300;
  EXPECT_TRUE(knob->isDoubleClick());
  editor.ticks += 100;
  EXPECT_FALSE(knob->isDoubleClick());  // a third click starts a new pair
  // 500 ticks after the last click is outside the double-click time.
  editor.ticks += 500;
  EXPECT_FALSE(knob->isDoubleClick());
}

TEST_F(ControlTest, BounceClampsAndTurnsNotANumberIntoTheMinimum) {
  // This knob is never added, so it has no listener and the test releases it itself.
  CKnob* knob = plainKnob(nullptr);
  knob->setMin(0.25f);
  for (float v : {0.5f, 2.f, -3.f, std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    knob->setValue(v);
    knob->bounceValue();
    // NaN becomes the minimum, 0.25. Other values are clamped to [0.25, 1]: 2 becomes 1, -3
    // becomes 0.25, and infinity becomes 1.
    const float expected = std::isnan(v) ? 0.25f : std::fmin(std::fmax(v, 0.25f), 1.f);
    EXPECT_EQ(knob->getValue(), expected) << v;
  }
  knob->forget();
}
