#include "editor_panel_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

void EditorPanel::TearDown() {
  // savedPath is only ever set by useStandInBrowser, so tests that never call it leave PATH alone.
  if (!savedPath.empty()) setenv("PATH", savedPath.c_str(), 1);
  // The page log is the test's own; only its folder of one run remains otherwise.
  if (!browserLog.empty())
    std::filesystem::remove_all(std::filesystem::path(browserLog).parent_path());
}

CRect EditorPanel::splashArea() {
  CRect area;
  // With no frame or no modal view the rectangle stays default-constructed, which callers treat as
  // the closed state.
  if (CView* splash = frame() ? frame()->getModalView() : nullptr) splash->getViewSize(area);
  return area;
}

void EditorPanel::closeSplash() {
  const CRect splash = splashArea();
  click(splash.left + 200, splash.top + 52);
  plugin.idleFor(50);
  plugin.idleUntilTheSplashHasGone();  // later counts assume the click landed
  // Drops the host calls made while opening and closing, so a later expectGestureOn sees only the
  // gesture's own calls.
  plugin.takeHostCalls();
}

void EditorPanel::gesture(const std::function<void(XTestClient&)>& hand, int idleMs) {
  plugin.idleWhile(server.displayName(), idleMs, 50, hand);
}

void EditorPanel::drag(XTestClient& hand, int x, int y, int dx, int dy) {
  hand.movePointer(kParentX + x, kParentY + y);
  hand.pressButton(1);
  // Ten steps 15 ms apart; with dy of -40, step 3 moves to y - 12, because -120 / 10 is exact, and
  // step 10 ends at y - 40.
  for (int step = 1; step <= 10; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    hand.movePointer(kParentX + x + dx * step / 10, kParentY + y + dy * step / 10);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  hand.releaseButton(1);
}

// Indices 0 to 10 cover every parameter the tests address by number.
std::array<float, 11> EditorPanel::parameters() {
  std::array<float, 11> values{};
  for (int i = 0; i < 11; ++i) values[i] = plugin.parameter(i);
  return values;
}

void EditorPanel::expectGestureOn(int index, const std::array<float, 11>& before) {
  const auto after = parameters();
  for (int i = 0; i < 11; ++i) {
    if (i == index)
      EXPECT_NE(after[i], before[i]) << "parameter " << i;
    else
      EXPECT_EQ(after[i], before[i]) << "parameter " << i << " moved by a gesture on " << index;
  }
  const auto calls = plugin.takeHostCalls();
  // The minimum of three is begin, at least one automate, and end; with exactly three calls the
  // loop below checks only calls[1].
  ASSERT_GE(calls.size(), 3u) << index;
  EXPECT_EQ(calls.front(), "begin " + std::to_string(index));
  EXPECT_EQ(calls.back(), "end " + std::to_string(index));
  for (std::size_t i = 1; i + 1 < calls.size(); ++i)
    EXPECT_EQ(calls[i], "automate " + std::to_string(index));
}

void EditorPanel::screenshot(const char* name) {
  user->savePng(parent, std::string(ARTIFACT_DIR) + "/" + name);
}

void EditorPanel::useStandInBrowser() {
  // One folder per test process: ctest runs several editor tests at once.
  const std::string folder =
      std::string(ARTIFACT_DIR) + "/stand-in-browser-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  browserLog = folder + "/opened.txt";
  std::filesystem::remove(browserLog);
  {
    std::ofstream script(folder + "/xdg-open");
    // Each call appends its first argument as one line, so the number of lines equals the number
    // of pages opened.
    script << "#!/bin/sh\necho \"$1\" >> '" << browserLog << "'\n";
  }
  // This sets the permissions outright rather than adding to them, and it makes the script
  // executable for its owner.
  std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
  savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  // Prepending means this xdg-open is found before any system one by every process started
  // afterwards.
  setenv("PATH", (folder + ":" + savedPath).c_str(), 1);
}

int EditorPanel::pagesOpened(int enough, int waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    std::ifstream log(browserLog);
    int pages = 0;
    for (std::string line; std::getline(log, line);) ++pages;
    // With the default enough of 0, this returns on the first read without idling.
    if (pages >= enough || std::chrono::steady_clock::now() >= end) return pages;
    plugin.idleFor(20);
  }
}

std::string EditorPanel::lastPageOpened() {
  std::ifstream log(browserLog);
  std::string line, last;
  while (std::getline(log, line)) last = line;
  return last;
}
