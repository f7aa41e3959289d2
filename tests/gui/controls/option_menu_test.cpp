// Option menus: the entry list and the pop-up drawn by the toolkit.
#include <string>

#include "control_fixture.h"
#include "gui/controls/coption_menu.h"
#include "gui/controls/popup_menu_layout.h"
#include "gui/platform/headless/headless_popup.h"
#include "pixels.h"

namespace {

constexpr int kItemHeight = 18;

}  // namespace

TEST(OptionMenuEntries, TwentyTwoEntriesAndTheValue) {
  auto* menu = new COptionMenu(CRect(0, 0, 40, 20), nullptr, 9);
  for (long i = 0; i < 22; ++i) EXPECT_TRUE(menu->addEntry(std::to_string(i).c_str(), i));
  EXPECT_EQ(menu->getCurrent(), 0);
  menu->setValue(7.9f);
  EXPECT_EQ(menu->getCurrent(), 7);
  EXPECT_FLOAT_EQ(menu->getValue(), 7.9f);
  menu->setValue(22.f);
  menu->setValue(std::numeric_limits<float>::quiet_NaN());
  menu->setValue(-1e30f);
  EXPECT_EQ(menu->getCurrent(), 7);
  EXPECT_FLOAT_EQ(menu->getValue(), 7.9f);
  menu->forget();
}

TEST(OptionMenuEntries, SeparatorsTitlesInsertionPrefixesAndRemoval) {
  auto* menu = new COptionMenu(CRect(0, 0, 40, 20), nullptr, 9);
  menu->addEntry("a");
  menu->addEntry("-");
  menu->addEntry("b");
  EXPECT_FALSE(menu->setCurrent(1, true));
  EXPECT_TRUE(menu->setCurrent(1, false));
  char text[256];
  EXPECT_EQ(menu->getCurrent(text, false), 1);
  EXPECT_EQ(menu->getCurrent(text, true), 2);
  EXPECT_STREQ(text, "b");

  menu->setCurrent(0);
  menu->addEntry("x", 0);
  EXPECT_EQ(menu->getCurrent(text), 1);
  EXPECT_STREQ(text, "a");
  menu->removeEntry(1);
  EXPECT_EQ(menu->getCurrent(), 0);  // the entry before moved into its place
  menu->removeAllEntry();
  EXPECT_EQ(menu->getCurrent(), -1);

  menu->setPrefixNumbers(2);
  menu->addEntry("one");
  menu->addEntry("two");
  menu->getEntry(1, text);
  EXPECT_STREQ(text, "2 two");
  // Very long entries are cut; the list ends at 1024 entries.
  menu->addEntry(std::string(10000, 'w').c_str());
  menu->getEntry(2, text);
  EXPECT_EQ(std::string(text).size(), 255u);
  while (menu->getNbEntries() < COptionMenu::kMaxEntries) menu->addEntry("more");
  EXPECT_FALSE(menu->addEntry("too many"));
  menu->forget();
}

class OptionMenuTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    platform->origin = CPoint(500, 300);  // the frame's place on the screen
    HeadlessPopupWindows::installFor(&windows);
    menu = add(new COptionMenu(CRect(10, 20, 110, 40), &listener, 9));
    for (const char* text : {"first", "-", "-Tsection", "-Ggrey", "second\tCtrl+S"})
      menu->addEntry(text);
    sub = new COptionMenu(CRect(), nullptr, 0);
    sub->addEntry("deep 0");
    sub->addEntry("deep 1");
    menu->addEntry(sub, "more");
    sub->forget();
  }
  void TearDown() override {
    HeadlessPopupWindows::installFor(nullptr);
    ControlTest::TearDown();
  }
  // Opens the menu; the click returns with the pop-up open.
  void press() {
    CPoint where(20, 30);
    CDrawContext* context = frame->createDrawContext();
    menu->mouse(context, where, kMouseLeft);
    context->forget();
  }
  // Opens the menu, then handles events as the host's idle does until the
  // pop-up has closed (the script cancels it if it never does).
  void click() {
    press();
    for (int pass = 0; pass < 5000 && frame && frame->getGesture(); ++pass) frame->handleEvents();
  }
  // Screen point in the middle of item `index` of the window opened `nth`.
  CPoint itemCentre(size_t nth, int index) const {
    const CRect& w = windows.opened.at(nth);
    long top = 0;
    for (int i = 0; i < index; ++i) top += menu_item_height(nth, i);
    return CPoint(w.left + 10, static_cast<std::int32_t>(w.top + top + 4));
  }
  long menu_item_height(size_t nth, int index) const {
    // Separators are 9 pixels, every other item 18; only the first menu has one.
    return nth == 0 && index == 1 ? 9 : kItemHeight;
  }

  HeadlessPopupWindows windows;
  COptionMenu* menu = nullptr;
  COptionMenu* sub = nullptr;
};

TEST_F(OptionMenuTest, KeyboardChoiceReachesTheListenerInsideTheEdit) {
  menu->setCurrent(0);
  // Down skips separator, title and greyed item.
  windows.events = {popupKey(VKEY_DOWN), popupKey(VKEY_DOWN), popupKey(VKEY_RETURN)};
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 4", "end 9"}));
  EXPECT_EQ(menu->getCurrent(), 4);
  EXPECT_EQ(menu->getLastResult(), 4);
  EXPECT_FALSE(windows.grabbed);
  ASSERT_EQ(windows.opened.size(), 1u);
  // Below the control, at its left edge, on the screen.
  EXPECT_EQ(windows.opened[0].left, 510);
  EXPECT_EQ(windows.opened[0].top, 340);
  EXPECT_EQ(windows.askedEditorArea, CRect(500, 300, 800, 600));
}

TEST_F(OptionMenuTest, EscapeOrAClickOutsideChoosesNothingButEndsTheEdit) {
  menu->setValue(4);
  windows.events = {popupKey(VKEY_DOWN), popupKey(VKEY_ESCAPE)};
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));
  EXPECT_EQ(menu->getValue(), 4.f);

  log.clear();
  windows.events = {popupPointer(PopupEvent::kButtonPress, CPoint(5, 5))};
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));
  EXPECT_EQ(windows.ends, 2);
}

TEST_F(OptionMenuTest, SubMenuByPointerAndKeysGivesTheListenerTheSubMenu) {
  // Hover "more": its sub-menu opens beside it; then the keys go down in it.
  windows.whenIdle = [&](HeadlessPopupWindows& w) {
    if (w.opened.size() == 1)
      w.events.push_back(popupPointer(PopupEvent::kMotion, itemCentre(0, 5)));
    else if (w.windows.size() == 2 && listener.values.empty())
      w.events = {popupKey(VKEY_DOWN), popupKey(VKEY_DOWN), popupKey(VKEY_RETURN)};
  };
  click();
  ASSERT_EQ(windows.opened.size(), 2u);
  EXPECT_EQ(windows.opened[1].left, windows.opened[0].right - 1);
  EXPECT_EQ(windows.opened[1].top, windows.opened[0].top + 9 + 4 * kItemHeight);
  EXPECT_EQ(listener.last, sub);
  EXPECT_EQ(sub->getValue(), 1.f);
  long index = -1;
  EXPECT_EQ(menu->getLastItemMenu(index), sub);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(menu->getCurrent(), 0);
}

TEST_F(OptionMenuTest, PointerReleaseOnAnItemChoosesItAndLeftClosesASubMenu) {
  windows.whenIdle = [&](HeadlessPopupWindows& w) {
    if (w.opened.size() != 1) return;
    w.events = {popupPointer(PopupEvent::kMotion, itemCentre(0, 5)), popupKey(VKEY_RIGHT),
                popupKey(VKEY_LEFT), popupPointer(PopupEvent::kMotion, itemCentre(0, 4)),
                popupPointer(PopupEvent::kButtonRelease, itemCentre(0, 4))};
  };
  click();
  EXPECT_EQ(menu->getCurrent(), 4);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 4", "end 9"}));
}

TEST_F(OptionMenuTest, NearTheScreensBottomTheMenuMovesUpAndStaysOnTheScreen) {
  platform->origin = CPoint(1850, 1040);
  windows.events = {popupKey(VKEY_ESCAPE)};
  click();
  ASSERT_EQ(windows.opened.size(), 1u);
  const CRect& w = windows.opened[0];
  EXPECT_LE(w.right, 1920);
  // One item height (99 / 6, rounded up) above the screen's bottom.
  EXPECT_EQ(w.bottom, 1080 - 17);
}

TEST_F(OptionMenuTest, HugeMenusStayOnTheScreenAndEmptyOnesOnlyEndTheEdit) {
  menu->removeAllEntry();
  menu->addEntry(std::string(10000, 'W').c_str());
  for (int i = 0; i < 999; ++i) menu->addEntry(("entry " + std::to_string(i)).c_str());
  // Up from nothing goes to the last entry, scrolled into view.
  windows.events = {popupKey(VKEY_UP), popupKey(VKEY_RETURN)};
  click();
  ASSERT_EQ(windows.opened.size(), 1u);
  const CRect& w = windows.opened[0];
  EXPECT_TRUE(w.left >= 0 && w.top >= 0 && w.right <= 1920 && w.bottom <= 1080);
  EXPECT_EQ(menu->getCurrent(), 999);

  menu->removeAllEntry();
  log.clear();
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));
  EXPECT_EQ(windows.opened.size(), 1u);
}

// The pop-up lives across idle passes: the click that opens it returns, the
// frame's event handling answers it, and it ends on a choice.
TEST_F(OptionMenuTest, TheClickReturnsWithTheMenuOpenAndIdlePassesAnswerIt) {
  menu->setCurrent(0);
  press();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9"}));
  EXPECT_TRUE(menu->isPopupOpen());
  EXPECT_EQ(frame->getGesture(), menu);
  EXPECT_TRUE(windows.grabbed);
  frame->handleEvents();  // nothing came: still open
  EXPECT_TRUE(menu->isPopupOpen());
  windows.events = {popupKey(VKEY_DOWN), popupKey(VKEY_DOWN)};
  frame->handleEvents();
  EXPECT_TRUE(menu->isPopupOpen());
  windows.events = {popupKey(VKEY_RETURN)};
  frame->handleEvents();
  EXPECT_FALSE(menu->isPopupOpen());
  EXPECT_EQ(frame->getGesture(), nullptr);
  EXPECT_FALSE(windows.grabbed);
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 4", "end 9"}));
}

// The editor closes (its frame goes), the menu is taken out, or another
// press comes, while the menu is open: its windows and grab go at once,
// nothing is chosen, and the edit ends.
TEST_F(OptionMenuTest, EveryEndWithoutAChoiceReleasesTheGrabAndEndsTheEdit) {
  const std::vector<std::string> pair{"begin 9", "end 9"};
  press();
  ASSERT_TRUE(windows.grabbed);
  frame->platformMouse(CPoint(200, 200), kMouseLeft);
  EXPECT_EQ(log, pair) << "another press";
  EXPECT_FALSE(windows.grabbed);
  EXPECT_TRUE(windows.windows.empty());

  log.clear();
  HeadlessPopupWindows::installFor(&windows);
  press();
  ASSERT_TRUE(windows.grabbed);
  menu->remember();  // ours while it is out
  frame->removeView(menu, false);
  EXPECT_EQ(log, pair) << "menu taken out";
  EXPECT_FALSE(windows.grabbed);
  frame->addView(menu);
  menu->forget();

  log.clear();
  HeadlessPopupWindows::installFor(&windows);
  press();
  ASSERT_TRUE(windows.grabbed);
  frame->forget();  // the editor closes: the frame and its views go
  frame = nullptr;
  EXPECT_EQ(log, pair) << "frame deleted";
  EXPECT_FALSE(windows.grabbed);
  EXPECT_TRUE(windows.windows.empty());
}

// While its pop-up is open, a click or key that reaches the menu opens no
// second edit; a menu taken out while open and put back chooses again.
TEST_F(OptionMenuTest, OneEditAtATimeAndAMenuPutBackChoosesAgain) {
  press();
  press();
  VstKeyCode enter{0, VKEY_RETURN, 0};
  EXPECT_EQ(menu->onKeyDown(enter), 1);
  windows.events = {popupKey(VKEY_ESCAPE)};
  frame->handleEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "end 9"}));

  log.clear();
  HeadlessPopupWindows::installFor(&windows);
  press();
  menu->remember();
  frame->removeView(menu, false);
  frame->addView(menu);
  menu->forget();
  log.clear();
  HeadlessPopupWindows::installFor(&windows);
  menu->setCurrent(0);
  windows.events = {popupKey(VKEY_DOWN), popupKey(VKEY_DOWN), popupKey(VKEY_RETURN)};
  click();
  EXPECT_EQ(log, (std::vector<std::string>{"begin 9", "value 4", "end 9"}));
}

TEST_F(OptionMenuTest, CurrentEntryCarriesACheckMarkAndShortcutsAreShown) {
  menu->setStyle(kCheckStyle);
  menu->setCurrent(4);
  std::uint32_t markPixel = 0, plainPixel = 0;
  windows.whenIdle = [&](HeadlessPopupWindows& w) {
    cairo_surface_t* image = w.images.begin()->second;
    const int secondTop = 18 + 9 + 18 + 18;  // "second", the current entry
    markPixel = pixelAt(image, 10, secondTop + 8);
    plainPixel = pixelAt(image, 10, 8);
  };
  click();
  EXPECT_EQ(markPixel, argb(kBlackCColor));
  EXPECT_EQ(plainPixel, argb(kGreyCColor));
  EXPECT_EQ(shortcutLabel("Ctrl+S"), "Ctrl+S");
  EXPECT_EQ(shortcutLabel("Alt"), "Alt+T");
  EXPECT_EQ(shortcutLabel("Left"), "Left");
  EXPECT_EQ(shortcutLabel(""), "");
}
