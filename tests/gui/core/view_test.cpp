/*
 * Tests CView and CViewContainer on their own (attribute storage, reference-counted ownership of
 * children and background bitmaps, child order, type checks, hit geometry) and, through the
 * FrameTest fixture, how a frame dispatches mouse, key, wheel, drag and focus events down its
 * tree. Views are created with new and released with forget; addView takes a reference of its own,
 * so a freshly added view counts 2 until its creator lets go. ViewProbe records what reaches each
 * view, and the fixture's platform object supplies the pointer position and mouse buttons. Several
 * tests trace a point from frame coordinates into each parent's space and check that the context
 * offsets are put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "gui/core/cbitmap.h"
#include "gui/core/cview_container.h"
#include "view_probe.h"

namespace {

constexpr std::uint32_t kTextTag = 0x74746167;
constexpr std::uint32_t kNegativeTag = 0x6E656720;
constexpr std::uint32_t kNullTag = 0x6E756C6C;
constexpr std::uint32_t kMissingTag = 0x6E6F6E65;
constexpr std::uint32_t kNumberTag = 0x6E756D62;

// Only virt and modifier are set; value-initialising the rest leaves the character and any other
// field at zero.
VstKeyCode key(unsigned char virt, unsigned char modifier = 0) {
  VstKeyCode code{};
  code.virt = virt;
  code.modifier = modifier;
  return code;
}

// Asks for focus, so setFocusView and the Tab walk consider it; a plain ViewProbe is passed over.
class FocusProbe : public ViewProbe {
 public:
  explicit FocusProbe(const CRect& size) : ViewProbe(size) { setWantsFocus(true); }
};

}  // namespace

// The first setAttribute fixes the block at 8 bytes: a later 9-byte write fails, a 3-byte write
// overwrites only the leading bytes to give "XYZdefgh", and a read needs room for all 8 (7 fails,
// 16 succeeds and reports 8).
TEST(ViewAttributes, StoredSizeNeverGrowsAndBuffersMustFit) {
  CView* view = new CView(CRect(0, 0, 10, 10));
  const char first[] = "abcdefgh";
  ASSERT_TRUE(view->setAttribute(kTextTag, 8, first));
  EXPECT_FALSE(view->setAttribute(kTextTag, 9, "123456789"));
  EXPECT_TRUE(view->setAttribute(kTextTag, 3, "XYZ"));

  std::int32_t size = -1;
  ASSERT_TRUE(view->getAttributeSize(kTextTag, size));
  EXPECT_EQ(size, 8);  // the first size stays
  char buffer[16] = {};
  EXPECT_FALSE(view->getAttribute(kTextTag, 7, buffer, size));
  ASSERT_TRUE(view->getAttribute(kTextTag, sizeof buffer, buffer, size));
  EXPECT_EQ(size, 8);
  EXPECT_EQ(std::memcmp(buffer, "XYZdefgh", 8), 0);

  // Negative sizes and missing data are refused; unknown ids are absent.
  EXPECT_FALSE(view->setAttribute(kNegativeTag, -1, first));
  // Missing data is refused even with a positive size.
  EXPECT_FALSE(view->setAttribute(kNullTag, 4, nullptr));
  EXPECT_FALSE(view->getAttribute(kTextTag, -5, buffer, size));
  EXPECT_FALSE(view->getAttributeSize(kMissingTag, size));
  EXPECT_FALSE(view->getAttribute(kMissingTag, 16, buffer, size));

  // A second attribute lives beside the first.
  const std::int32_t number = 42;
  ASSERT_TRUE(view->setAttribute(kNumberTag, sizeof number, &number));
  std::int32_t read = 0;
  ASSERT_TRUE(view->getAttribute(kNumberTag, sizeof read, &read, size));
  EXPECT_EQ(read, 42);
  view->forget();  // frees every block (checked by the leak sanitizer)
}

// Trace: each child counts 2 after addView. Removing with false drops only the container's
// reference (kept 2 to 1, still alive); removing with true also forgets once more, so dropped at 2
// is destroyed.
TEST(ViewOwnership, RemoveWithAndWithoutForget) {
  int destroyed = 0;
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), nullptr);
  auto* kept = new ViewProbe(CRect(0, 0, 10, 10), kRedCColor, &destroyed);
  auto* dropped = new ViewProbe(CRect(0, 0, 10, 10), kRedCColor, &destroyed);
  container->addView(kept);
  container->addView(dropped);
  EXPECT_EQ(kept->getNbReference(), 2);
  EXPECT_EQ(kept->getParentView(), container);

  container->removeView(dropped, true);
  EXPECT_EQ(destroyed, 1);
  container->removeView(kept, false);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(kept->getNbReference(), 1);
  EXPECT_EQ(container->getNbViews(), 0);

  // Re-adding and closing the container drops both references.
  container->addView(kept);
  // kept is back at 2, and the container's destruction releases both references, bringing the
  // counter to 2.
  container->forget();
  EXPECT_EQ(destroyed, 2);
}

// Here the creator forgets first, so the container's reference is the only one; the counter must
// end at exactly 1 after the removal and at 2 after the container goes.
TEST(ViewOwnership, AViewHeldOnlyByItsContainerIsDestroyedOnce) {
  int destroyed = 0;
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), nullptr);
  auto* view = new ViewProbe(CRect(0, 0, 10, 10), kRedCColor, &destroyed);
  container->addView(view);
  view->forget();  // the creator let go; only the list holds it
  container->removeView(view, true);
  EXPECT_EQ(destroyed, 1);

  auto* other = new ViewProbe(CRect(0, 0, 10, 10), kRedCColor, &destroyed);
  container->addView(other);
  other->forget();
  container->forget();  // removeAll(true) in the destructor
  EXPECT_EQ(destroyed, 2);
}

// setBackground takes a reference (1 to 2) and marks the view dirty; the container constructor's
// bitmap argument takes another (3); setBackground(nullptr) and each owner's destruction give
// theirs back, leaving only the test's own.
TEST(ViewOwnership, BackgroundBitmapsAreRememberedAndForgotten) {
  auto* bitmap = new CBitmap();
  auto* view = new CView(CRect(0, 0, 10, 10));
  view->setBackground(bitmap);
  EXPECT_EQ(bitmap->getNbReference(), 2);
  EXPECT_TRUE(view->isDirty());
  auto* container = new CViewContainer(CRect(0, 0, 10, 10), nullptr, bitmap);
  EXPECT_EQ(bitmap->getNbReference(), 3);
  view->setBackground(nullptr);
  EXPECT_EQ(bitmap->getNbReference(), 2);
  view->forget();
  container->forget();
  EXPECT_EQ(bitmap->getNbReference(), 1);
  bitmap->forget();
}

// addView ignores null, getView returns null for any index outside 0..count-1, and removing a view
// that is not a child leaves the list as it was.
TEST(ViewContainer, ChildrenInAddingOrder) {
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), nullptr);
  CView* a = new CView(CRect(0, 0, 1, 1));
  CView* b = new CView(CRect(0, 0, 1, 1));
  container->addView(a);
  container->addView(nullptr);
  container->addView(b);
  EXPECT_EQ(container->getNbViews(), 2);
  EXPECT_EQ(container->getView(0), a);
  EXPECT_EQ(container->getView(1), b);
  EXPECT_EQ(container->getView(2), nullptr);
  EXPECT_EQ(container->getView(-1), nullptr);
  EXPECT_TRUE(container->isChild(b));
  CView stranger(CRect(0, 0, 1, 1));
  container->removeView(&stranger, false);  // not a child: ignored
  EXPECT_EQ(container->getNbViews(), 2);
  container->removeAll(true);
  EXPECT_EQ(container->getNbViews(), 0);
  container->forget();
}

// notify recognises kMsgCheckIfViewContainer by pointer, so the same text in another array answers
// 0, and a plain CView answers 0 too; isTypeOf accepts a class's own name and its bases' names,
// and false for null.
TEST(ViewTypes, NotifyComparesThePointerAndTypesKnowTheirBases) {
  auto* container = new CViewContainer(CRect(0, 0, 10, 10), nullptr);
  CView* view = new CView(CRect(0, 0, 1, 1));
  char sameText[] = "kMsgCheckIfViewContainer";
  EXPECT_EQ(container->notify(view, kMsgCheckIfViewContainer), 1);
  EXPECT_EQ(container->notify(view, sameText), 0);
  EXPECT_EQ(view->notify(container, kMsgCheckIfViewContainer), 0);
  EXPECT_TRUE(container->isTypeOf("CViewContainer"));
  EXPECT_TRUE(container->isTypeOf("CView"));
  EXPECT_FALSE(container->isTypeOf("CFrame"));
  EXPECT_FALSE(view->isTypeOf("CViewContainer"));
  EXPECT_FALSE(view->isTypeOf(nullptr));
  view->forget();
  container->forget();
}

// Rects count as closed: checkUpdate treats a rect that shares only the point (20, 10) as
// overlapping, and hitTest accepts both (10, 10) and (20, 20); a pixel further out, x = 21,
// misses.
TEST(ViewGeometry, CheckUpdateAndHitTestIncludeEveryEdge) {
  CView* view = new CView(CRect(10, 10, 20, 20));
  CRect touching(20, 0, 30, 10);  // meets only the bottom-right corner
  EXPECT_TRUE(view->checkUpdate(touching));
  CRect apart(21, 0, 30, 10);
  EXPECT_FALSE(view->checkUpdate(apart));
  EXPECT_TRUE(view->hitTest(CPoint(20, 20)));
  EXPECT_TRUE(view->hitTest(CPoint(10, 10)));
  EXPECT_FALSE(view->hitTest(CPoint(21, 15)));
  view->forget();
}

// Trace: (40, 40) minus the container's origin (10, 10) is (30, 30), inside both below (0..50) and
// above (20..60); the later-added above wins, and once it is mouse-disabled below gets the click.
TEST_F(FrameTest, ClickGoesToTheTopmostEnabledChildOnly) {
  auto* container = new CViewContainer(CRect(10, 10, 110, 110), frame);
  frame->addView(container);
  auto* below = new ViewProbe(CRect(0, 0, 50, 50));
  auto* above = new ViewProbe(CRect(20, 20, 60, 60));
  container->addView(below);
  container->addView(above);

  CPoint where(40, 40);  // (30, 30) inside the container: both children cover it
  frame->mouse(nullptr, where, kMouseLeft);
  EXPECT_EQ(above->events.size(), 1u);
  EXPECT_TRUE(below->events.empty());
  EXPECT_EQ(above->lastPoint, CPoint(30, 30));
  EXPECT_EQ(above->lastButtons, kMouseLeft);

  above->setMouseEnabled(false);
  frame->mouse(nullptr, where, kMouseLeft);
  EXPECT_EQ(below->events.size(), 1u);

  // The right and bottom edges of the mouseable area still hit.
  CPoint edge(60, 60);
  // (60, 60) becomes (50, 50), the very corner of below, and still hits.
  frame->mouse(nullptr, edge, kMouseLeft);
  EXPECT_EQ(below->events.size(), 2u);
  EXPECT_EQ(below->lastPoint, CPoint(50, 50));
  EXPECT_TRUE(container->hitTestSubViews(CPoint(59, 59)));
  EXPECT_FALSE(container->hitTestSubViews(CPoint(5, 5)));

  // Buttons of -1 are read from the context.
  platform->buttons = kMouseRight;
  CDrawContext* context = frame->createDrawContext();
  frame->mouse(context, where, -1);
  context->forget();
  EXPECT_EQ(below->lastButtons, kMouseRight);
  below->forget();
  above->forget();
  container->forget();
}

// Children are asked last-added first until one answers other than -1. Trace: both -1 gives -1;
// with first at 1, second passes and first answers 1; with second at 0 the walk stops there, so
// first's count stays 2. onKeyUp has no override and gives -1.
TEST_F(FrameTest, KeysGoLastToFirstUntilOneIsHandled) {
  auto* container = new CViewContainer(CRect(0, 0, 100, 100), frame);
  auto* first = new ViewProbe(CRect(0, 0, 10, 10));
  auto* second = new ViewProbe(CRect(0, 0, 10, 10));
  container->addView(first);
  container->addView(second);
  VstKeyCode code = key(VKEY_UP);
  EXPECT_EQ(container->onKeyDown(code), -1);
  EXPECT_EQ(first->events.size(), 1u);
  first->keyResult = 1;
  EXPECT_EQ(container->onKeyDown(code), 1);
  second->keyResult = 0;
  EXPECT_EQ(container->onKeyDown(code), 0);
  EXPECT_EQ(first->events.size(), 2u);  // second answered first
  EXPECT_EQ(container->onKeyUp(code), -1);
  first->forget();
  second->forget();
  container->forget();
}

// With deep true the frame descends: (55, 55) is (5, 5) in nested, inside leaf. (120, 120) is
// inside nested but on no child, and (10, 10) is on nothing, so both give null.
TEST_F(FrameTest, GetViewAtDeepReturnsNullInsteadOfAnEmptyContainer) {
  auto* nested = new CViewContainer(CRect(50, 50, 150, 150), frame);
  frame->addView(nested);
  auto* leaf = new ViewProbe(CRect(0, 0, 10, 10));
  nested->addView(leaf);

  EXPECT_EQ(frame->getViewAt(CPoint(55, 55), false), nested);
  EXPECT_EQ(frame->getViewAt(CPoint(55, 55), true), leaf);
  EXPECT_EQ(frame->getViewAt(CPoint(120, 120), true), nullptr);
  EXPECT_EQ(frame->getViewAt(CPoint(10, 10), true), nullptr);

  // The view under the pointer, from the platform's pointer position.
  platform->pointer = CPoint(58, 60);
  EXPECT_EQ(frame->getCurrentView(), nested);
  EXPECT_EQ(nested->getCurrentView(), leaf);
  CPoint where;
  CDrawContext* context = frame->createDrawContext();
  leaf->getMouseLocation(context, where);
  EXPECT_EQ(where, CPoint(8, 10));  // in the leaf's parent's coordinates
  EXPECT_EQ(context->offset, CPoint(0, 0));
  context->forget();
  leaf->forget();
  nested->forget();
}

TEST_F(FrameTest, WheelReachesTheChildInItsOwnCoordinates) {
  auto* nested = new CViewContainer(CRect(50, 40, 150, 140), frame);
  frame->addView(nested);
  auto* leaf = new ViewProbe(CRect(10, 10, 30, 30));
  nested->addView(leaf);
  CDrawContext* context = frame->createDrawContext();
  // Trace: (70, 60) minus nested's origin (50, 40) is (20, 20), inside leaf (10..30); (5, 5) lies
  // on no view, so the wheel goes unused.
  EXPECT_TRUE(frame->onWheel(context, CPoint(70, 60), 2.0f));
  EXPECT_EQ(leaf->lastPoint, CPoint(20, 20));
  EXPECT_EQ(leaf->lastOffset, CPoint(50, 40));  // shifted while the child handled it
  EXPECT_EQ(context->offset, CPoint(0, 0));
  EXPECT_FLOAT_EQ(leaf->lastDistance, 2.0f);
  EXPECT_FALSE(frame->onWheel(context, CPoint(5, 5), 1.0f));
  context->forget();
  leaf->forget();
  nested->forget();
}

TEST_F(FrameTest, PointerLocationOfANestedViewIsInItsParentsCoordinates) {
  auto* outer = new CViewContainer(CRect(20, 30, 180, 140), frame);
  frame->addView(outer);
  auto* inner = new CViewContainer(CRect(10, 5, 110, 100), frame);
  outer->addView(inner);
  auto* leaf = new ViewProbe(CRect(4, 4, 20, 20));
  inner->addView(leaf);
  CDrawContext* context = frame->createDrawContext();
  platform->pointer = CPoint(70, 60);

  CPoint where;
  leaf->getMouseLocation(context, where);
  // Pointer minus outer's origin (20, 30) minus inner's origin (10, 5) gives (40, 25); outer's
  // parent is the frame, so its location is the pointer itself.
  EXPECT_EQ(where, CPoint(70 - 20 - 10, 60 - 30 - 5));
  outer->getMouseLocation(context, where);
  EXPECT_EQ(where, CPoint(70, 60));
  EXPECT_EQ(context->offset, CPoint(0, 0));  // both offsets are put back
  EXPECT_EQ(context->screenOffset, CPoint(0, 0));
  leaf->getMouseLocation(nullptr, where);  // nothing to ask: unchanged
  EXPECT_EQ(where, CPoint(70, 60));
  context->forget();
}

// The frame sends leave to the view it is leaving and enter to the next: the move to (120, 10)
// closes left and opens right, and a drop ends with leave for its target. A drop on no view gives
// false.
TEST_F(FrameTest, DragEventsFollowTheViewUnderThePointer) {
  auto* left = new ViewProbe(CRect(0, 0, 50, 50));
  auto* right = new ViewProbe(CRect(100, 0, 150, 50));
  frame->addView(left);
  frame->addView(right);
  frame->onDragEnter(nullptr, nullptr, CPoint(10, 10));
  frame->onDragMove(nullptr, nullptr, CPoint(20, 10));
  frame->onDragMove(nullptr, nullptr, CPoint(120, 10));
  EXPECT_TRUE(frame->onDrop(nullptr, nullptr, CPoint(120, 10)));
  EXPECT_EQ(left->events, (std::vector<std::string>{"enter", "move", "leave"}));
  EXPECT_EQ(right->events, (std::vector<std::string>{"enter", "drop", "leave"}));
  EXPECT_EQ(right->lastPoint, CPoint(120, 10));
  EXPECT_FALSE(frame->onDrop(nullptr, nullptr, CPoint(75, 100)));

  // A view removed during a drag no longer receives its end.
  frame->onDragEnter(nullptr, nullptr, CPoint(10, 10));
  // Removed mid-drag, so the frame's later leave does not reach it.
  frame->removeView(left, false);
  frame->onDragLeave(nullptr, nullptr, CPoint(10, 10));
  EXPECT_EQ(left->lastEvent(), "enter");
  left->forget();
  right->forget();
}

// Direct removal also calls looseFocus on the view; emptying or destroying its container clears
// the frame's focus as well.
TEST_F(FrameTest, RemovingTheFocusedViewClearsTheFocus) {
  auto* focused = new FocusProbe(CRect(0, 0, 10, 10));
  frame->addView(focused);
  frame->setFocusView(focused);
  EXPECT_EQ(frame->getFocusView(), focused);
  frame->removeView(focused, false);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  EXPECT_EQ(focused->lastEvent(), "looseFocus");

  // Also when it sits inside a container that is removed or emptied.
  auto* nested = new CViewContainer(CRect(0, 0, 100, 100), frame);
  frame->addView(nested);
  nested->addView(focused);
  frame->setFocusView(focused);
  nested->removeAll(false);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  nested->addView(focused);
  frame->setFocusView(focused);
  // focused is back at count 2 here; nested's destruction releases both its references, so the
  // test does not forget it afterwards.
  frame->removeView(nested, true);  // destroys nested, and with it focused
  EXPECT_EQ(frame->getFocusView(), nullptr);
}

// Expected order in frame coordinates: a at (0, 0), b at nested (20, 0) plus (0, 0), c at (70, 2),
// nestedLow at (20, 30), bottom at (0, 50); plain is skipped for not asking for focus.
TEST_F(FrameTest, TabWalksTheFocusInReadingOrderAndShiftTabWalksBack) {
  // Added out of order, one of them nested: Tab goes line by line from the
  // top, left to right within a line, whatever the order of the tree.
  auto* bottom = new FocusProbe(CRect(0, 50, 10, 60));
  auto* a = new FocusProbe(CRect(0, 0, 10, 10));
  auto* plain = new ViewProbe(CRect(0, 0, 10, 10));
  auto* nested = new CViewContainer(CRect(20, 0, 60, 40), frame);
  auto* b = new FocusProbe(CRect(0, 0, 10, 10));
  auto* nestedLow = new FocusProbe(CRect(0, 30, 10, 40));
  auto* c = new FocusProbe(CRect(70, 2, 80, 12));  // a little lower, same line
  frame->addView(bottom);
  frame->addView(a);
  frame->addView(plain);
  frame->addView(nested);
  nested->addView(nestedLow);
  nested->addView(b);
  frame->addView(c);

  VstKeyCode tab = key(VKEY_TAB);
  VstKeyCode backTab = key(VKEY_TAB, MODIFIER_SHIFT);
  const std::vector<CView*> order = {a, b, c, nestedLow, bottom};
  for (CView* expected : order) {
    EXPECT_EQ(frame->onKeyDown(tab), 1);
    EXPECT_EQ(frame->getFocusView(), expected);
  }
  // Past the last one the focus is cleared and the key is not used.
  EXPECT_EQ(frame->onKeyDown(tab), -1);
  EXPECT_EQ(frame->getFocusView(), nullptr);
  // Shift-Tab starts from the end.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    EXPECT_EQ(frame->onKeyDown(backTab), 1);
    EXPECT_EQ(frame->getFocusView(), *it);
  }
  EXPECT_EQ(frame->onKeyDown(backTab), -1);
  EXPECT_EQ(frame->getFocusView(), nullptr);

  // A click ends the focus; the focus view gets keys first.
  frame->setFocusView(c);
  c->keyResult = 7;
  VstKeyCode other = key(VKEY_SPACE);
  // The focus view answers before the tree walk, so c's 7 comes back.
  EXPECT_EQ(frame->onKeyDown(other), 7);
  CPoint nowhere(190, 140);
  // (190, 140) lies on no view; the click still clears the focus.
  frame->mouse(nullptr, nowhere, kMouseLeft);
  EXPECT_EQ(frame->getFocusView(), nullptr);

  // With a modal view Tab does nothing.
  auto* modal = new ViewProbe(CRect(0, 0, 5, 5));
  ASSERT_TRUE(frame->setModalView(modal));
  EXPECT_EQ(frame->onKeyDown(tab), -1);
  EXPECT_TRUE(frame->setModalView(nullptr));
  // Releases the test's own reference on each view; those added to the frame or nested stay alive
  // through those references.
  for (CView* view :
       {static_cast<CView*>(a), static_cast<CView*>(plain), static_cast<CView*>(nested),
        static_cast<CView*>(b), static_cast<CView*>(c), static_cast<CView*>(modal),
        static_cast<CView*>(bottom), static_cast<CView*>(nestedLow)})
    view->forget();
}
