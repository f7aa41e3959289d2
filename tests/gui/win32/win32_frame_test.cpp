// The Win32 frame in a real window: the probe editor opened in a top-level
// window of the test's own, messages sent to the frame's window as Windows
// sends them, and what reaches the views (or the host's window) read back.
// Needs a display (Wine on an X server): skipped without one.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/cframe.h"
#include "probe_editor.h"

namespace {

std::vector<UINT> gHostKeys;  // messages and keys the host's window got, in pairs

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) {
    gHostKeys.push_back(message);
    gHostKeys.push_back(static_cast<UINT>(wParam));
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == 1 /* audioMasterVersion */ ? 2400 : 0;
}

class Win32Frame : public ::testing::Test {
 protected:
  // One host window for all: showing a top-level window takes Wine a while.
  static void SetUpTestSuite() {
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = &hostProcedure;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.lpszClassName = L"Win32FrameTestHost";
    RegisterClassW(&hostClass);
    host = CreateWindowW(L"Win32FrameTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                         400, 300, nullptr, nullptr, hostClass.hInstance, nullptr);
    if (host) SetForegroundWindow(host);
  }
  static void TearDownTestSuite() {
    if (host) DestroyWindow(host);
    host = nullptr;
  }
  void SetUp() override {
    if (!host) GTEST_SKIP() << "no display to make windows on";
    SetFocus(host);
    gHostKeys.clear();
    effect = std::make_unique<ProbeEffect>(&hostCallback);
    ASSERT_EQ(effect->dispatcher(effEditOpen, 0, 0, host, 0), 1);
    editor = effect->probeEditor();
    frameWindow = reinterpret_cast<HWND>(editor->getFrame()->getPlatform()->nativeWindow());
    ASSERT_TRUE(IsWindow(frameWindow));
    ASSERT_EQ(GetParent(frameWindow), host);
    pump();
    idle();
    editor->log.clear();
  }
  void TearDown() override {
    if (effect) effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
    effect.reset();
  }
  void idle() { effect->dispatcher(effEditIdle, 0, 0, nullptr, 0); }
  // Delivers what was posted (keys handed to the host, paints, timers).
  void pump(DWORD ms = 0) {
    const ULONGLONG end = GetTickCount64() + ms;
    do {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (ms) Sleep(5);
    } while (GetTickCount64() < end);
  }
  void send(UINT message, WPARAM wParam, int x, int y) {
    SendMessageW(frameWindow, message, wParam, MAKELPARAM(x, y));
  }
  bool logged(const std::string& line) const {
    return std::find(editor->log.begin(), editor->log.end(), line) != editor->log.end();
  }
  std::string log() const {
    std::string all;
    for (const std::string& line : editor->log) all += line + "\n";
    return all;
  }

  static inline HWND host = nullptr;
  HWND frameWindow = nullptr;
  std::unique_ptr<ProbeEffect> effect;
  ProbeEditor* editor = nullptr;
};

TEST_F(Win32Frame, APressHoldsThePointerUntilItsReleaseAndTheDragFollowsBetweenIdles) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 200, 100);
  // Nothing reaches the views from the window procedure itself.
  EXPECT_TRUE(editor->log.empty()) << log();
  EXPECT_EQ(GetCapture(), frameWindow);
  idle();
  EXPECT_TRUE(logged("drag mouse 200,100 buttons 1")) << log();
  send(WM_MOUSEMOVE, MK_LBUTTON, 210, 120);
  send(WM_LBUTTONUP, 0, 220, 130);
  EXPECT_NE(GetCapture(), frameWindow);
  idle();
  EXPECT_TRUE(logged("drag released 220,130")) << log();
  EXPECT_FALSE(editor->views[4]->tracking);
}

TEST_F(Win32Frame, ADragEndsWhenAnotherWindowTakesThePointer) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 200, 100);
  idle();
  ASSERT_TRUE(editor->views[4]->tracking) << log();
  SetCapture(host);
  idle();
  EXPECT_TRUE(logged("drag cancelled")) << log();
  ReleaseCapture();
}

TEST_F(Win32Frame, ControlClicksAreRightClicksAndModifiersComeWithTheButtons) {
  send(WM_RBUTTONDOWN, MK_RBUTTON | MK_SHIFT, 30, 20);
  send(WM_RBUTTONUP, MK_SHIFT, 30, 20);
  idle();
  EXPECT_TRUE(logged("a mouse 30,20 buttons " + std::to_string(kMouseRight | kModShift))) << log();
}

TEST_F(Win32Frame, TheWheelComesInScreenCoordinatesAndControlTurnsItSideways) {
  POINT where{200, 100};
  ClientToScreen(frameWindow, &where);
  SendMessageW(frameWindow, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(where.x, where.y));
  SendMessageW(frameWindow, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -WHEEL_DELTA),
               MAKELPARAM(where.x, where.y));
  SendMessageW(frameWindow, WM_MOUSEHWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
               MAKELPARAM(where.x, where.y));
  idle();
  EXPECT_TRUE(logged("drag wheel 200,100 axis 1 distance 1")) << log();
  EXPECT_TRUE(logged("drag wheel 200,100 axis 0 distance -1")) << log();
  EXPECT_EQ(
      std::count(editor->log.begin(), editor->log.end(), "drag wheel 200,100 axis 0 distance -1"),
      2)
      << log();
}

TEST_F(Win32Frame, AFocusedViewTakesItsKeysAndWhatItLeavesGoesToTheHost) {
  editor->getFrame()->setFocusView(editor->views[1]);
  ASSERT_EQ(GetFocus(), frameWindow);
  // 'A' types 'a': the character comes as the message after the key.
  SendMessageW(frameWindow, WM_KEYDOWN, 'A', 0x001E0001);
  SendMessageW(frameWindow, WM_CHAR, 'a', 0x001E0001);
  // The keypad's Enter is the extended Return.
  SendMessageW(frameWindow, WM_KEYDOWN, VK_RETURN, 0x011C0001);
  // Shift alone is no key a view takes: it goes on to the host, its
  // release with it.
  SendMessageW(frameWindow, WM_KEYDOWN, VK_SHIFT, 0x002A0001);
  SendMessageW(frameWindow, WM_KEYUP, VK_SHIFT, 0xC02A0001);
  idle();
  pump();
  EXPECT_TRUE(logged("b key 97 virt 0 modifier 0")) << log();
  EXPECT_TRUE(logged("b key 0 virt " + std::to_string(VKEY_ENTER) + " modifier 0")) << log();
  const std::vector<UINT> expected{WM_KEYDOWN, VK_SHIFT, WM_KEYUP, VK_SHIFT};
  EXPECT_EQ(gHostKeys, expected);
}

TEST_F(Win32Frame, TheKeyboardGoesBackWhenNoViewWantsItAndLosingItDropsTheFocus) {
  editor->getFrame()->setFocusView(editor->views[1]);
  ASSERT_EQ(GetFocus(), frameWindow);
  editor->getFrame()->setFocusView(nullptr);
  EXPECT_EQ(GetFocus(), host);
  editor->getFrame()->setFocusView(editor->views[2]);
  ASSERT_EQ(GetFocus(), frameWindow);
  // The user clicked elsewhere: the frame lets go of its focus view.
  SetFocus(host);
  idle();
  EXPECT_EQ(editor->getFrame()->getFocusView(), nullptr);
  // Keys that come while the frame does not hold the keyboard are the host's.
  SendMessageW(frameWindow, WM_KEYDOWN, VK_LEFT, 0x014B0001);
  idle();
  pump();
  const std::vector<UINT> expected{WM_KEYDOWN, VK_LEFT};
  EXPECT_EQ(gHostKeys, expected);
}

TEST_F(Win32Frame, DroppedFilesReachTheViewUnderThem) {
  const wchar_t names[] = L"C:\\music\\take 1.wav\0C:\\music\\\u00e9t\u00e9.flac\0";
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + sizeof names);
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->pt = POINT{200, 100};
  files->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), names, sizeof names);
  GlobalUnlock(memory);
  SendMessageW(frameWindow, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
  idle();
  EXPECT_TRUE(logged("drag drag enter 200,100 items 2")) << log();
  EXPECT_TRUE(
      logged("drag drop 200,100 file:C:\\music\\take 1.wav file:C:\\music\\\xc3\xa9t\xc3\xa9.flac"))
      << log();
}

TEST_F(Win32Frame, APaintShowsWhatTheViewsDraw) {
  RedrawWindow(frameWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  idle();
  HDC dc = GetDC(frameWindow);
  const COLORREF a = GetPixel(dc, 60, 30);
  const COLORREF frameBackground = GetPixel(dc, 5, 5);
  ReleaseDC(frameWindow, dc);
  EXPECT_EQ(a, RGB(200, 40, 40));
  EXPECT_EQ(frameBackground, RGB(60, 60, 60));
}

TEST_F(Win32Frame, ItsOwnTimerServesAHostThatNeverIdles) {
  send(WM_LBUTTONDOWN, MK_LBUTTON, 30, 20);
  send(WM_LBUTTONUP, 0, 30, 20);
  pump(300);
  EXPECT_TRUE(logged("a mouse 30,20 buttons 1")) << log();
}

TEST_F(Win32Frame, ClosingTakesTheWindowAwayAndTheClassStays) {
  wchar_t className[128] = {};
  ASSERT_GT(GetClassNameW(frameWindow, className, 128), 0);
  // One class per loaded copy of the module: its name holds the module's address.
  wchar_t expected[128];
  swprintf(expected, 128, L"BrassvelourFrame-%p", static_cast<void*>(GetModuleHandleW(nullptr)));
  EXPECT_STREQ(className, expected);
  effect->dispatcher(effEditClose, 0, 0, nullptr, 0);
  EXPECT_FALSE(IsWindow(frameWindow));
  EXPECT_EQ(GetWindow(host, GW_CHILD), nullptr);
  ASSERT_EQ(effect->dispatcher(effEditOpen, 0, 0, host, 0), 1);
  EXPECT_NE(GetWindow(host, GW_CHILD), nullptr);
}

}  // namespace
