// How long the host's idle call lasts while the user holds a gesture: the
// Delay knob held for 2 s (moving now and then) and the division menu held
// open for 2 s, on a private X server. The plug-in is loaded as hosts load
// it, from a built VST 2.4 binary (as `vsthost gui` does: effEditIdle at
// 60 Hz) and from a built LV2 UI binary (as jalv does: the idle interface),
// so the same program measures any build.
//
//   gesture_idle_bench [Brassvelour.so] [brassvelour_ui.so]
//
// Prints one drawing pass of the whole editor, the pass that opens the menu,
// and the longest and the median idle call for each case, in ms.
#include <dlfcn.h>
#include <lv2/ui/ui.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lv2_ports.h"
#include "vst_abi.h"
#include "x_test_server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kX = 100, kY = 100;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

VstIntPtr vstHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

double timeMs(const std::function<void()>& call) {
  const auto start = Clock::now();
  call();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One panel loaded somehow, idled as its kind of host idles it.
struct Panel {
  std::function<void()> idle;
  std::function<void()> close;
};

struct Result {
  double longestMs = 0, medianMs = 0;
  int calls = 0;
  int longestAt = 0;  // which call, from 0
};

// Idles `panel` at 60 Hz while `hand` plays the user; times every call.
Result idleWhile(Panel& panel, const std::string& display,
                 const std::function<void(XTestClient&)>& hand) {
  std::atomic<bool> done = false;
  std::thread user([&] {
    XTestClient other(display);
    hand(other);
    done = true;
  });
  std::vector<double> times;
  while (!done) {
    const auto start = Clock::now();
    panel.idle();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    sleepMs(16);
  }
  user.join();
  for (int i = 0; i < 10; ++i) {
    panel.idle();
    sleepMs(16);
  }
  Result result;
  result.calls = static_cast<int>(times.size());
  if (times.empty()) return result;
  result.longestAt = static_cast<int>(std::max_element(times.begin(), times.end()) - times.begin());
  std::sort(times.begin(), times.end());
  result.longestMs = times.back();
  result.medianMs = times[times.size() / 2];
  return result;
}

void holdKnob(XTestClient& hand) {
  sleepMs(100);
  hand.movePointer(kX + 249, kY + 135);
  hand.pressButton(1);
  for (int step = 0; step < 20; ++step) {
    sleepMs(100);
    hand.movePointer(kX + 249, kY + 135 - (step % 10) * 3);
  }
  hand.releaseButton(1);
  hand.sync();
}

void holdMenu(XTestClient& hand) {
  sleepMs(100);
  hand.click(kX + 400, kY + 34);
  sleepMs(1000);
  hand.tapKey(XKB_KEY_Down);
  sleepMs(1000);
  hand.tapKey(XKB_KEY_Escape);
  hand.sync();
}

void measure(const char* what, Panel& panel, const std::string& display, XTestClient& user,
             xcb_window_t parent) {
  // Close the splash first.
  for (int i = 0; i < 20; ++i) {
    panel.idle();
    sleepMs(16);
  }
  user.click(kX + 250, kY + 189);
  for (int i = 0; i < 20; ++i) {
    panel.idle();
    sleepMs(16);
  }
  // One drawing pass, the yardstick for every other call: the whole editor
  // exposed and redrawn in one idle call.
  std::vector<double> drawing;
  for (int i = 0; i < 9; ++i) {
    xcb_clear_area(user.connection(), 1, user.firstChild(parent), 0, 0, 0, 0);
    user.sync();
    drawing.push_back(timeMs(panel.idle));
    sleepMs(16);
  }
  // The pass that opens the menu, five times (each closed with Escape).
  std::vector<double> opening;
  for (int i = 0; i < 5; ++i) {
    user.click(kX + 400, kY + 34);
    user.sync();
    opening.push_back(timeMs(panel.idle));
    sleepMs(50);
    user.tapKey(XKB_KEY_Escape);
    user.sync();
    for (int j = 0; j < 5; ++j) {
      panel.idle();
      sleepMs(16);
    }
  }
  std::printf("%-6s one drawing pass (whole editor): median %6.2f ms, longest %6.2f ms\n", what,
              median(drawing), *std::max_element(drawing.begin(), drawing.end()));
  std::printf("%-6s pass opening the menu (5 times):  median %6.2f ms, longest %6.2f ms\n", what,
              median(opening), *std::max_element(opening.begin(), opening.end()));
  const Result knob = idleWhile(panel, display, holdKnob);
  const Result menu = idleWhile(panel, display, holdMenu);
  std::printf("%-6s knob held 2 s: longest idle %8.2f ms (call %d), median %6.2f ms, %d calls\n",
              what, knob.longestMs, knob.longestAt, knob.medianMs, knob.calls);
  std::printf("%-6s menu open 2 s: longest idle %8.2f ms (call %d), median %6.2f ms, %d calls\n",
              what, menu.longestMs, menu.longestAt, menu.medianMs, menu.calls);
}

void measureVst(const char* path, const std::string& display, XTestClient& user,
                xcb_window_t parent) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry =
      library ? reinterpret_cast<AEffect* (*)(audioMasterCallback)>(dlsym(library, "VSTPluginMain"))
              : nullptr;
  if (!entry) {
    std::fprintf(stderr, "cannot load %s\n", path);
    return;
  }
  AEffect* effect = entry(&vstHost);
  auto dispatch = [effect](VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr,
                           float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  };
  dispatch(effOpen);
  dispatch(effSetSampleRate, 0, nullptr, 48000.0f);
  dispatch(effMainsChanged, 1);
  dispatch(effEditOpen, 0, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent)));
  Panel panel{[&] { dispatch(effEditIdle); }, [&] { dispatch(effEditClose); }};
  measure("VST2", panel, display, user, parent);
  panel.close();
  dispatch(effMainsChanged, 0);
  dispatch(effClose);
}

void measureLv2(const char* path, const std::string& display, XTestClient& user,
                xcb_window_t parent) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  auto entry = library ? reinterpret_cast<const LV2UI_Descriptor* (*)(std::uint32_t)>(
                             dlsym(library, "lv2ui_descriptor"))
                       : nullptr;
  const LV2UI_Descriptor* ui = entry ? entry(0) : nullptr;
  if (!ui) {
    std::fprintf(stderr, "cannot load %s\n", path);
    return;
  }
  const LV2_Feature parentFeature{LV2_UI__parent,
                                  reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
  const LV2_Feature* features[] = {&parentFeature, nullptr};
  LV2UI_Widget widget = nullptr;
  std::string bundle = path;
  bundle.resize(bundle.rfind('/') + 1);
  auto write = [](LV2UI_Controller, std::uint32_t, std::uint32_t, std::uint32_t, const void*) {};
  LV2UI_Handle handle = ui->instantiate(ui, brassvelour_lv2::kPluginUri, bundle.c_str(), write,
                                        nullptr, &widget, features);
  const auto* idle =
      static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
  if (!handle || !idle) {
    std::fprintf(stderr, "the LV2 UI did not open\n");
    return;
  }
  Panel panel{[&] { idle->idle(handle); }, [&] { ui->cleanup(handle); }};
  measure("LV2", panel, display, user, parent);
  panel.close();
}

}  // namespace

int main(int argc, char** argv) {
  XTestServer server;
  if (!server.running()) {
    std::fprintf(stderr, "Xvfb is not available\n");
    return 1;
  }
  setenv("DISPLAY", server.displayName().c_str(), 1);
  XTestClient user(server.displayName());
  const xcb_window_t parent = user.createWindow(kX, kY, 500, 375);
  if (argc > 1 && *argv[1]) measureVst(argv[1], server.displayName(), user, parent);
  const xcb_window_t lv2Parent = user.createWindow(kX, kY, 500, 375);
  if (argc > 2 && *argv[2]) measureLv2(argv[2], server.displayName(), user, lv2Parent);
  return 0;
}
