// The on/off button and the level meter.
#include "control_fixture.h"
#include "gui/controls/con_off_button.h"
#include "gui/controls/cvu_meter.h"
#include "gui/core/cbitmap.h"
#include "pixels.h"

namespace {

// A bitmap of one colour.
CBitmap* solid(CFrame& frame, long width, long height, CColor colour) {
  // Paints the whole new bitmap in one colour, scaling each 0–255 channel to cairo's 0–1 range
  // (255 becomes 1.0). Callers release their reference with forget once the control has the
  // bitmap, as meter does.
  auto* bitmap = new CBitmap(frame, width, height);
  cairo_t* cr = cairo_create(bitmap->getHandle());
  cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                        colour.alpha / 255.0);
  // cairo_paint covers the whole surface, so no rectangle is needed.
  cairo_paint(cr);
  cairo_destroy(cr);
  return bitmap;
}

// Logs draws, so the order of redraw and notification shows.
class DrawLoggingButton : public COnOffButton {
 public:
  // Every button sits at (10, 10, 30, 30) with tag 8 and no bitmap. Only the style differs, and
  // the test runs styles 0, 1 and 2.
  DrawLoggingButton(std::vector<std::string>& log, CControlListener* listener, long style)
      : COnOffButton(CRect(10, 10, 30, 30), listener, 8, nullptr, style), log(log) {}
  void draw(CDrawContext* context) override {
    // The entry is logged before the real draw, so the log shows where the redraw falls among the
    // begin, value and end entries.
    log.push_back("draw");
    COnOffButton::draw(context);
  }
  std::vector<std::string>& log;
};

// The frame's idle pass, as the editor's doIdleStuff runs it.
class RedrawingEditor : public LoggingEditor {
 public:
  using LoggingEditor::LoggingEditor;
  void doIdleStuff() override {
    // Running the frame's idle pass here is what makes the redraw happen during the click, so it
    // lands in the same log.
    if (frame) frame->idle();
  }
  CFrame* frame = nullptr;
};

}  // namespace

TEST_F(ControlTest, ButtonTogglesAndTellsTheListenerAfterOrBeforeTheRedrawOrNever) {
  RedrawingEditor redrawing(log);
  CFrame* redrawFrame =
      new CFrame(CRect(0, 0, 50, 50), std::make_unique<HeadlessPlatform>(50, 50), &redrawing);
  // The editor gets its frame only now, because the frame needs the editor when it is built.
  redrawing.frame = redrawFrame;
  redrawFrame->draw(static_cast<CDrawContext*>(nullptr));  // the first draw enables idle
  // Style 0 draws before the listener hears of the change, style 1 draws after it, and style 2
  // only draws, with no edit or value reported.
  const std::vector<std::vector<std::string>> expected = {
      {"draw", "begin 8", "value 1", "end 8"}, {"begin 8", "value 1", "end 8", "draw"}, {"draw"}};
  for (long style = 0; style < 3; ++style) {
    auto* button = new DrawLoggingButton(log, &listener, style);
    redrawFrame->addView(button);
    button->forget();
    button->setValue(0.5f);  // anything in (-1, 1) turns on
    // A first draw leaves the button clean, and clearing the log afterwards keeps only what the
    // click itself causes.
    redrawFrame->draw(static_cast<CDrawContext*>(nullptr));
    log.clear();
    CPoint where(15, 15);
    CDrawContext* context = redrawFrame->createDrawContext();
    button->mouse(context, where, kMouseLeft);
    context->forget();
    EXPECT_EQ(button->getValue(), 1.f);
    // Only the frame's first click clears the focus; strip the meta events.
    std::erase(log, "modifier");
    EXPECT_EQ(log, expected[style]) << "style " << style;
    // Each style's button is taken out before the next one is added, so the button clicked at (15,
    // 15) is always the only one there.
    redrawFrame->removeView(button);
  }
  // This frame is the test's own, not the fixture's, so the test releases it here.
  redrawFrame->forget();
}

TEST_F(ControlTest, ButtonShowsTheLowerHalfWhenOn) {
  CBitmap* image = new CBitmap(*frame, 20, 40);
  cairo_t* cr = cairo_create(image->getHandle());
  cairo_set_source_rgb(cr, 0, 0, 1);
  // This fills the lower half (y 20 to 40) of the 20×40 strip. The button is 20 tall, so each half
  // is one state, and the upper half is left unpainted.
  cairo_rectangle(cr, 0, 20, 20, 20);
  cairo_fill(cr);
  cairo_destroy(cr);
  auto* button = add(new COnOffButton(CRect(10, 10, 30, 30), &listener, 8, image));
  image->forget();
  drawAll();
  // When off, the upper half shows at (15, 15) and the test expects black there.
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 15, 15), argb(kBlackCColor));
  // When on, the same point maps to row 25 of the strip, which is blue.
  button->setValue(1.f);
  drawAll();
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 15, 15), argb(kBlueCColor));
}

class MeterTest : public ControlTest {
 protected:
  // A vertical meter of 14 lights, 2 pixels each, at (100, 100).
  CVuMeter* meter(bool offscreen, CColor offColour = kRedCColor) {
    CBitmap* on = solid(*frame, 10, 28, kGreenCColor);
    CBitmap* off = solid(*frame, 10, 28, offColour);
    // The meter is 28 pixels tall with 14 lights, so each light is 2 pixels. The on and off strips
    // match the meter's size.
    auto* m = new CVuMeter(CRect(100, 100, 110, 128), on, off, 14, kVertical);
    on->forget();
    off->forget();
    m->setUseOffscreen(offscreen);
    return add(m);
  }
  int litRows() {
    // Each lit row is 10 green pixels wide, so dividing by 10 gives rows. For example, 7 lights
    // give 140 pixels, which is 14 rows.
    return countPixels(platform->drawingSurface(), CRect(100, 100, 110, 128), argb(kGreenCColor)) /
           10;
  }
};

TEST_F(MeterTest, LevelsLightWholeLightsFromTheBottom) {
  CVuMeter* m = meter(false);
  // With 14 lights: 0.5 lights 7, 0.04 gives 0.56 lights and shows 1, and just under 1/28 gives
  // just under 0.5 and shows 0. A level of 1 lights all 14.
  const std::pair<float, int> cases[] = {{0.5f, 7}, {0.04f, 1}, {1.f / 28 - 0.001f, 0}, {1.f, 14}};
  for (auto [level, lights] : cases) {
    m->setValue(level);
    // Setting the old value to the level as well skips the falling animation, so the set level is
    // drawn at once.
    m->setOldValue(level);
    drawAll();
    EXPECT_EQ(litRows(), 2 * lights) << level;
    // Pixel (105, 127) is the bottom row. It is green when any light is on and shows the red off
    // strip when none is.
    EXPECT_EQ(pixelAt(platform->drawingSurface(), 105, 127),
              argb(lights ? kGreenCColor : kRedCColor));
  }
}

TEST_F(MeterTest, ADropFallsATenthPerRedrawAndStaysDirtyUntilThere) {
  CVuMeter* m = meter(false);
  // The meter starts drawn at full before the drop.
  m->setValue(1.f);
  m->setOldValue(1.f);
  drawAll();
  m->setValue(0.f);
  int redraws = 0;
  // Each idle pass redraws the dirty meter. The limit of 20 stops the loop if the meter never
  // settles.
  while (m->isDirty() && redraws < 20) {
    frame->idle();
    ++redraws;
  }
  // Falling from 1 to 0 at a tenth per redraw takes 10 passes.
  EXPECT_EQ(redraws, 10);
  EXPECT_EQ(litRows(), 0);
  m->setDirty(true);  // a forced redraw does not restart the fall
  EXPECT_EQ(m->getOldValue(), 0.f);
}

TEST_F(MeterTest, OffscreenMeterShowsWhatIsBehindItsTransparentParts) {
  // The off strip is transparent, so unlit lights should show the frame's blue background.
  CVuMeter* m = meter(true, kTransparentCColor);
  frame->setBackgroundColor(kBlueCColor);
  m->setValue(1.f);
  m->setOldValue(1.f);
  drawAll();
  m->setValue(0.5f);
  m->setOldValue(0.5f);
  drawAll();
  EXPECT_EQ(litRows(), 14);
  // Pixel (105, 101) is near the top and was green in the full draw. At half level it must show
  // blue, not what the offscreen buffer held before.
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 105, 101), argb(kBlueCColor));
}
