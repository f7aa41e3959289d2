// Hosts that break the rules on purpose: editor opcodes from two threads at
// once, from inside the editor's own event handling, on windows that are
// not there, while the user clicks and audio runs. Nothing may crash, hang
// or leave a window behind.
#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "brassvelour_instance.h"
#include "gui/core/cframe.h"
#include "x_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kParentX = 100;
constexpr int kParentY = 100;
constexpr int kWidth = 500;
constexpr int kHeight = 375;

// Opening is slow under the sanitizers; a race shows there in fewer cycles.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kOpenCloseCycles = 50;
#else
constexpr int kOpenCloseCycles = 200;
#endif

void* asHandle(xcb_window_t window) { return reinterpret_cast<void*>(std::uintptr_t{window}); }

// Ends the process when a test has not finished in time: a hang is a fault
// as much as a crash, and must not sit until the test command's timeout.
class Watchdog {
 public:
  explicit Watchdog(std::chrono::seconds limit)
      : thread([this, limit] {
          const auto end = Clock::now() + limit;
          while (!done && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          if (!done) {
            std::fprintf(stderr, "the editor hung: no progress in %lld s\n",
                         static_cast<long long>(limit.count()));
            std::abort();
          }
        }) {}
  ~Watchdog() {
    done = true;
    thread.join();
  }

 private:
  std::atomic<bool> done{false};
  std::thread thread;
};

class EditorThreads : public ::testing::Test, public HostDisplay {
 protected:
  EditorThreads() : HostDisplay(kParentX, kParentY, kWidth, kHeight) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
  }
  void TearDown() override { BrassvelourInstance::onEditCall(nullptr); }
  // The panel is drawn in the parent: the splash's art, not the host's black.
  void expectPanelShown() {
    plugin.idleFor(100);
    EXPECT_GT(user->brightness(parent, 0, 0, kWidth, kHeight), 60.0);
  }

  BrassvelourInstance plugin;
};

// One host thread idles the editor without pause while another opens and
// closes it: idle never runs on a frame that close is taking down.
TEST_F(EditorThreads, IdleOnOneThreadWhileAnotherOpensAndCloses) {
  Watchdog watchdog(std::chrono::seconds(120));
  std::atomic<bool> running{true};
  std::thread idler([&] {
    while (running) {
      plugin.dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::thread audio([&] { plugin.processRampingUntil(running, 3, 0.1f, 0.05f); });
  int opened = 0;
  for (int cycle = 0; cycle < kOpenCloseCycles; ++cycle) {
    opened += plugin.dispatch(effEditOpen, 0, 0, asHandle(parent)) == 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    plugin.dispatch(effEditClose);
  }
  running = false;
  idler.join();
  audio.join();
  EXPECT_EQ(opened, kOpenCloseCycles);
  EXPECT_EQ(user->childCount(parent), 0);
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, asHandle(parent)), 1);
  expectPanelShown();
}

// Hostile sequences from two host threads, with the user clicking and
// dragging over the panel (so gestures are held across idle calls) and the
// host calling the editor back when told of a gesture. Random but seeded;
// BRASSVELOUR_SOAK_SECONDS makes it run longer.
TEST_F(EditorThreads, HostileOpcodeSequencesFromTwoThreadsWhileTheUserPlays) {
  const char* seconds = std::getenv("BRASSVELOUR_SOAK_SECONDS");
  const auto length = std::chrono::milliseconds(seconds ? std::atoi(seconds) * 1000 : 2500);
  Watchdog watchdog(std::chrono::duration_cast<std::chrono::seconds>(length) +
                    std::chrono::seconds(90));

  // Clicks on the splash's donation strip start xdg-open: a harmless one.
  const std::string folder = std::string(ARTIFACT_DIR) + "/soak-xdg-open";
  std::filesystem::create_directories(folder);
  {
    std::ofstream script(folder + "/xdg-open");
    script << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(folder + "/xdg-open", std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (folder + ":" + path).c_str(), 1);

  const xcb_window_t doomed = user->createWindow(700, 100, 200, 100);
  user->destroyWindow(doomed);
  const std::vector<xcb_window_t> parents = {parent, parent, parent, XCB_NONE, 0x1fffff0, doomed};
  std::atomic<bool> running{true};
  std::atomic<long> calls{0};
  std::atomic<long> goodOpens{0};
  std::atomic<bool> badAnswer{false};

  // One random host step: any editor opcode with arguments good or bad.
  auto step = [&](std::mt19937& random, bool fromEditCall) {
    ++calls;
    const int choice = static_cast<int>(random() % (fromEditCall ? 16 : 20));
    if (choice < 6) {
      plugin.dispatch(effEditIdle);
    } else if (choice < 8) {
      // (The fields are read once the threads are done: the editor may
      // rewrite them meanwhile, as hosts that read them late must expect.)
      ERect* rect = nullptr;
      if (plugin.dispatch(effEditGetRect, 0, 0, &rect) != 1 || !rect) badAnswer = true;
    } else if (choice < 11) {
      const VstInt32 opcode = random() % 2 ? effEditKeyDown : effEditKeyUp;
      plugin.dispatch(opcode, static_cast<VstInt32>(random() % 128),
                      static_cast<VstIntPtr>(random() % 40), nullptr,
                      static_cast<float>(random() % 8));
    } else if (choice < 13) {
      plugin.dispatch(effSetEditKnobMode, 0, static_cast<VstIntPtr>(random() % 3));
    } else if (choice < 14 || (choice >= 16 && choice < 18)) {
      plugin.dispatch(effEditClose);
    } else {
      const xcb_window_t where = parents[random() % parents.size()];
      const VstIntPtr answer = plugin.dispatch(effEditOpen, 0, 0, asHandle(where));
      if (where == parent) goodOpens += answer;
      if (where != parent && answer != 0) badAnswer = true;
    }
  };
  BrassvelourInstance::onEditCall([&] {
    thread_local std::mt19937 random(7);
    if (random() % 4 == 0) step(random, true);
  });

  auto host = [&](unsigned seed) {
    std::mt19937 random(seed);
    while (running) {
      step(random, false);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
    }
  };
  std::thread audio(
      [&] { plugin.processRampingUntil(running, 2, 0.2f, 0.1f, std::chrono::microseconds(500)); });
  // Connected here: libXau's connection set-up is not safe from two threads.
  XTestClient other(server.displayName());
  std::thread hand([&] {
    std::mt19937 random(3);
    while (running) {
      const int x = kParentX + static_cast<int>(random() % kWidth);
      const int y = kParentY + static_cast<int>(random() % kHeight);
      other.movePointer(x, y);
      other.pressButton(1);
      for (int move = 0; move < 3; ++move) {
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
        other.movePointer(x + static_cast<int>(random() % 40) - 20,
                          y + static_cast<int>(random() % 40) - 20);
      }
      other.releaseButton(1);
      if (random() % 4 == 0) other.tapKey(XKB_KEY_Escape);
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
    }
    other.releaseButton(1);
  });
  std::thread first(host, 11u);
  std::thread second(host, 12u);
  std::this_thread::sleep_for(length);
  running = false;
  first.join();
  second.join();
  hand.join();
  audio.join();
  BrassvelourInstance::onEditCall(nullptr);
  setenv("PATH", path.c_str(), 1);

  std::printf("%ld host calls, %ld opens on the good parent\n", calls.load(), goodOpens.load());
  EXPECT_FALSE(badAnswer) << "an open without a window answered 1, or getRect lied";
  EXPECT_GT(goodOpens.load(), 0);
  ERect* rect = nullptr;
  plugin.dispatch(effEditGetRect, 0, 0, &rect);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right - rect->left, kWidth);
  EXPECT_EQ(rect->bottom - rect->top, kHeight);
  plugin.dispatch(effEditClose);
  EXPECT_EQ(user->childCount(parent), 0);
  EXPECT_EQ(plugin.dispatch(effEditOpen, 0, 0, asHandle(parent)), 1);
  expectPanelShown();
}

}  // namespace
