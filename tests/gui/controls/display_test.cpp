// Value displays and labels: texts, converters, edges, clipping.
#include <cstring>

#include "control_fixture.h"
#include "gui/controls/ctext_label.h"
#include "pixels.h"

namespace {

// Both converters assume a 256-byte buffer.
void plainConvert(float value, char* text) { std::snprintf(text, 256, "plain %g", value); }
void convertWithData(float value, char* text, void* data) {
  // The data is the pointer passed with setStringConvert, here the prefix text.
  std::snprintf(text, 256, "%s %g", static_cast<const char*>(data), value);
}

}  // namespace

class DisplayTest : public ControlTest {
 protected:
  CParamDisplay* display(long style = 0) {
    // Makes a 60×20 display at (20, 20) with no listener, in a red frame on a green back with
    // white text.
    auto* d = add(new CParamDisplay(CRect(20, 20, 80, 40), nullptr, style));
    d->setFrameColor(kRedCColor);
    d->setBackColor(kGreenCColor);
    d->setFontColor(kWhiteCColor);
    return d;
  }
};

TEST_F(DisplayTest, ShowsTwoDecimalsOrWhatTheConverterWithDataWrites) {
  // Each display must look exactly like a label holding the expected text.
  auto pixelsOf = [&](CParamDisplay* shown) {
    shown->setBackColor(kGreenCColor);
    drawAll();
    std::vector<std::uint32_t> pixels;
    for (int y = 20; y < 40; ++y)
      for (int x = 20; x < 80; ++x) pixels.push_back(pixelAt(platform->drawingSurface(), x, y));
    // Taking the view out leaves the next view added at index 0, so getView(0) finds the label.
    frame->removeView(shown);
    return pixels;
  };
  const CRect area(20, 20, 80, 40);
  auto* display = new CParamDisplay(area);
  display->setValue(12.345f);
  frame->addView(display);
  // By default the display shows two decimals, so 12.345 is drawn as "12.35".
  const auto shown = pixelsOf(display);
  frame->addView(new CTextLabel(area, "12.35"));
  EXPECT_EQ(shown, pixelsOf(static_cast<CParamDisplay*>(frame->getView(0))));

  // The prefix is static so the pointer handed over as data outlives this scope.
  static char prefix[] = "delay";
  display = new CParamDisplay(area);
  display->setValue(0.5f);
  display->setStringConvert(plainConvert);
  // The second converter replaces the first, so the text is "delay 0.5" and not "plain 0.5".
  display->setStringConvert(convertWithData, prefix);
  frame->addView(display);
  const auto converted = pixelsOf(display);
  frame->addView(new CTextLabel(area, "delay 0.5"));
  EXPECT_EQ(converted, pixelsOf(static_cast<CParamDisplay*>(frame->getView(0))));
  EXPECT_NE(converted, shown);
}

TEST_F(DisplayTest, FrameIsTheRectanglesBorderAndTheTwoColourEdgeReplacesIt) {
  CParamDisplay* d = display(kNoTextStyle);
  cairo_surface_t* surface = drawAll();
  const std::uint32_t red = argb(kRedCColor), green = argb(kGreenCColor);
  // The frame is a one-pixel border: 60 pixels each for the top and bottom, plus 18 each for the
  // sides (20 rows less the two corners), which is 156.
  EXPECT_EQ(countPixels(surface, CRect(20, 20, 80, 40), red), 2 * 60 + 2 * 18);
  EXPECT_EQ(pixelAt(surface, 20, 20), red);
  EXPECT_EQ(pixelAt(surface, 79, 39), red);
  EXPECT_EQ(pixelAt(surface, 21, 21), green);

  // 3D in: top and left in the back colour, bottom and right in the frame colour.
  d->setStyle(kNoTextStyle | k3DIn);
  d->setBackColor(kBlueCColor);
  surface = drawAll();
  EXPECT_EQ(pixelAt(surface, 20, 30), argb(kBlueCColor));
  EXPECT_EQ(pixelAt(surface, 79, 30), red);
  EXPECT_EQ(pixelAt(surface, 50, 38), red);
  EXPECT_EQ(pixelAt(surface, 50, 20), argb(kBlueCColor));
}

TEST_F(DisplayTest, TextIsClippedToTheDisplayAndTheCallersClipComesBack) {
  auto* label = add(new CTextLabel(
      CRect(20, 20, 50, 40), "a text far wider than the label that shows it", nullptr, kNoFrame));
  label->setBackColor(kGreenCColor);
  CDrawContext* context = frame->createDrawContext();
  // The wide clip set here must come back unchanged after the label draws with its own narrower
  // clip.
  context->setClipRect(CRect(0, 0, 300, 300));
  label->draw(context);
  CRect clip;
  EXPECT_EQ(context->getClipRect(clip), CRect(0, 0, 300, 300));
  context->forget();
  // Ink ends at the label's rectangle, so the long text did not spill past it.
  EXPECT_EQ(inkBounds(platform->drawingSurface(), 0), CRect(20, 20, 50, 40));
}

TEST_F(DisplayTest, NoDrawStyleStartsCleanDrawsNothingAndStillCleans) {
  CParamDisplay* d = add(new CParamDisplay(CRect(20, 20, 80, 40), nullptr, kNoDrawStyle));
  d->setValue(0.3f);
  // Setting a value makes the display dirty, even in a style that draws nothing.
  EXPECT_TRUE(d->isDirty());
  CDrawContext* context = frame->createDrawContext();
  d->draw(context);
  context->forget();
  // Drawing clears the dirty flag even though nothing was painted.
  EXPECT_FALSE(d->isDirty());
  EXPECT_EQ(inkBounds(platform->drawingSurface(), 0), CRect());
}

TEST_F(DisplayTest, SettingTheSameColourDoesNotAskForARedraw) {
  CParamDisplay* d = display();
  drawAll();
  // Setting the colour the display already has leaves it clean.
  d->setFontColor(kWhiteCColor);
  EXPECT_FALSE(d->isDirty());
  d->setFontColor(kRedCColor);
  EXPECT_TRUE(d->isDirty());
}

TEST_F(DisplayTest, LabelWithoutTextDrawsItsBackgroundOnly) {
  auto* label = add(new CTextLabel(CRect(20, 20, 50, 40), nullptr, nullptr, kNoFrame));
  label->setBackColor(kGreenCColor);
  label->setFontColor(kRedCColor);
  cairo_surface_t* surface = drawAll();
  // With no text, every pixel of the 30×20 label is the green back (600 pixels), and the red font
  // colour never shows.
  EXPECT_EQ(countPixels(surface, CRect(20, 20, 50, 40), argb(kGreenCColor)), 30 * 20);
  EXPECT_EQ(label->getText(), nullptr);
}
