/*
 * Checks CDrawContext and COffscreenContext pixel by pixel on plain image surfaces. The cases
 * include rectangles, lines, arcs, ellipses and text, offsets and clips, font selection and draw
 * modes. Several tests make sure that input which would put cairo into an error state only spoils
 * the one call and leaves later drawing working. The fixture gives a white 100 x 100 surface with
 * a context that belongs to no frame. clear() replaces both, so any state set earlier must be set
 * again after it. Offscreen tests cover the buffer's starting fill and copying in both directions,
 * and the mouse test uses a headless platform whose buttons and pointer the test sets.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/core/coffscreen_context.h"
#include "gui/platform/headless/headless_platform.h"
#include "pixels.h"

namespace {

const std::uint32_t kWhite = argb(kWhiteCColor);
const std::uint32_t kRed = argb(kRedCColor);
const std::uint32_t kBlue = argb(kBlueCColor);

// A context on a white 100 x 100 image, not tied to any frame.
class DrawContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = filledSurface(100, 100, kWhiteCColor);
    context = new CDrawContext(nullptr, surface, nullptr);
  }
  void TearDown() override {
    context->forget();
    cairo_surface_destroy(surface);
  }
  // The context is released before the surface it draws on. SetUp then builds new ones, so
  // colours, fonts and offsets set earlier are gone.
  void clear() {
    context->forget();
    cairo_surface_destroy(surface);
    SetUp();
  }

  cairo_surface_t* surface = nullptr;
  CDrawContext* context = nullptr;
};

}  // namespace

TEST_F(DrawContextTest, FillRectCoversExactlyItsPixels) {
  context->setFillColor(kRedCColor);
  context->fillRect(CRect(10, 20, 30, 25));
  EXPECT_EQ(inkBounds(surface, kWhite), CRect(10, 20, 30, 25));
  // The right and bottom edges are exclusive: 20 columns by 5 rows give 100 pixels.
  EXPECT_EQ(countPixels(surface, CRect(10, 20, 30, 25), kRed), 20 * 5);
}

TEST_F(DrawContextTest, DrawRectUsesThePathOneRowDownAndOneColumnIn) {
  // Filling the path of (0, 0, 10, 10) shows it: (0, 1), (9, 1), (9, 10), (0, 10).
  context->setFillColor(kRedCColor);
  context->drawRect(CRect(0, 0, 10, 10), kDrawStyleFilled);
  EXPECT_EQ(inkBounds(surface, kWhite), CRect(0, 1, 9, 10));

  // An aliased one-pixel outline lights exactly the border pixels of the
  // rectangle: all four sides, corners included, and nothing inside.
  clear();
  context->setFrameColor(kBlueCColor);
  context->drawRect(CRect(20, 20, 40, 40));
  EXPECT_EQ(inkBounds(surface, kWhite), CRect(20, 20, 40, 40));
  // Each side of the 20 x 20 outline has 20 pixels, and the corners are shared, so the count is 80
  // - 4 = 76 = 4 * 19.
  EXPECT_EQ(countPixels(surface, CRect(20, 20, 40, 40), kBlue), 4 * 19);
  EXPECT_EQ(countPixels(surface, CRect(21, 21, 39, 39), kWhite), 18 * 18);
}

TEST_F(DrawContextTest, AliasedLinesLightTheColumnOfTheirX) {
  context->setFrameColor(kBlueCColor);
  context->moveTo(CPoint(30, 10));
  context->lineTo(CPoint(30, 50));
  const CRect ink = inkBounds(surface, kWhite);
  // An aliased vertical line lights exactly one column, 30, and does not spread into column 29.
  EXPECT_EQ(ink.left, 30);
  EXPECT_EQ(ink.right, 31);
}

TEST_F(DrawContextTest, OffsetMovesAndClipLimitsDrawing) {
  context->offset = CPoint(5, 7);
  context->setClipRect(CRect(0, 0, 10, 10));
  CRect clip;
  // Set while the offset is (5, 7), the clip reads back unchanged in view terms.
  EXPECT_EQ(context->getClipRect(clip), CRect(0, 0, 10, 10));

  context->setFillColor(kRedCColor);
  context->fillRect(CRect(-100, -100, 100, 100));
  EXPECT_EQ(inkBounds(surface, kWhite), CRect(5, 7, 15, 17));

  // The stored clip stays where it was when the offset changes again.
  context->offset = CPoint(0, 0);
  // The clip stays fixed on the surface, so with the offset at zero it reads back shifted by (5,
  // 7).
  EXPECT_EQ(context->getClipRect(clip), CRect(5, 7, 15, 17));
  context->resetClipRect();
  // Clearing the clip reports a 1000 x 1000 bound, larger than this surface.
  EXPECT_EQ(context->getClipRect(clip), CRect(0, 0, 1000, 1000));
}

TEST_F(DrawContextTest, SetFontRules) {
  // An unknown font number falls back to the system font, Helvetica.
  context->setFont(static_cast<CFont>(9), 0, 0);
  EXPECT_EQ(context->getFont(), kFontSystem);
  EXPECT_EQ(context->getFaceName(), "Helvetica");
  context->setFont(kFontVeryBig, 0, 0);
  EXPECT_EQ(context->getFontSize(), 18);
  context->setFont(kFontSystem, 12, kBoldFontStyle | kItalicFontStyle);
  EXPECT_EQ(context->getFaceName(), "Helvetica Bold Italic");
  // Style 7 adds Underline after Bold and Italic in the face name.
  context->setFont(kFontSystem, 12, 7);
  EXPECT_EQ(context->getFaceName(), "Helvetica Bold Italic Underline");
  context->setFont(kFontSymbol, 0, 0);
  EXPECT_EQ(context->getFaceName(), "Symbol");
  // Size 0 for the Symbol font resolves to 12.
  EXPECT_EQ(context->getFontSize(), 12);
}

TEST_F(DrawContextTest, TextAlignmentAndBaseline) {
  context->setFont(kFontSystem, 12, 0);
  context->setFontColor(kBlackCColor);
  const char* text = "Hm";
  const long width = context->getStringWidth(text);
  ASSERT_GT(width, 5);

  auto inkOf = [&](const CRect& rect, CHoriTxtAlign align) {
    clear();
    context->setFont(kFontSystem, 12, 0);
    context->setFontColor(kBlackCColor);
    context->drawString(text, rect, 0, align);
    return inkBounds(surface, kWhite);
  };
  const CRect left = inkOf(CRect(0, 0, 100, 20), kAlignLeft);
  const CRect center = inkOf(CRect(0, 0, 100, 20), kAlignCenter);
  const CRect right = inkOf(CRect(0, 0, 100, 20), kAlignRight);
  const CRect lower = inkOf(CRect(0, 10, 100, 50), kAlignLeft);
  ASSERT_FALSE(left.isEmpty());
  // Left starts at x = 1, centre at 50 - w/2, right at 100 - w.
  EXPECT_EQ(center.left - left.left, 50 - width / 2 - 1);
  EXPECT_EQ(right.left - left.left, 100 - width - 1);
  // Baseline y = bottom + size/2 - height/2 - 1: 15 for the first box, 35 for the second.
  EXPECT_EQ(lower.bottom - left.bottom, 20);
  // The ink bottom is one past baseline 15, so about 16.
  EXPECT_NEAR(left.bottom, 16, 1);
}

TEST_F(DrawContextTest, LinesBatchedAndEmptyBatchDrawsNothing) {
  context->setFrameColor(kRedCColor);
  const CPoint points[] = {{10, 10}, {10, 50}, {30, 10}, {30, 50}};
  // The count is the number of line segments, each a pair of points. A count of 0 draws nothing.
  context->drawLines(points, 0);
  EXPECT_TRUE(inkBounds(surface, kWhite).isEmpty());
  context->drawLines(points, 2);
  // Two segments: x = 10 and x = 30, from y = 10 to 50. The band between them stays white.
  EXPECT_GT(countPixels(surface, CRect(9, 10, 11, 50), kRed), 30);
  EXPECT_GT(countPixels(surface, CRect(29, 10, 31, 50), kRed), 30);
  EXPECT_EQ(countPixels(surface, CRect(12, 10, 28, 50), kWhite), 16 * 40);
}

TEST_F(DrawContextTest, StrokedPolygonStaysOpenFilledOneCloses) {
  const CPoint triangle[] = {{10, 10}, {60, 10}, {10, 60}};
  context->setFrameColor(kRedCColor);
  context->polyLine(triangle, 3);
  // No closing edge down the left side.
  EXPECT_EQ(countPixels(surface, CRect(8, 20, 12, 50), kRed), 0);
  context->setFillColor(kBlueCColor);
  // fillPolygon closes the triangle and fills it, which is why (15, 15) inside it turns blue.
  context->fillPolygon(triangle, 3);
  EXPECT_EQ(pixelAt(surface, 15, 15), kBlue);
}

TEST_F(DrawContextTest, ArcsRunCounterClockwiseAndEqualPointsMakeAFullEllipse) {
  context->setFrameColor(kRedCColor);
  const CRect box(20, 20, 60, 60);
  context->drawArc(box, 0.0f, 90.0f, kDrawStyleStroked);
  // 0 to 90 degrees is the upper right quarter on screen.
  const CRect quarter = inkBounds(surface, kWhite);
  EXPECT_GE(quarter.left, 39);
  EXPECT_LE(quarter.bottom, 41);

  clear();
  context->setFrameColor(kRedCColor);
  // Equal start and end points give the whole ellipse, whatever direction the point lies in.
  context->drawArc(box, CPoint(50, 5), CPoint(50, 5));
  const CRect full = inkBounds(surface, kWhite);
  EXPECT_NEAR(full.left, 20, 1);
  EXPECT_NEAR(full.right, 60, 1);
  EXPECT_NEAR(full.top, 20, 1);
  EXPECT_NEAR(full.bottom, 60, 1);

  // From the point straight above to the point straight left: the upper left quarter.
  clear();
  context->setFrameColor(kRedCColor);
  // The points are read as directions from the box centre (40, 40): (40, 0) is straight up and (0,
  // 40) straight left.
  context->drawArc(box, CPoint(40, 0), CPoint(0, 40));
  const CRect upperLeft = inkBounds(surface, kWhite);
  EXPECT_LE(upperLeft.right, 41);
  EXPECT_LE(upperLeft.bottom, 41);
  EXPECT_NEAR(upperLeft.left, 20, 1);
  EXPECT_NEAR(upperLeft.top, 20, 1);
}

TEST_F(DrawContextTest, EllipsesFillTheirBox) {
  context->setFillColor(kRedCColor);
  context->fillEllipse(CRect(10, 10, 50, 30));
  EXPECT_EQ(inkBounds(surface, kWhite), CRect(10, 10, 50, 30));
  EXPECT_EQ(pixelAt(surface, 30, 20), kRed);
  // Just inside the box corner lies outside the ellipse's curve.
  EXPECT_EQ(pixelAt(surface, 11, 11), kWhite);  // corners stay outside
}

TEST_F(DrawContextTest, OnlyAntialiasedModeBlendsEdges) {
  auto distinctColours = [&](CDrawMode mode) {
    clear();
    context->setDrawMode(mode);
    context->setFrameColor(kBlackCColor);
    context->moveTo(CPoint(5, 5));
    context->lineTo(CPoint(90, 40));
    std::set<std::uint32_t> colours;
    // Only the top 50 rows are counted, which is enough to hold the whole line from (5, 5) to (90,
    // 40).
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 100; ++x) colours.insert(pixelAt(surface, x, y));
    return colours.size();
  };
  // Aliased mode gives black and white only. Antialiased mode adds intermediate shades along the
  // edge.
  EXPECT_EQ(distinctColours(kAliasedDrawMode), 2u);
  EXPECT_GT(distinctColours(kAntialiasedDrawMode), 2u);
}

TEST_F(DrawContextTest, DrawPointLightsOnePixelAndRestoresThePen) {
  context->setFrameColor(kBlueCColor);
  context->setLineWidth(5);
  context->drawPoint(CPoint(40, 40), kRedCColor);
  // A line width of 5 still lights a single pixel.
  EXPECT_EQ(countPixels(surface, CRect(0, 0, 100, 100), kRed), 1);
  const CRect ink = inkBounds(surface, kWhite);
  EXPECT_EQ(ink.left, 40);
  EXPECT_NEAR(ink.top, 40, 1);
  // The earlier frame colour and line width are both back after the call.
  EXPECT_EQ(context->getFrameColor(), kBlueCColor);
  EXPECT_EQ(context->getLineWidth(), 5);
}

TEST_F(DrawContextTest, BytesCairoWouldRefuseAreDrawnAsLatin1AndDrawingGoesOn) {
  // A surrogate, an overlong form, a code point past U+10FFFF and a
  // noncharacter: each would stop the cairo context for good.
  const char* labels[] = {"a\xED\xA0\x80", "a\xE0\x80\x80", "a\xF4\x90\x80\x80", "a\xEF\xBF\xBE"};
  for (const char* label : labels) {
    clear();
    context->setFontColor(kBlackCColor);
    // A wider result than "a" alone shows the invalid bytes were drawn as characters, not dropped.
    EXPECT_GT(context->getStringWidth(label), context->getStringWidth("a")) << label;
    context->drawString(label, CRect(0, 0, 100, 20), 0, kAlignLeft);
    EXPECT_FALSE(inkBounds(surface, kWhite).isEmpty()) << label;
    context->setFillColor(kRedCColor);
    // A plain fill after the text shows the context still draws.
    context->fillRect(CRect(0, 50, 10, 60));
    EXPECT_EQ(pixelAt(surface, 5, 55), kRed) << label;
  }
}

TEST_F(DrawContextTest, AbsurdTextSizeDrawsNothingAndSpoilsNoLaterText) {
  // FreeType cannot scale to this; cairo would then fail the font face shared
  // by every context of the process.
  context->setFont(kFontSystem, 100000, 0);
  // At this size text measures 0 and draws no ink.
  EXPECT_EQ(context->getStringWidth("x"), 0);
  context->drawString("x", CRect(0, 0, 100, 20));
  EXPECT_TRUE(inkBounds(surface, kWhite).isEmpty());

  context->setFont(kFontSystem, 12, 0);
  EXPECT_GT(context->getStringWidth("x"), 0);
  cairo_surface_t* other = filledSurface(20, 20, kWhiteCColor);
  auto* second = new CDrawContext(nullptr, other, nullptr);
  // A second context, made afterwards on another surface, still measures text, so the shared font
  // face is unharmed.
  EXPECT_GT(second->getStringWidth("x"), 0);
  second->forget();
  cairo_surface_destroy(other);
}

TEST_F(DrawContextTest, DrawingGoesOnAfterCairoMetAnError) {
  // Whatever a drawing did inside the bracket, a cairo error must not stop
  // every later drawing on this context.
  cairo_t* cr = context->beginCairo();
  ASSERT_NE(cr, nullptr);
  // A zero scale makes cairo's matrix non-invertible, an error state cairo keeps for the rest of
  // that context's life.
  cairo_scale(cr, 0, 0);
  context->releaseCairo(cr);
  context->setFillColor(kRedCColor);
  context->fillRect(CRect(0, 50, 10, 60));
  EXPECT_EQ(pixelAt(surface, 5, 55), kRed);
  context->setFontColor(kBlackCColor);
  EXPECT_GT(context->getStringWidth("x"), 0);
}

TEST_F(DrawContextTest, ArcAnglesThatAreNotFiniteDrawNothingAndLongSweepsOneTurn) {
  context->setFrameColor(kRedCColor);
  const CRect box(20, 20, 60, 60);
  context->drawArc(box, NAN, 90.0f, kDrawStyleStroked);
  context->drawArc(box, 0.0f, INFINITY, kDrawStyleStroked);
  // Both calls, one with NaN and one with infinity, leave the surface white.
  EXPECT_TRUE(inkBounds(surface, kWhite).isEmpty());

  auto arcPixels = [&](float start, float end) {
    clear();
    context->setFrameColor(kRedCColor);
    context->drawArc(box, start, end, kDrawStyleStroked);
    return countPixels(surface, CRect(0, 0, 100, 100), kRed);
  };
  const int oneTurn = arcPixels(0.0f, 360.0f);
  EXPECT_GT(oneTurn, 100);
  // Sweeps longer than one turn draw the same pixels as 0 to 360.
  EXPECT_EQ(arcPixels(0.0f, 720.0f), oneTurn);
  EXPECT_EQ(arcPixels(0.0f, 1e30f), oneTurn);  // returns at once instead of winding for ever
  // Angles a whole number of turns apart draw the same pixels, so 720 to 810 matches 0 to 90.
  EXPECT_EQ(arcPixels(720.0f, 810.0f), arcPixels(0.0f, 90.0f));
}

TEST(DrawContextWithoutSurface, DoesNothingAndMeasuresZero) {
  // Without a surface every drawing call does nothing, measurements return 0, and a null string is
  // accepted.
  CDrawContext* context = new CDrawContext(nullptr, nullptr, nullptr);
  EXPECT_EQ(context->getStringWidth("text"), 0);
  context->fillRect(CRect(0, 0, 10, 10));
  context->drawString("text", CRect(0, 0, 10, 10));
  context->drawString(nullptr, CRect(0, 0, 10, 10));
  EXPECT_EQ(context->getMouseButtons(), 0);
  context->forget();
}

TEST(OffscreenContext, StartsInItsBackgroundAndCopiesOntoATarget) {
  auto* offscreen = new COffscreenContext(nullptr, 20, 10, kRedCColor);
  ASSERT_NE(offscreen->getSurface(), nullptr);
  // A new 20 x 10 buffer starts entirely in its background colour: 200 pixels.
  EXPECT_EQ(countPixels(offscreen->getSurface(), CRect(0, 0, 20, 10), kRed), 200);
  offscreen->setFillColor(kBlueCColor);
  offscreen->fillRect(CRect(10, 0, 20, 10));  // right half blue

  cairo_surface_t* screen = filledSurface(100, 100, kWhiteCColor);
  auto* target = new CDrawContext(nullptr, screen, nullptr);
  target->offset = CPoint(3, 4);
  offscreen->copyFrom(target, CRect(30, 40, 50, 50), CPoint(0, 0));
  // The rectangle (30, 40, 50, 50) plus the target offset (3, 4) lands at (33, 44, 53, 54).
  EXPECT_EQ(inkBounds(screen, kWhite), CRect(33, 44, 53, 54));
  EXPECT_EQ(pixelAt(screen, 33, 44), kRed);
  // Screen (52, 53) maps to buffer (19, 9), in the blue right half.
  EXPECT_EQ(pixelAt(screen, 52, 53), kBlue);

  // A source offset picks the part of the buffer that lands on the rectangle.
  cairo_surface_t* second = filledSurface(100, 100, kWhiteCColor);
  auto* secondTarget = new CDrawContext(nullptr, second, nullptr);
  offscreen->copyFrom(secondTarget, CRect(0, 0, 10, 10), CPoint(10, 0));
  // A source offset of (10, 0) starts at the blue half, so all 100 copied pixels are blue.
  EXPECT_EQ(countPixels(second, CRect(0, 0, 10, 10), kBlue), 100);
  EXPECT_EQ(inkBounds(second, kWhite), CRect(0, 0, 10, 10));

  // copyTo on a plain buffer leaves it unchanged.
  CRect area(0, 0, 20, 10);
  offscreen->copyTo(target, area, CPoint(0, 0));
  // This buffer is not built on a bitmap, so copyTo leaves it unchanged.
  EXPECT_EQ(pixelAt(offscreen->getSurface(), 0, 0), kRed);

  secondTarget->forget();
  target->forget();
  offscreen->forget();
  cairo_surface_destroy(second);
  cairo_surface_destroy(screen);
}

TEST(OffscreenContext, CopyToWritesIntoTheBitmapItWasBuiltOn) {
  CFrame* frame = new CFrame(CRect(0, 0, 10, 10), "", nullptr);
  auto* bitmap = new CBitmap(*frame, 30, 20);
  auto* offscreen = new COffscreenContext(nullptr, bitmap, false);
  // The offscreen context draws into a buffer separate from the bitmap's own pixels.
  ASSERT_NE(offscreen->getSurface(), bitmap->getHandle());

  cairo_surface_t* screen = filledSurface(100, 100, kWhiteCColor);
  auto* source = new CDrawContext(nullptr, screen, nullptr);
  source->setFillColor(kRedCColor);
  source->fillRect(CRect(50, 40, 60, 45));
  source->offset = CPoint(40, 30);
  // Plus the source offset (40, 30), this area is device (50, 40, 60, 45), the red block filled
  // above.
  CRect area(10, 10, 20, 15);  // the red block, in the source's view coordinates
  offscreen->copyTo(source, area, CPoint(5, 2));

  EXPECT_EQ(inkBounds(bitmap->getHandle(), 0), CRect(5, 2, 15, 7));
  // The area is copied into the bitmap at (5, 2): 10 x 5 = 50 red pixels.
  EXPECT_EQ(countPixels(bitmap->getHandle(), CRect(5, 2, 15, 7), kRed), 50);
  EXPECT_TRUE(inkBounds(offscreen->getSurface(), 0).isEmpty());  // its own buffer stays as it was

  // A bitmap without pixels of its own (decoded PNG, or none) takes nothing.
  auto* empty = new CBitmap();
  auto* onEmpty = new COffscreenContext(nullptr, empty, false);
  onEmpty->copyTo(source, area, CPoint(0, 0));
  // The bitmap has no pixels to write into, and the buffer still holds zero.
  EXPECT_EQ(pixelAt(onEmpty->getSurface(), 0, 0), 0u);

  onEmpty->forget();
  empty->forget();
  source->forget();
  cairo_surface_destroy(screen);
  offscreen->forget();
  bitmap->forget();
  frame->forget();
}

TEST(MouseQueries, ControlClickReadsAsRightButtonAlone) {
  auto platform = std::make_unique<HeadlessPlatform>(50, 50);
  HeadlessPlatform* pointer = platform.get();
  CFrame* frame = new CFrame(CRect(0, 0, 50, 50), std::move(platform), nullptr);
  CDrawContext* context = frame->createDrawContext();

  pointer->buttons = kMouseLeft | kModControl;
  // Control with the left button is reported as the right button. The left bit and the control bit
  // are both dropped.
  EXPECT_EQ(context->getMouseButtons(), kMouseRight);
  pointer->buttons = kMouseLeft | kModControl | kModShift;
  EXPECT_EQ(context->getMouseButtons(), kMouseRight | kModShift);
  pointer->buttons = kMouseLeft | kModCommand;
  // Command with the left button is reported unchanged.
  EXPECT_EQ(context->getMouseButtons(), kMouseLeft | kModCommand);

  pointer->pointer = CPoint(30, 20);
  context->screenOffset = CPoint(10, 5);
  CPoint where;
  context->getMouseLocation(where);
  // The pointer minus the context's screen offset: (30 - 10, 20 - 5) = (20, 15).
  EXPECT_EQ(where, CPoint(20, 15));
  context->forget();
  frame->forget();
}
