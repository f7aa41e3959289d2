// The idle redraw of dirty views: each path (a view's own update, a
// container's update and redrawRect, the frame's update) must draw the view
// where it is shown, over freshly painted background, and inside its bounds.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "gui/core/cview_container.h"
#include "pixels.h"
#include "view_probe.h"

namespace {

const std::uint32_t kGrey = argb(kGreyCColor);
const std::uint32_t kYellow = argb(kYellowCColor);
// Half-transparent red: drawn twice without the background painted again in
// between, it comes out a different colour.
const CColor kHalfRed{255, 0, 0, 128};

class RedrawTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame->setBackgroundColor(kGreyCColor);
  }
  std::uint32_t at(int x, int y) const { return pixelAt(platform->drawingSurface(), x, y); }
  void drawAll() {
    CDrawContext* context = frame->createDrawContext();
    frame->draw(context);
    context->forget();
  }
};

// A view that paints `spill` pixels beyond its bounds when it updates itself.
class SpillingView : public CView {
 public:
  using CView::CView;
  void draw(CDrawContext*) override { setDirty(false); }
  void update(CDrawContext* context) override {
    if (!isDirty()) return;
    context->setFillColor(kYellowCColor);
    context->fillRect(CRect(size.left - 10, size.top - 10, size.right + 10, size.bottom + 10));
    setDirty(false);
  }
};

}  // namespace

TEST_F(RedrawTest, NestedDirtyViewsRedrawWhereTheyAreShown) {
  // Neither container is at its parent's origin.
  auto* outer = new CViewContainer(CRect(30, 20, 180, 140), frame);
  auto* inner = new CViewContainer(CRect(10, 10, 110, 110), frame);
  outer->setBackgroundColor(kGreyCColor);
  frame->addView(outer);
  outer->addView(inner);
  auto* leaf = new ViewProbe(CRect(5, 5, 25, 25), kRedCColor);
  inner->addView(leaf);
  drawAll();

  // A dirty leaf: shown at (30 + 10 + 5, 20 + 10 + 5).
  leaf->colour = kYellowCColor;
  leaf->setDirty(true);
  frame->idle();
  EXPECT_EQ(at(46, 36), kYellow);
  EXPECT_EQ(at(64, 54), kYellow);
  EXPECT_EQ(at(16, 16), kGrey);  // where the frame-relative leaf would be

  // A dirty container: its background and children in place too.
  inner->setBackgroundColor(kBlueCColor);
  frame->idle();
  EXPECT_EQ(at(41, 31), argb(kBlueCColor));
  EXPECT_EQ(at(46, 36), kYellow);
  EXPECT_EQ(at(11, 11), kGrey);
}

TEST_F(RedrawTest, TransparentContainerHasItsParentPaintTheBackgroundFirst) {
  auto* outer = new CViewContainer(CRect(10, 10, 190, 140), frame);
  outer->setBackgroundColor(kBlueCColor);
  frame->addView(outer);
  auto* glass = new CViewContainer(CRect(20, 20, 120, 120), frame);
  glass->setTransparency(true);
  outer->addView(glass);
  auto* leaf = new ViewProbe(CRect(10, 10, 50, 50), kHalfRed);
  glass->addView(leaf);
  drawAll();
  const std::uint32_t once = at(50, 50);  // half red over blue

  leaf->setDirty(true);
  frame->idle();
  EXPECT_EQ(leaf->draws, 2);
  EXPECT_EQ(at(50, 50), once);  // not half red over half red over blue
}

TEST_F(RedrawTest, AViewsOwnUpdateRedrawsItsAreaWithTheBackground) {
  auto* leaf = new ViewProbe(CRect(10, 10, 60, 60), kHalfRed);
  frame->addView(leaf);
  drawAll();
  const std::uint32_t once = at(30, 30);

  leaf->setDirty(true);
  frame->idle();  // the frame calls the leaf's update
  EXPECT_EQ(leaf->draws, 2);
  EXPECT_EQ(at(30, 30), once);
}

TEST_F(RedrawTest, FrameUpdateClipsEachChildToItsBounds) {
  auto* spilling = new SpillingView(CRect(50, 50, 80, 80));
  frame->addView(spilling);
  drawAll();

  spilling->setDirty(true);
  frame->idle();
  EXPECT_EQ(at(50, 50), kYellow);
  EXPECT_EQ(at(79, 79), kYellow);
  EXPECT_EQ(at(45, 65), kGrey);
  EXPECT_EQ(at(85, 65), kGrey);
  EXPECT_EQ(at(65, 45), kGrey);
  EXPECT_EQ(at(65, 85), kGrey);
}
