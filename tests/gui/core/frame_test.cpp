/*
 * Tests CFrame on a headless platform: when idle and draw repaint, how a modal view captures
 * mouse, wheel and key input, how invalidation reaches children, how draw contexts are tracked,
 * what the frame passes to its CFrameEditor, and how a frame gets its platform from a factory or
 * stays closed. Most tests use the fixture's 200 by 150 frame and read results from ViewProbe
 * counters or from pixels of the platform's drawing surface.
 */
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "gui/core/cview_container.h"
#include "gui/core/knob_mode.h"
#include "pixels.h"
#include "view_probe.h"

namespace {

// Records each call the frame forwards so tests can check the arguments; sizeWindow stores the
// requested size and answers with hostResizes as the host's reply.
class FakeEditor : public CFrameEditor {
 public:
  void beginEdit(std::int32_t index) override { begun = index; }
  void endEdit(std::int32_t index) override { ended = index; }
  void doIdleStuff() override { ++idles; }
  std::uint32_t getTicks() override { return 1234; }
  bool sizeWindow(long width, long height) override {
    askedWidth = width;
    askedHeight = height;
    return hostResizes;
  }
  std::int32_t begun = -1, ended = -1;
  int idles = 0;
  long askedWidth = 0, askedHeight = 0;
  bool hostResizes = false;
};

}  // namespace

TEST_F(FrameTest, IdleWaitsForTheFirstDrawAndAVisibleWindow) {
  auto* view = new ViewProbe(CRect(0, 0, 10, 10));
  frame->addView(view);
  EXPECT_TRUE(frame->isDirty());
  // Dirty but never drawn by the platform, the frame is expected not to paint on idle yet.
  frame->idle();
  EXPECT_EQ(view->draws, 0);

  frame->draw(static_cast<CDrawContext*>(nullptr));  // the platform's first draw
  EXPECT_EQ(view->draws, 1);
  view->setDirty(true);
  platform->visible = false;
  frame->idle();
  EXPECT_EQ(view->draws, 1);
  platform->visible = true;
  // updatesDisabled returns the previous setting: false here, true when switched off below; while
  // it is on, idle paints nothing.
  EXPECT_FALSE(frame->updatesDisabled(true));
  frame->idle();
  EXPECT_EQ(view->draws, 1);
  EXPECT_TRUE(frame->updatesDisabled(false));
  frame->idle();
  // Only after a first draw, with a visible window and updates enabled, does idle repaint the
  // dirty view, so the pixel inside it is expected red.
  EXPECT_EQ(view->draws, 2);
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 5, 5), argb(kRedCColor));
}

TEST_F(FrameTest, ModalViewTakesEveryClickAndOnlyOneIsAllowed) {
  auto* under = new ViewProbe(CRect(0, 0, 200, 150));
  auto* modal = new ViewProbe(CRect(50, 50, 100, 100));
  auto* second = new ViewProbe(CRect(0, 0, 10, 10));
  frame->addView(under);
  ASSERT_TRUE(frame->setModalView(modal));
  // Only one modal view may be set at a time; the second request is refused, and the first also
  // becomes the current view.
  EXPECT_FALSE(frame->setModalView(second));
  EXPECT_EQ(frame->getModalView(), modal);
  EXPECT_EQ(frame->getCurrentView(), modal);

  CPoint outside(10, 10), inside(60, 70);
  // 10,10 lies outside the modal view's 50..100 square, so the click is swallowed: not even the
  // full-size view underneath gets it.
  frame->mouse(nullptr, outside, kMouseLeft);
  EXPECT_TRUE(under->events.empty());
  EXPECT_TRUE(modal->events.empty());
  frame->mouse(nullptr, inside, kMouseLeft);
  EXPECT_EQ(modal->events.size(), 1u);
  EXPECT_EQ(modal->lastPoint, CPoint(60, 70));

  // The wheel goes to the modal view too, in frame coordinates.
  EXPECT_TRUE(frame->onWheel(nullptr, CPoint(5, 5), kMouseWheelHorizontal, -1.0f));
  EXPECT_EQ(modal->lastEvent(), "wheel");
  EXPECT_EQ(modal->lastPoint, CPoint(5, 5));

  // Keys: the modal view is asked after the focus view.
  modal->keyResult = 3;
  VstKeyCode code{};
  EXPECT_EQ(frame->onKeyDown(code), 3);

  // Clearing succeeds, detaches the modal view and leaves its count at 1, so the test releases its
  // own reference; second was never added and is released the same way.
  EXPECT_TRUE(frame->setModalView(nullptr));
  EXPECT_FALSE(frame->isChild(modal));
  EXPECT_EQ(modal->getNbReference(), 1);
  modal->forget();
  second->forget();
}

TEST_F(FrameTest, RedrawOfANestedViewDrawsTheWholeFrame) {
  auto* direct = new ViewProbe(CRect(0, 0, 10, 10));
  auto* container = new CViewContainer(CRect(20, 20, 100, 100), frame);
  auto* nested = new ViewProbe(CRect(0, 0, 10, 10));
  frame->addView(direct);
  frame->addView(container);
  container->addView(nested);

  direct->redraw();
  EXPECT_EQ(direct->draws, 1);
  EXPECT_EQ(nested->draws, 0);
  // Redrawing a view inside a container repaints from the frame down, so direct is drawn a second
  // time too.
  nested->redraw();
  EXPECT_EQ(direct->draws, 2);
  EXPECT_EQ(nested->draws, 1);
}

TEST_F(FrameTest, InvalidateMarksTouchingChildrenOnly) {
  auto* near = new ViewProbe(CRect(0, 0, 10, 10));
  auto* far = new ViewProbe(CRect(100, 100, 110, 110));
  frame->addView(near);
  frame->addView(far);
  near->setDirty(false);
  far->setDirty(false);
  frame->invalidate(CRect(10, 10, 20, 20));  // touches near's corner
  EXPECT_TRUE(near->isDirty());
  // far, at 100..110, lies wholly outside the invalidated rectangle and stays clean.
  EXPECT_FALSE(far->isDirty());
}

TEST_F(FrameTest, DirtyFrameDrawsEverythingOnUpdate) {
  auto* a = new ViewProbe(CRect(0, 0, 10, 10));
  auto* b = new ViewProbe(CRect(20, 0, 30, 10));
  frame->addView(a);
  frame->addView(b);
  // The first draw paints each view once; marking the whole frame dirty makes the next idle paint
  // both again and clear the frame's flag.
  frame->draw(static_cast<CDrawContext*>(nullptr));
  frame->setDirty(true);
  frame->idle();
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 2);
  EXPECT_FALSE(frame->isDirty());
}

TEST_F(FrameTest, ContextsRegisterWithTheFrameWhileTheyLive) {
  CDrawContext* context = frame->createDrawContext();
  EXPECT_EQ(frame->getCurrentContext(), context);
  // A second request while a context is current hands back the same object; each request gets its
  // own forget, and only after both is there no current context.
  CDrawContext* same = frame->createDrawContext();
  EXPECT_EQ(same, context);
  same->forget();
  context->forget();
  EXPECT_EQ(frame->getCurrentContext(), nullptr);
}

TEST(FrameEditor, ForwardsEditsTicksAndResizing) {
  FakeEditor editor;
  auto headless = std::make_unique<HeadlessPlatform>(100, 100);
  HeadlessPlatform* platform = headless.get();
  auto* frame = new CFrame(CRect(0, 0, 100, 100), std::move(headless), &editor);
  frame->beginEdit(4);
  frame->endEdit(5);
  frame->doIdleStuff();
  EXPECT_EQ(editor.begun, 4);
  EXPECT_EQ(editor.ended, 5);
  EXPECT_EQ(editor.idles, 1);
  EXPECT_EQ(frame->getTicks(), 1234u);
  // The knob mode is the process's, whatever the editor says.
  gProcessKnobMode = 2;
  EXPECT_EQ(frame->getKnobMode(), 2);
  gProcessKnobMode = 0;
  EXPECT_EQ(frame->getKnobMode(), 0);
  EXPECT_EQ(frame->getEditor(), &editor);
  EXPECT_EQ(frame->getSystemWindow(), nullptr);  // a given platform is no host window

  // Asking for the current size is refused as no change; a new size with a host that does not
  // resize is applied by the frame itself, widening the surface to 120 and marking the frame
  // dirty.
  EXPECT_FALSE(frame->setSize(100, 100));
  EXPECT_TRUE(frame->setSize(120, 90));
  CRect size;
  frame->getViewSize(size);
  EXPECT_EQ(size, CRect(0, 0, 120, 90));
  EXPECT_EQ(cairo_image_surface_get_width(platform->drawingSurface()), 120);
  EXPECT_TRUE(frame->isDirty());

  editor.hostResizes = true;
  // When the host accepts, the frame passes the size to sizeWindow and takes it on as well.
  EXPECT_TRUE(frame->setSize(140, 80));
  EXPECT_EQ(editor.askedWidth, 140);
  frame->getViewSize(size);
  EXPECT_EQ(size, CRect(0, 0, 140, 80));

  frame->setCursor(kHandCursorType);
  EXPECT_EQ(platform->cursor, kHandCursorType);
  EXPECT_TRUE(platform->dropActive);
  frame->forget();
}

TEST(FrameWindow, BuiltThroughThePlatformFactoryOrLeftClosed) {
  // Static so the captureless factory lambda can record the platform it makes.
  static HeadlessPlatform* made = nullptr;
  setFramePlatformFactory(
      [](CFrame& frame, void*, PlatformStatus&) -> std::unique_ptr<CFramePlatform> {
        auto platform = std::make_unique<HeadlessPlatform>(frame.getWidth(), frame.getHeight());
        made = platform.get();
        return platform;
      });
  int window = 0;
  auto* onWindow = new CFrame(CRect(5, 5, 65, 45), &window, nullptr);
  EXPECT_TRUE(onWindow->isOpen());
  ASSERT_EQ(onWindow->getPlatform(), made);
  EXPECT_EQ(onWindow->getSystemWindow(), &window);
  CRect size;
  // Only the rectangle's size is kept: 65 - 5 by 45 - 5 gives 0,0,60,40.
  EXPECT_EQ(onWindow->getViewSize(size), CRect(0, 0, 60, 40));
  onWindow->forget();
  // Cleared so later frames get no platform from it, which leaves the next frame closed.
  setFramePlatformFactory(nullptr);

  auto* closed = new CFrame(CRect(0, 0, 10, 10), "title", nullptr);
  EXPECT_FALSE(closed->isOpen());
  EXPECT_FALSE(closed->open());
  EXPECT_FALSE(closed->setSize(20, 20));
  closed->idle();  // does nothing
  closed->forget();
}

TEST_F(FrameTest, PlatformDrawOfPartOfADirtyFrameKeepsItDirty) {
  auto* view = new ViewProbe(CRect(0, 0, 200, 150));
  frame->addView(view);
  frame->setDirty(true);
  const CRect part(0, 0, 50, 50);
  // Drawing only the 0..50 corner of a dirty frame ends the first-draw wait but keeps the frame
  // dirty: 10,10 is painted while 60,60 is still zero.
  frame->platformDraw(nullptr, &part);
  EXPECT_FALSE(frame->isFirstDrawPending());
  EXPECT_TRUE(frame->isDirty());
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 10, 10), argb(kRedCColor));
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 60, 60), 0u);

  frame->platformDraw(nullptr, nullptr);
  EXPECT_FALSE(frame->isDirty());
  EXPECT_EQ(pixelAt(platform->drawingSurface(), 60, 60), argb(kRedCColor));

  frame->platformMouse(CPoint(20, 30), kMouseLeft | kModShift);
  EXPECT_EQ(view->lastPoint, CPoint(20, 30));
  EXPECT_EQ(view->lastButtons, kMouseLeft | kModShift);
  frame->platformWheel(CPoint(40, 50), kMouseWheelVertical, 3.0f);
  EXPECT_EQ(view->lastEvent(), "wheel");
  view->forget();
}
