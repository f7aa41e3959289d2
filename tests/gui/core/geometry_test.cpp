/*
 * Pins down the value types under the view tree: CRect containment, emptiness and clipping,
 * rounding between points and device pixels, the units of convertPoint2Angle, CColor constants and
 * 16-bit colour conversion, legacy Rect conversion, and CReferenceCounter destroying on the last
 * forget.
 */
#include <gtest/gtest.h>

#include "gui/core/ccolor.h"
#include "gui/core/crect.h"
#include "gui/core/creference_counter.h"
#include "gui/core/device_pixels.h"
#include "gui/core/legacy_records.h"
#include "gui/core/point_angle.h"

TEST(Rect, PointInsideExcludesRightAndBottomEdges) {
  const CRect r(10, 20, 30, 40);
  EXPECT_TRUE(r.pointInside(CPoint(10, 20)));
  // 29,39 is the last point inside a 10,20,30,40 rectangle, since the right and bottom edges are
  // outside.
  EXPECT_TRUE(r.pointInside(CPoint(29, 39)));
  EXPECT_FALSE(r.pointInside(CPoint(30, 25)));
  EXPECT_FALSE(r.pointInside(CPoint(15, 40)));
  EXPECT_FALSE(r.pointInside(CPoint(9, 25)));
}

TEST(Rect, EmptyWhenFlatOrInverted) {
  EXPECT_TRUE(CRect(5, 0, 5, 10).isEmpty());
  EXPECT_TRUE(CRect(0, 5, 10, 5).isEmpty());
  EXPECT_TRUE(CRect(10, 0, 0, 10).isEmpty());
  EXPECT_FALSE(CRect(0, 0, 1, 1).isEmpty());
}

TEST(Rect, BoundClipsAndCollapsesDisjointRectanglesOntoTheEdges) {
  CRect overlapping(0, 0, 50, 50);
  EXPECT_EQ(overlapping.bound(CRect(10, 20, 100, 30)), CRect(10, 20, 50, 30));

  CRect right(200, 10, 300, 20);
  right.bound(CRect(0, 0, 100, 100));
  // Disjoint from the bound, the rectangle keeps its left of 200 and its right is pulled onto it,
  // giving width 0 rather than an inverted rectangle.
  EXPECT_EQ(right, CRect(200, 10, 200, 20));
  EXPECT_EQ(right.width(), 0);

  CRect below(10, 200, 20, 300);
  below.bound(CRect(0, 0, 100, 100));
  EXPECT_EQ(below, CRect(10, 200, 20, 200));
}

TEST(Rect, OffsetAndMoveKeepTheSize) {
  CRect r(1, 2, 11, 22);
  r.offset(5, -2);
  EXPECT_EQ(r, CRect(6, 0, 16, 20));
  r.moveTo(CPoint(100, 200));
  EXPECT_EQ(r, CRect(100, 200, 110, 220));
}

// Each quantity rounds its own way at 150 %, where a point's edge falls
// inside a pixel: the pointer lies in the point holding it, drawing covers
// every pixel it touches, an exposure every point it touches, a window's size
// is the nearest pixel, and a monitor gives only points wholly on it.
TEST(DevicePixels, EachKindOfQuantityRoundsItsOwnWayAtPixelEdges) {
  EXPECT_EQ(pixelToPoint(2, 1.5), 1);  // 1.33
  EXPECT_EQ(pixelToPoint(1, 1.5), 0);  // 0.67
  // Negative positions round down too: -1 / 1.5 = -0.67 gives -1, not 0.
  EXPECT_EQ(pixelToPoint(-1, 1.5), -1);
  EXPECT_EQ(pixelToPoint(399, 2.0), 199);
  EXPECT_EQ(pointsToPixels(375, 1.5), 563);  // 562.5, half away from zero
  // pixelsCovering takes 1 x 1.5 = 1.5 down to 1 and 4.5 up to 5; pointsCovering takes 1 / 1.5 =
  // 0.67 down to 0 and 2.67 up to 3; pointsInside goes inward to 1 and 2; pixelsRounded takes 1.5
  // to 2 and 4.5 to 5.
  EXPECT_EQ(pixelsCovering(CRect(1, 1, 3, 3), 1.5), CRect(1, 1, 5, 5));
  EXPECT_EQ(pointsCovering(CRect(1, 1, 4, 4), 1.5), CRect(0, 0, 3, 3));
  EXPECT_EQ(pointsInside(CRect(1, 1, 4, 4), 1.5), CRect(1, 1, 2, 2));
  EXPECT_EQ(pixelsRounded(CRect(1, 1, 3, 3), 1.5), CRect(2, 2, 5, 5));
}

TEST(PointAngle, AxisDirectionsAndEqualPoints) {
  CPoint c(50, 50);
  CPoint above(50, 10), below(50, 90), left(10, 50), right(90, 50), same(50, 50);
  // Angles run counter-clockwise from the right, a quarter turn being 5760 and a full turn 23040;
  // equal points give 17280, the same as straight down.
  EXPECT_EQ(convertPoint2Angle(c, above), 5760);
  EXPECT_EQ(convertPoint2Angle(c, below), 17280);
  EXPECT_EQ(convertPoint2Angle(c, left), 11520);
  EXPECT_EQ(convertPoint2Angle(c, right), 0);
  EXPECT_EQ(convertPoint2Angle(c, same), 17280);
}

TEST(PointAngle, DiagonalsFallIntoTheRightQuadrant) {
  CPoint c(0, 0);
  CPoint upRight(10, -10), upLeft(-10, -10), downLeft(-10, 10), downRight(10, 10);
  EXPECT_EQ(convertPoint2Angle(c, upRight), 2879);  // the literal factor falls just short of 2880
  EXPECT_EQ(convertPoint2Angle(c, upLeft), 11520 - 2879);
  EXPECT_EQ(convertPoint2Angle(c, downLeft), 11520 + 2879);
  EXPECT_EQ(convertPoint2Angle(c, downRight), 23040 - 2879);
}

TEST(Colors, ConstantsAndConversions) {
  EXPECT_EQ(kGreyCColor, (CColor{127, 127, 127, 255}));
  EXPECT_EQ(kTransparentCColor, (CColor{255, 255, 255, 0}));

  RGBColor rgb;
  CColor2RGBColor(kGreyCColor, rgb);
  // 127 widens to 127 x 257 = 32639.
  EXPECT_EQ(rgb.red, 32639);
  EXPECT_EQ(rgb.blue, 32639);

  CColor color{1, 2, 3, 77};
  // Back to 8 bits divides by 257 and drops the fraction: 65535 gives 255, 256 gives 0, 257 gives
  // 1.
  RGBColor2CColor(RGBColor{65535, 256, 257}, color);
  EXPECT_EQ(color, (CColor{255, 0, 1, 77}));  // alpha untouched
}

TEST(LegacyRect, ConversionsNormaliseAndTruncate) {
  Rect rect{};
  CRect2Rect(CRect(30, 40, 10, 20), rect);  // inverted input comes out normalised
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.right, 30);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.bottom, 40);

  CRect2Rect(CRect(0, 0, 70000, 10), rect);  // 70000 truncates to 4464
  // Only the low 16 bits survive: 70000 - 65536.
  EXPECT_EQ(rect.right, 4464);

  Rect negative{-5, -6, 7, 8};
  CRect back;
  Rect2CRect(negative, back);
  // The swapped values show Rect's brace order is top, left, bottom, right.
  EXPECT_EQ(back, CRect(-6, -5, 8, 7));
}

namespace {
// Counts its destruction through a reference to the test's counter, which stays readable after the
// object is gone.
struct Tracked : CReferenceCounter {
  explicit Tracked(int& destroyed) : destroyed(destroyed) {}
  ~Tracked() override { ++destroyed; }
  int& destroyed;
};
}  // namespace

TEST(ReferenceCounter, LastForgetDestroysOnce) {
  int destroyed = 0;
  auto* object = new Tracked(destroyed);
  // remember raises the count to 2, so the first forget only drops it to 1.
  object->remember();
  object->forget();
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(object->getNbReference(), 1);
  object->forget();
  EXPECT_EQ(destroyed, 1);
}
