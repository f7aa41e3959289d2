// The pop-up menus' windows on Windows: where they may go, what they show,
// the input they take while open, and what ends them.
#include <gtest/gtest.h>
#include <windows.h>

#include "gui/platform/win32/win32_popup_windows.h"
#include "vst_abi.h"

namespace {

// Each test opens a popup session with one window at (50,60)-(150,120) on a host window that the
// whole suite shares.
class Win32Popups : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSW hostClass{};
    // The host needs no handling of its own, so its class uses the default window procedure.
    hostClass.lpfnWndProc = &DefWindowProcW;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.lpszClassName = L"Win32PopupsTestHost";
    RegisterClassW(&hostClass);
    host = CreateWindowW(L"Win32PopupsTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         400, 300, nullptr, nullptr, hostClass.hInstance, nullptr);
    if (host) SetForegroundWindow(host);
  }
  static void TearDownTestSuite() {
    if (host) DestroyWindow(host);
    host = nullptr;
  }
  void SetUp() override {
    if (!host) GTEST_SKIP() << "no display to make windows on";
    // Gives the keyboard back to the host before each test, so focus checks never depend on an
    // earlier test.
    SetFocus(host);
    PlatformStatus status = PlatformStatus::kOk;
    popups = Win32PopupWindows::create(host, status);
    ASSERT_TRUE(popups);
    // begin() is called before openWindow, and a negative id from openWindow means it failed.
    ASSERT_TRUE(popups->begin());
    id = popups->openWindow(CRect(50, 60, 150, 120));
    ASSERT_GE(id, 0);
    // openWindow returns only an id, so the popup's window is found as the window that took the
    // pointer capture.
    window = GetCapture();
  }
  // Presets kMotion and button -1 so unset fields can be told apart; -1000 means nextEvent, given
  // 0 as its second argument, returned false.
  PopupEvent next() {
    PopupEvent event;
    event.type = PopupEvent::kMotion;
    event.button = -1;
    if (!popups->nextEvent(event, 0)) event.button = -1000;  // nothing came
    return event;
  }

  static inline HWND host = nullptr;
  std::unique_ptr<Win32PopupWindows> popups;
  long id = -1;
  HWND window = nullptr;
};

TEST_F(Win32Popups, AnOpenMenuHoldsPointerAndKeyboardAndShowsItsImage) {
  ASSERT_NE(window, nullptr);
  EXPECT_NE(window, host);
  EXPECT_EQ(GetFocus(), window);
  RECT area{};
  GetWindowRect(window, &area);
  // CRect(50, 60, 150, 120) places the window at left 50, top 60 and makes it 100 wide; its height
  // is not checked.
  EXPECT_EQ(area.left, 50);
  EXPECT_EQ(area.top, 60);
  EXPECT_EQ(area.right - area.left, 100);
  // The image is the window's size, 100 by 60; the colour (0, 0.5, 1) becomes 0, 128, 255, and
  // green is allowed to be off by one because 0.5 × 255 is 127.5.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 60);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 0.0, 0.5, 1.0);
  cairo_paint(cr);
  cairo_destroy(cr);
  popups->show(id, image);
  cairo_surface_destroy(image);
  HDC dc = GetDC(window);
  const COLORREF shown = GetPixel(dc, 10, 10);
  ReleaseDC(window, dc);
  EXPECT_EQ(GetRValue(shown), 0);
  EXPECT_NEAR(GetGValue(shown), 128, 1);
  EXPECT_EQ(GetBValue(shown), 255);
  // The editor's monitor holds the area menus may use.
  const CRect work = popups->workArea(CRect(0, 0, 400, 300));
  EXPECT_TRUE(work.pointInside(CPoint(10, 10)));
}

TEST_F(Win32Popups, InputArrivesInScreenCoordinatesWithKeysAsVirtualKeysOrCharacters) {
  // Nothing has been sent yet, so the queue is empty.
  EXPECT_EQ(next().button, -1000);
  // The point (5,7) is in client coordinates, and with the window at (50,60) it reaches the event
  // as screen point (55,67).
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 7));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(5, 7));
  SendMessageW(window, WM_KEYDOWN, VK_DOWN, 0x01500001);
  SendMessageW(window, WM_KEYDOWN, 'X', 0x002D0001);
  SendMessageW(window, WM_CHAR, 'x', 0x002D0001);
  // The wheel's lParam is already in screen coordinates, so (70,80) passes through unchanged, and
  // -WHEEL_DELTA becomes a step of -1.0.
  SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(70, 80));
  // The events come back in the order the messages were sent.
  PopupEvent event = next();
  EXPECT_EQ(event.type, PopupEvent::kButtonPress);
  EXPECT_EQ(event.button, 1);
  EXPECT_EQ(event.screen, CPoint(55, 67));
  EXPECT_EQ(next().type, PopupEvent::kButtonRelease);
  event = next();
  EXPECT_EQ(event.type, PopupEvent::kKeyPress);
  EXPECT_EQ(event.virt, VKEY_DOWN);
  // The letter gives a single key event, with virt 0 and the character from WM_CHAR, and the wheel
  // event follows it.
  event = next();
  EXPECT_EQ(event.type, PopupEvent::kKeyPress);
  EXPECT_EQ(event.virt, 0);
  EXPECT_EQ(event.character, 'x');
  event = next();
  EXPECT_EQ(event.type, PopupEvent::kWheel);
  EXPECT_EQ(event.wheel, -1.0f);
  EXPECT_EQ(event.screen, CPoint(70, 80));
}

TEST_F(Win32Popups, AnotherWindowTakingThePointerCancelsAndTheEndGivesTheKeyboardBack) {
  // A capture taken by any other window queues a kCancel.
  SetCapture(host);
  EXPECT_EQ(next().type, PopupEvent::kCancel);
  ReleaseCapture();
  popups->end();
  // end() destroys the popup's window and gives the keyboard focus back to the host.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(GetFocus(), host);
  popups->end();  // safe twice
}

TEST_F(Win32Popups, ClosingTheWindowThatHoldsTheInputPassesItOnAndCancelsNothing) {
  // Opening a second window leaves the capture with the first one.
  const long second = popups->openWindow(CRect(150, 60, 250, 120));
  ASSERT_GE(second, 0);
  EXPECT_EQ(GetCapture(), window);
  popups->closeWindow(id);
  EXPECT_FALSE(IsWindow(window));
  // Once the first window is closed, the capture moves on to another window rather than being
  // dropped, and no kCancel is queued.
  EXPECT_NE(GetCapture(), nullptr);
  EXPECT_EQ(next().button, -1000);
}

}  // namespace
