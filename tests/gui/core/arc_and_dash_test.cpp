// Point-given arcs, filled arcs and dashed lines on an image surface.
#include <gtest/gtest.h>

#include "gui/core/cdraw_context.h"
#include "pixels.h"

namespace {

const std::uint32_t kWhite = argb(kWhiteCColor);
const std::uint32_t kRed = argb(kRedCColor);

// A context on a white 100 x 100 image, not tied to any frame.
class ShapeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    surface = filledSurface(100, 100, kWhiteCColor);
    context = new CDrawContext(nullptr, surface, nullptr);
    context->setFrameColor(kRedCColor);
  }
  void TearDown() override {
    context->forget();
    cairo_surface_destroy(surface);
  }
  void clear() {
    TearDown();
    SetUp();
  }

  cairo_surface_t* surface = nullptr;
  CDrawContext* context = nullptr;
};

const CRect kBox(10, 10, 90, 90);  // centre (50, 50), radius 40

}  // namespace

TEST_F(ShapeTest, PointArcWrapsWhenTheSecondAngleIsBelowTheFirst) {
  // The first point lies a fraction of a degree counter-clockwise of the
  // second (straight right): going counter-clockwise from the first to the
  // second is nearly a whole turn, not nothing.
  context->drawArc(kBox, CPoint(200, 49), CPoint(200, 50));
  const CRect nearlyFull = inkBounds(surface, kWhite);
  EXPECT_NEAR(nearlyFull.left, 10, 1);
  EXPECT_NEAR(nearlyFull.top, 10, 1);
  EXPECT_NEAR(nearlyFull.right, 90, 1);
  EXPECT_NEAR(nearlyFull.bottom, 90, 1);

  // From straight up to straight right: three quarters, through the left and
  // the bottom; the upper right quarter stays empty.
  clear();
  context->drawArc(kBox, CPoint(50, 0), CPoint(100, 50));
  const CRect threeQuarters = inkBounds(surface, kWhite);
  EXPECT_NEAR(threeQuarters.left, 10, 1);
  EXPECT_NEAR(threeQuarters.bottom, 90, 1);
  EXPECT_EQ(countPixels(surface, CRect(60, 10, 90, 40), kWhite), 30 * 30);
}

TEST_F(ShapeTest, FillArcFillsTheSegmentBetweenTheArcAndItsChordInTheFillColour) {
  context->setFrameColor(kBlueCColor);
  context->setFillColor(kRedCColor);
  // From straight up counter-clockwise to straight left: the upper left quarter,
  // closed by the chord x + y = 60.
  context->fillArc(kBox, CPoint(50, 0), CPoint(0, 50));
  EXPECT_EQ(pixelAt(surface, 25, 25), kRed);
  EXPECT_EQ(pixelAt(surface, 18, 40), kRed);
  EXPECT_EQ(pixelAt(surface, 40, 40), kWhite);  // beyond the chord
  EXPECT_EQ(pixelAt(surface, 75, 25), kWhite);  // the other quarters
  EXPECT_EQ(pixelAt(surface, 25, 75), kWhite);
  EXPECT_EQ(pixelAt(surface, 75, 75), kWhite);

  // Equal points: the whole ellipse.
  clear();
  context->setFillColor(kRedCColor);
  context->fillArc(kBox, CPoint(7, 7), CPoint(7, 7));
  EXPECT_EQ(pixelAt(surface, 50, 50), kRed);
  EXPECT_EQ(pixelAt(surface, 15, 50), kRed);
  EXPECT_EQ(pixelAt(surface, 85, 50), kRed);
  EXPECT_EQ(pixelAt(surface, 12, 12), kWhite);  // outside the ellipse, inside the box
}

TEST_F(ShapeTest, DashedLinesLeaveGapsAsLongAsTheLineIsWide) {
  auto inkedInRow = [this](int y, int from, int to) {
    int inked = 0;
    for (int x = from; x < to; ++x) inked += pixelAt(surface, x, y) != kWhite;
    return inked;
  };
  context->setLineStyle(kDashedLineStyle);
  context->setLineWidth(4);
  context->moveTo(CPoint(10, 20));
  context->lineTo(CPoint(90, 20));
  // Four pixels on, four off: half of the 80.
  EXPECT_NEAR(inkedInRow(20, 10, 90), 40, 4);
  EXPECT_EQ(pixelAt(surface, 11, 20), kRed);
  EXPECT_EQ(pixelAt(surface, 15, 20), kWhite);
  EXPECT_EQ(pixelAt(surface, 19, 20), kRed);

  context->setLineStyle(kSolidLineStyle);
  context->moveTo(CPoint(10, 40));
  context->lineTo(CPoint(90, 40));
  EXPECT_EQ(inkedInRow(40, 10, 90), 80);
}
