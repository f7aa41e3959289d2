/*
 * Checks how containers and the frame draw child views. The cases covered are paint order,
 * clipping, transparency, partial redraws and dirty flags, idle updates, full-redraw mode,
 * offscreen buffers and background bitmaps. FrameTest provides the frame and a headless platform.
 * Its drawing surface is read through screen() and, in one test, through the rectangles the
 * platform records as presented. The children are ViewProbe objects whose colour and draws counter
 * the tests set and read. Two small subclasses let the tests observe behaviour: one counts update
 * calls, and one answers to the scroll-container type name.
 */
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "gui/core/cbitmap.h"
#include "gui/core/coffscreen_context.h"
#include "gui/core/cview_container.h"
#include "image_files.h"
#include "pixels.h"
#include "view_probe.h"

namespace {

const std::uint32_t kGrey = argb(kGreyCColor);
const std::uint32_t kRed = argb(kRedCColor);
const std::uint32_t kGreen = argb(kGreenCColor);
const std::uint32_t kBlue = argb(kBlueCColor);
const std::uint32_t kYellow = argb(kYellowCColor);
const std::uint32_t kBlack = argb(kBlackCColor);

class CountingContainer : public CViewContainer {
 public:
  using CViewContainer::CViewContainer;
  // Counts before delegating, so a test can tell a targeted update of this container from a whole
  // redraw of it.
  void update(CDrawContext* context) override {
    ++updates;
    CViewContainer::update(context);
  }
  int updates = 0;
};

class ScrollContainer : public CViewContainer {
 public:
  using CViewContainer::CViewContainer;
  bool isTypeOf(const char* name) const override {
    // A null name is compared as an empty string rather than passed to std::string. Every other
    // name goes on to the base class.
    return std::string(name ? name : "") == "CScrollContainer" || CViewContainer::isTypeOf(name);
  }
};

class ContainerDrawTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // With a grey frame background, pixels no child painted can be told apart from the children's
    // colours.
    frame->setBackgroundColor(kGreyCColor);
  }
  cairo_surface_t* screen() const { return platform->drawingSurface(); }
  void drawAll() {
    // A fresh context for each full draw, released as soon as the frame has drawn.
    CDrawContext* context = frame->createDrawContext();
    frame->draw(context);
    context->forget();
  }
};

}  // namespace

TEST_F(ContainerDrawTest, ChildrenDrawInOrderClippedToTheirContainer) {
  auto* container = new CViewContainer(CRect(10, 10, 110, 110), frame);
  container->setBackgroundColor(kBlueCColor);
  frame->addView(container);
  auto* red = new ViewProbe(CRect(0, 0, 50, 50), kRedCColor);
  // Inside the container at (10, 10), this child covers screen (40, 40) to (160, 160), so the
  // container's clip cuts it at 110.
  auto* green = new ViewProbe(CRect(30, 30, 150, 150), kGreenCColor);  // reaches past the container
  container->addView(red);
  container->addView(green);
  drawAll();

  EXPECT_EQ(pixelAt(screen(), 20, 20), kRed);
  EXPECT_EQ(pixelAt(screen(), 50, 50), kGreen);  // the later child is on top
  EXPECT_EQ(pixelAt(screen(), 100, 15), kBlue);
  EXPECT_EQ(pixelAt(screen(), 109, 109), kGreen);
  EXPECT_EQ(pixelAt(screen(), 110, 110), kGrey);  // clipped at the container's edge
  EXPECT_EQ(pixelAt(screen(), 5, 5), kGrey);
  EXPECT_FALSE(frame->isDirty());
  EXPECT_FALSE(green->isDirty());
}

TEST_F(ContainerDrawTest, TransparentContainerWithoutBitmapPaintsNothing) {
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), frame);
  container->setBackgroundColor(kBlueCColor);
  container->setTransparency(true);
  frame->addView(container);
  drawAll();
  EXPECT_EQ(pixelAt(screen(), 50, 50), kGrey);
}

TEST_F(ContainerDrawTest, PartialRedrawLeavesAPartlyDrawnDirtyChildDirty) {
  auto* inside = new ViewProbe(CRect(0, 0, 20, 20), kRedCColor);
  auto* straddling = new ViewProbe(CRect(30, 0, 80, 20), kGreenCColor);
  auto* outside = new ViewProbe(CRect(100, 0, 120, 20), kBlueCColor);
  frame->addView(inside);
  frame->addView(straddling);
  frame->addView(outside);
  // The area (0, 0, 50, 30) holds the first child whole, the second only up to x = 50, and the
  // third not at all.
  frame->drawRect(nullptr, CRect(0, 0, 50, 30));
  EXPECT_FALSE(inside->isDirty());
  EXPECT_TRUE(straddling->isDirty());
  EXPECT_EQ(outside->draws, 0);
  EXPECT_EQ(pixelAt(screen(), 49, 10), kGreen);
  // Nothing has painted this pixel yet, so it still holds zero rather than the grey background.
  EXPECT_EQ(pixelAt(screen(), 50, 10), 0u);  // not drawn yet

  // A scrolling container accepts the partial draw.
  auto* scroller = new ScrollContainer(CRect(0, 40, 200, 100), frame);
  frame->addView(scroller);
  auto* scrolled = new ViewProbe(CRect(30, 0, 80, 20));
  scroller->addView(scrolled);
  // In screen terms the child covers (30, 40, 80, 60) and is only half inside this area. Because
  // its container reports the scroll type, the child is still drawn and marked clean.
  frame->drawRect(nullptr, CRect(0, 40, 50, 100));
  EXPECT_EQ(scrolled->draws, 1);
  EXPECT_FALSE(scrolled->isDirty());
}

TEST_F(ContainerDrawTest, IdleUpdateRedrawsOnlyTheDirtyChild) {
  auto* a = new ViewProbe(CRect(0, 0, 50, 50), kRedCColor);
  auto* b = new ViewProbe(CRect(60, 0, 110, 50), kGreenCColor);
  auto* c = new ViewProbe(CRect(120, 0, 170, 50), kBlueCColor);
  frame->addView(a);
  frame->addView(b);
  frame->addView(c);
  drawAll();
  // Presentation records from the first full draw are cleared, so the check below sees only what
  // idle presents.
  platform->presented.clear();

  b->colour = kYellowCColor;
  b->setDirty(true);
  frame->idle();
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 2);
  EXPECT_EQ(c->draws, 1);
  EXPECT_EQ(pixelAt(screen(), 80, 25), kYellow);
  // Only the changed child's rectangle is presented. Neither of its neighbours is drawn again.
  EXPECT_EQ(platform->presented, (std::vector<CRect>{CRect(60, 0, 110, 50)}));
  EXPECT_FALSE(frame->isDirty());

  // Nothing dirty: nothing drawn, nothing presented.
  platform->presented.clear();
  frame->idle();
  EXPECT_TRUE(platform->presented.empty());
  EXPECT_EQ(b->draws, 2);
}

TEST_F(ContainerDrawTest, NestedDirtyContainerIsUpdatedNotRedrawnWhole) {
  auto* outer = new CViewContainer(CRect(0, 0, 200, 150), frame);
  auto* inner = new CountingContainer(CRect(10, 10, 110, 110), frame);
  frame->addView(outer);
  outer->addView(inner);
  auto* dirtyLeaf = new ViewProbe(CRect(0, 0, 20, 20), kRedCColor);
  auto* cleanLeaf = new ViewProbe(CRect(50, 50, 90, 90), kGreenCColor);
  inner->addView(dirtyLeaf);
  inner->addView(cleanLeaf);
  drawAll();

  dirtyLeaf->colour = kYellowCColor;
  dirtyLeaf->setDirty(true);
  // Marking a leaf dirty makes the outer container report dirty too, which is what lets idle find
  // it.
  EXPECT_TRUE(outer->isDirty());
  frame->idle();
  EXPECT_EQ(inner->updates, 1);
  EXPECT_EQ(dirtyLeaf->draws, 2);
  // cleanLeaf's count stays at 1, so the inner container was reached through update rather than
  // redrawn whole.
  EXPECT_EQ(cleanLeaf->draws, 1);  // a whole redraw of inner would have drawn it again
  EXPECT_EQ(pixelAt(screen(), 15, 15), kYellow);
}

TEST_F(ContainerDrawTest, FullRedrawModeDrawsTheWholeContainer) {
  auto* container = new CViewContainer(CRect(0, 0, 200, 150), frame);
  container->setMode(kFullRedrawMode);
  frame->addView(container);
  auto* dirtyLeaf = new ViewProbe(CRect(0, 0, 20, 20));
  auto* cleanLeaf = new ViewProbe(CRect(50, 50, 90, 90));
  container->addView(dirtyLeaf);
  container->addView(cleanLeaf);
  drawAll();
  dirtyLeaf->setDirty(true);
  frame->idle();
  // In full-redraw mode one dirty child is enough for idle to redraw every child of the container.
  EXPECT_EQ(cleanLeaf->draws, 2);
}

TEST_F(ContainerDrawTest, DirtyChildOutsideTheContainerDoesNotMakeItDirty) {
  auto* container = new CViewContainer(CRect(0, 0, 50, 50), frame);
  frame->addView(container);
  auto* away = new ViewProbe(CRect(60, 60, 80, 80));
  container->addView(away);
  container->setDirty(false);
  // The child lies beyond the container's 50 x 50 area, so marking it dirty does not make the
  // container dirty.
  away->setDirty(true);
  EXPECT_FALSE(container->isDirty());
  auto* near = new ViewProbe(CRect(40, 40, 80, 80));
  container->addView(near);
  // This child overlaps the container, and after it is added the container reports dirty.
  EXPECT_TRUE(container->isDirty());
}

TEST_F(ContainerDrawTest, OffscreenContainerDrawsThroughItsBuffer) {
  auto* container = new CViewContainer(CRect(20, 20, 120, 100), frame);
  container->setBackgroundColor(kBlueCColor);
  container->useOffscreen(true);
  // The buffer is made only when the container is attached to the frame, at the container's width
  // of 100.
  EXPECT_EQ(container->getOffscreenContext(), nullptr);  // made when attached
  frame->addView(container);
  ASSERT_NE(container->getOffscreenContext(), nullptr);
  EXPECT_EQ(container->getOffscreenContext()->getWidth(), 100);
  auto* child = new ViewProbe(CRect(10, 10, 40, 40), kRedCColor);
  container->addView(child);
  drawAll();
  EXPECT_EQ(pixelAt(screen(), 25, 25), kBlue);
  // The child at (10, 10) inside the container at (20, 20) lands at screen (30, 30).
  EXPECT_EQ(pixelAt(screen(), 35, 35), kRed);
  EXPECT_EQ(pixelAt(screen(), 119, 99), kBlue);
  EXPECT_EQ(pixelAt(screen(), 120, 100), kGrey);

  // A partial redraw copies back only the updated area.
  child->colour = kGreenCColor;
  // The screen is painted black first, so any pixel the partial redraw does not copy back stays
  // black.
  cairo_t* cr = cairo_create(screen());
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  frame->drawRect(nullptr, CRect(30, 30, 45, 45));
  EXPECT_EQ(pixelAt(screen(), 35, 35), kGreen);
  EXPECT_EQ(pixelAt(screen(), 30, 30), kGreen);
  EXPECT_EQ(pixelAt(screen(), 29, 29), kBlack);
  EXPECT_EQ(pixelAt(screen(), 45, 45), kBlack);

  // Resizing renews the buffer; switching off drops it; removal drops it too.
  CRect bigger(20, 20, 140, 100);
  // The buffer is recreated to follow the new width of 120.
  container->setViewSize(bigger);
  EXPECT_EQ(container->getOffscreenContext()->getWidth(), 120);
  container->useOffscreen(false);
  EXPECT_EQ(container->getOffscreenContext(), nullptr);
  container->useOffscreen(true);
  drawAll();
  EXPECT_NE(container->getOffscreenContext(), nullptr);
  // false keeps the container alive after removal, so it is released with forget below.
  frame->removeView(container, false);
  EXPECT_EQ(container->getOffscreenContext(), nullptr);
  container->forget();
}

TEST_F(ContainerDrawTest, BackgroundBitmapIsLaidAtTheTopLeftAndOnlyTheRectIsPainted) {
  TestBundle bundle;
  bundle.add("bmp00020.png",
             makePng(100, 100, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF00FF00u; }));
  auto* bitmap = new CBitmap(20);
  ASSERT_TRUE(bitmap->isLoaded());
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), frame, bitmap);
  // An offset of 10 shifts the bitmap so that screen x 39 shows bitmap x 49, the last red column.
  container->setBackgroundOffset(CPoint(10, 0));
  frame->addView(container);
  CDrawContext* context = frame->createDrawContext();
  CRect area(35, 0, 45, 10);
  container->drawBackgroundRect(context, area);
  context->forget();
  // Only the rectangle passed in is painted. Everything else on the screen still holds zero.
  EXPECT_EQ(inkBounds(screen(), 0), area);
  EXPECT_EQ(pixelAt(screen(), 39, 5), kRed);    // bitmap x 49
  EXPECT_EQ(pixelAt(screen(), 40, 5), kGreen);  // bitmap x 50
  bitmap->forget();
}
