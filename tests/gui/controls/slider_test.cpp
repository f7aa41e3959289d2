// Sliders: origins, free click and grip, fine mode, clamping, handle drawing.
#include "control_fixture.h"
#include "gui/controls/cslider.h"
#include "gui/core/cbitmap.h"
#include "pixels.h"

namespace {

// Alias for the left button, so each drag below reads as a left-button drag.
constexpr long kLeftButton = kMouseLeft;

// A solid handle image of 10 x 8 pixels.
CBitmap* handleImage(CFrame& frame) {
  // Ten pixels wide and 8 high: the 10 sets the handle's travel within the 110-pixel slider (50 to
  // 150), and the 8 sets the drawn rows.
  auto* bitmap = new CBitmap(frame, 10, 8);
  cairo_t* cr = cairo_create(bitmap->getHandle());
  // Fills every pixel opaquely, so the handle covers its whole rectangle when drawn.
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return bitmap;
}

}  // namespace

class SliderTest : public ControlTest {
 protected:
  // A horizontal slider at (50, 50)-(160, 60) whose handle travels 100 pixels.
  CHorizontalSlider* makeSlider(long style, bool freeClick = true) {
    CBitmap* handle = handleImage(*frame);
    auto* slider = new CHorizontalSlider(CRect(50, 50, 160, 60), &listener, 7, CPoint(0, 1), 110,
                                         handle, nullptr, CPoint(), style);
    handle->forget();
    slider->setFreeClick(freeClick);
    // Every test starts with the handle at the origin end, and nothing is waiting to be redrawn.
    slider->setValue(0.f);
    slider->setDirty(false);
    return add(slider);
  }
};

TEST_F(SliderTest, OriginAtTheRightInvertsDrawingAndDragging) {
  CHorizontalSlider* slider = makeSlider(kRight);
  // The handle's left edge runs from 50 to 150 over the 100 pixels of travel.
  EXPECT_EQ(slider->handleRect().left, 150);  // value 0 at the right end
  slider->setValue(1.f);
  EXPECT_EQ(slider->handleRect().left, 50);
  // Dragging right lowers the value; the handle's centre follows the pointer.
  drag(slider, CPoint(54, 55), kLeftButton, {{CPoint(79, 55), kLeftButton}});
  // Pressed 4 pixels into the handle at value 1, then moved 25 of the 100 pixels to the right, so
  // 1 - 0.25.
  EXPECT_FLOAT_EQ(slider->getValue(), 0.75f);
  EXPECT_EQ(log.front(), "begin 7");
  EXPECT_EQ(log.back(), "end 7");
}

TEST_F(SliderTest, FreeClickJumpsAndPositionsPastTheEndsAreClamped) {
  CHorizontalSlider* slider = makeSlider(kLeft);
  // At 104 the handle's centre point puts its left edge at 100, half of the travel from 50; the
  // drag to 500 lies far past the right end.
  drag(slider, CPoint(104, 55), kLeftButton, {{CPoint(500, 55), kLeftButton}});
  ASSERT_GE(listener.values.size(), 2u);
  EXPECT_FLOAT_EQ(listener.values[0], 0.5f);
  EXPECT_EQ(slider->getValue(), 1.f);
}

TEST_F(SliderTest, WithoutFreeClickOnlyTheHandleGripsAndKeepsItsGripPoint) {
  CHorizontalSlider* slider = makeSlider(kLeft, false);
  drag(slider, CPoint(120, 55), kLeftButton, {{CPoint(130, 55), kLeftButton}});
  // At value 0 the handle covers 50 to 60, so a press at 120 misses it and no edit begins.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(slider->getValue(), 0.f);
  // Gripped 7 pixels into the handle, moved 25 pixels: a quarter.
  drag(slider, CPoint(57, 55), kLeftButton, {{CPoint(82, 55), kLeftButton}});
  EXPECT_FLOAT_EQ(slider->getValue(), 0.25f);
}

TEST_F(SliderTest, ShiftMovesAtATenthFromWhereItWasPressed) {
  CHorizontalSlider* slider = makeSlider(kLeft);
  drag(slider, CPoint(54, 55), kLeftButton,
       {{CPoint(104, 55), kLeftButton},
        {CPoint(104, 55), kLeftButton | kModShift},
        {CPoint(154, 55), kLeftButton | kModShift}});
  // Without Shift, 54 to 104 gives 0.5; with Shift, the next 50 pixels count a tenth: 0.5 + 0.05.
  EXPECT_NEAR(slider->getValue(), 0.55f, 1e-6);
  // Released Shift: the pointer rules again; pressed again, the fine
  // movement starts from there.
  drag(slider, CPoint(104, 55), kLeftButton | kModShift,
       {{CPoint(124, 55), kLeftButton | kModShift}, {CPoint(124, 55), kLeftButton}});
  // The fine 20 pixels give 0.57, then without Shift the pointer at 124 sets 70 pixels from 54:
  // 0.7.
  EXPECT_NEAR(slider->getValue(), 0.7f, 1e-6);
  drag(slider, CPoint(104, 55), kLeftButton | kModShift,
       {{CPoint(124, 55), kLeftButton | kModShift},
        {CPoint(144, 55), kLeftButton},
        {CPoint(144, 55), kLeftButton},
        {CPoint(144, 55), kLeftButton | kModShift},
        {CPoint(164, 55), kLeftButton | kModShift}});
  // 0.7 + 0.02 with Shift, then 0.9 from the pointer at 144, then 0.92 from Shift again.
  EXPECT_NEAR(slider->getValue(), 0.92f, 1e-6);
}

TEST_F(SliderTest, HandleIsDrawnAtItsPositionAndAValueFromOutsideStaysInside) {
  CHorizontalSlider* slider = makeSlider(kLeft);
  slider->setValue(0.3f);
  cairo_surface_t* surface = drawAll();
  // 0.3 of 100 pixels puts the left edge at 80; the rows are 51 to 59 because of the 1-pixel
  // vertical offset and the 8-pixel height.
  EXPECT_EQ(inkBounds(surface, argb(kBlackCColor)), CRect(80, 51, 90, 59));
  slider->setValue(-7.f);
  surface = drawAll();
  // -7 is clamped to 0, so the handle is drawn at the left end.
  EXPECT_EQ(inkBounds(surface, argb(kBlackCColor)), CRect(50, 51, 60, 59));
}

TEST_F(SliderTest, AClickReleasedBeforeItIsHandledStillMovesTheHandle) {
  CHorizontalSlider* slider = makeSlider(kLeft);
  platform->buttons = 0;  // already up when the press is handled
  CPoint where(104, 55);
  CDrawContext* context = frame->createDrawContext();
  slider->mouse(context, where, kLeftButton);
  context->forget();
  EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
  frame->platformMouseReleased(where, 0, kMouseLeft);  // the release, next in the queue
  EXPECT_EQ(log, (std::vector<std::string>{"begin 7", "value 0.5", "end 7"}));
}

TEST_F(SliderTest, ZeroTravelLeavesTheValueAlone) {
  // Both positions are 55, so the handle has no travel to turn into a value.
  auto* slider = add(new CHorizontalSlider(CRect(50, 50, 60, 60), &listener, 7, 55, 55, nullptr,
                                           nullptr, CPoint()));
  slider->setValue(0.4f);
  drag(slider, CPoint(55, 55), kLeftButton, {{CPoint(58, 55), kLeftButton}});
  EXPECT_FLOAT_EQ(slider->getValue(), 0.4f);
}
