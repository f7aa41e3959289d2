// The Brassvelour editor opened in a host window under Xvfb, and the hand of
// a musician on it: clicks, drags while the host idles the editor, and a
// stand-in browser that writes down the pages it was asked to open.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "brassvelour_instance.h"
#include "gui/core/cframe.h"
#include "x_test_server.h"

class EditorPanel : public ::testing::Test, public HostDisplay {
 protected:
  static constexpr int kParentX = 100;
  static constexpr int kParentY = 100;

  EditorPanel() : HostDisplay(kParentX, kParentY, 500, 375) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    plugin.openIn(parent);
    plugin.idleFor(100);
  }
  void TearDown() override;

  CFrame* frame() { return plugin.editor().getFrame(); }
  // The splash's rectangle in editor coordinates (empty once it is closed).
  CRect splashArea();
  // A click on the middle of the splash's close strip.
  void closeSplash();
  void click(int x, int y) { user->click(kParentX + x, kParentY + y); }
  // The user's hand moves on its own while the host keeps idling the editor.
  void gesture(const std::function<void(XTestClient&)>& hand, int idleMs = 700);
  static void drag(XTestClient& hand, int x, int y, int dx, int dy);
  std::array<float, 11> parameters();
  // Exactly one parameter moved, and the host saw one whole gesture on it.
  void expectGestureOn(int index, const std::array<float, 11>& before);
  void screenshot(const char* name);
  // The topmost view of the panel at (x, y), as a T, or null.
  template <class T>
  T* viewAt(int x, int y) {
    return dynamic_cast<T*>(frame()->getViewAt(CPoint(x, y)));
  }
  std::uint64_t lookOf(const CRect& area) {
    return user->areaHash(parent, area.left, area.top, area.width(), area.height());
  }

  // From here on, web pages open in a stand-in browser.
  void useStandInBrowser();
  // How many pages it was asked to open; idles the editor up to `waitMs`
  // until there are `enough` (the browser starts in its own time).
  int pagesOpened(int enough = 0, int waitMs = 0);
  std::string lastPageOpened();

  BrassvelourInstance plugin;

 private:
  std::string browserLog;
  std::string savedPath;
};
