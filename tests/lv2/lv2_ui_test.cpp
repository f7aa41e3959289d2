// The UI binary loaded as an LV2 host loads it, beside the VST 2.4 build's
// editor in a window of its own, on a private X server: for the same state
// the two panels read the same (pixels of the delay read-outs and knobs),
// synced or not; and a drag in the UI becomes a touch-bracketed port write.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lv2_ports.h"
#include "vst_abi.h"
#include "vst_control_change.h"
#include "x_test_server.h"

namespace {
using namespace brassvelour_lv2;

constexpr int kLv2X = 20, kVstX = 520, kTop = 20;
constexpr int kWidth = 500, kHeight = 375;
constexpr int kCloseStripX = 251, kCloseStripY = 189;
// Editor areas: the delay knob, both read-outs, the max-delay knob.
struct Area {
  int x, y, width, height;
};
constexpr Area kDelayKnob{210, 96, 80, 80}, kDelayText{210, 196, 80, 10},
    kMaxText{340, 196, 60, 10}, kMaxKnob{350, 150, 44, 44};

template <typename Symbol>
Symbol symbolIn(const char* path, const char* name) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(library, nullptr) << dlerror();
  return library ? reinterpret_cast<Symbol>(dlsym(library, name)) : nullptr;
}

// The host's side of the LV2 UI: what it was written and touched.
struct UiHost {
  std::vector<std::pair<std::uint32_t, float>> writes;
  std::vector<std::pair<std::uint32_t, bool>> touches;
  LV2UI_Touch touch{this, [](LV2UI_Feature_Handle self, std::uint32_t port, bool grabbed) {
                      static_cast<UiHost*>(self)->touches.emplace_back(port, grabbed);
                    }};
  static void write(LV2UI_Controller self, std::uint32_t port, std::uint32_t size,
                    std::uint32_t format, const void* buffer) {
    if (format != 0 || size != sizeof(float)) return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    static_cast<UiHost*>(self)->writes.emplace_back(port, value);
  }
};

// The VST build with its editor open, as a VST host drives it.
struct VstEditor {
  static inline VstTimeInfo info{};
  static VstIntPtr callback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterCanDo)
      return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0;
    if (opcode == audioMasterGetTime) return reinterpret_cast<VstIntPtr>(&info);
    return 0;
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  void controlChange(std::uint8_t controller, std::uint8_t value) {
    sendControlChange(effect, 0, controller, value);
  }
  void processBlock() {
    float silence[2][64] = {};
    float* in[2] = {silence[0], silence[1]};
    float* out[2] = {silence[0], silence[1]};
    effect->processReplacing(effect, in, out, 64);
  }
  AEffect* effect = nullptr;
};

class PanelsSideBySide : public ::testing::Test, public HostDisplay {
 protected:
  PanelsSideBySide() : HostDisplay(kLv2X, kTop, kWidth, kHeight) {}
  void SetUp() override {
    if (!ready()) GTEST_SKIP() << "Xvfb is not available";
    vstParent = user->createWindow(kVstX, kTop, kWidth, kHeight);
    auto uiEntry = symbolIn<const LV2UI_Descriptor* (*)(std::uint32_t)>(LV2_UI, "lv2ui_descriptor");
    ASSERT_NE(uiEntry, nullptr);
    ui = uiEntry(0);
    const LV2_Feature parentFeature{LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    const LV2_Feature touchFeature{LV2_UI__touch, &uiHost.touch};
    const LV2_Feature* features[] = {&parentFeature, &touchFeature, nullptr};
    LV2UI_Widget widget = nullptr;
    handle =
        ui->instantiate(ui, kPluginUri, LV2_BUNDLE, &UiHost::write, &uiHost, &widget, features);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(widget, nullptr);
    idle = static_cast<const LV2UI_Idle_Interface*>(ui->extension_data(LV2_UI__idleInterface));
    ASSERT_NE(idle, nullptr);

    auto vstEntry = symbolIn<AEffect* (*)(audioMasterCallback)>(VST_PLUGIN, "VSTPluginMain");
    ASSERT_NE(vstEntry, nullptr);
    VstEditor::info.tempo = 120.0;
    VstEditor::info.flags = kVstTempoValid;
    vst.effect = vstEntry(&VstEditor::callback);
    ASSERT_NE(vst.effect, nullptr);
    vst.dispatch(effOpen);
    vst.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    vst.dispatch(effMainsChanged, 0, 1);
    vst.dispatch(effEditOpen, 0, 0,
                 reinterpret_cast<void*>(static_cast<std::uintptr_t>(vstParent)));
    // A click reaches the splash only once the server shows its window, and
    // the panels are compared only once it has gone.
    std::uint64_t lv2Splash = 0, vstSplash = 0;
    ASSERT_TRUE(idleUntil([&] {
      // Drawn, and the same as one idle round before: wholly drawn.
      const std::uint64_t lv2Before = lv2Splash, vstBefore = vstSplash;
      lv2Splash = closeStripHash(parent);
      vstSplash = closeStripHash(vstParent);
      return splashShown(parent) && splashShown(vstParent) && lv2Splash == lv2Before &&
             vstSplash == vstBefore;
    })) << "the splashes were not drawn";
    user->click(kLv2X + kCloseStripX, kTop + kCloseStripY);
    user->click(kVstX + kCloseStripX, kTop + kCloseStripY);
    ASSERT_TRUE(idleUntil([&] {
      return closeStripHash(parent) != lv2Splash && closeStripHash(vstParent) != vstSplash;
    })) << "a splash did not close";
  }
  void TearDown() override {
    if (handle) ui->cleanup(handle);
    if (vst.effect) {
      vst.dispatch(effEditClose);
      vst.dispatch(effMainsChanged, 0, 0);
      vst.dispatch(effClose);
    }
  }
  // One idle call to each panel, at the host's 60 Hz; then a round trip, so
  // that what the user's connection sent has been handled by the server.
  void idleOnce() {
    idle->idle(handle);
    vst.dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    user->sync();
  }
  // Idles both panels until `done` holds (the panels draw on their own
  // connections, so what the user's connection reads back shows a change
  // only some time after the idle call that drew it), at most 20 s.
  bool idleUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      idleOnce();
      if (done()) return true;
    }
    return done();
  }
  // The panel's window in `host` is on the screen, with something drawn over
  // the close strip of its splash (it opens with the splash shown).
  bool splashShown(xcb_window_t host) {
    const xcb_window_t panel = user->firstChild(host);
    if (panel == XCB_NONE) return false;
    xcb_connection_t* c = user->connection();
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, panel), nullptr),
        &std::free);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const std::vector<std::uint32_t> strip = closeStrip(host);
    return std::any_of(strip.begin(), strip.end(), [](std::uint32_t p) { return p != 0; });
  }
  std::vector<std::uint32_t> closeStrip(xcb_window_t host) {
    return user->pixels(host, kCloseStripX - 40, kCloseStripY - 4, 80, 8);
  }
  std::uint64_t closeStripHash(xcb_window_t host) {
    return user->areaHash(host, kCloseStripX - 40, kCloseStripY - 4, 80, 8);
  }
  std::uint64_t panelHash(xcb_window_t host) {
    std::uint64_t hash = 0;
    for (const Area& area : {kDelayKnob, kDelayText, kMaxText, kMaxKnob})
      hash = hash * 31 + user->areaHash(host, area.x, area.y, area.width, area.height);
    return hash;
  }
  bool samePanels() {
    for (const Area& area : {kDelayKnob, kDelayText, kMaxText, kMaxKnob}) {
      if (user->areaHash(parent, area.x, area.y, area.width, area.height) !=
          user->areaHash(vstParent, area.x, area.y, area.width, area.height))
        return false;
    }
    return true;
  }
  void portEvent(std::uint32_t port, float value) { ui->port_event(handle, port, 4, 0, &value); }
  // Sets the VST build's parameters, runs a block, and sends the LV2 UI what
  // the LV2 plug-in's ports would say in the same state.
  void setBoth(const std::vector<std::pair<int, float>>& parameters, float tempoBpm) {
    shownBefore = panelHash(parent);
    VstEditor::info.tempo = tempoBpm;
    for (const auto& [index, value] : parameters) {
      vst.effect->setParameter(vst.effect, index, value);
      portEvent(static_cast<std::uint32_t>(index), value);
    }
    vst.processBlock();
    portEvent(kSampleRate, 48000.0f);
    portEvent(kSyncTempo, vst.effect->getParameter(vst.effect, 8) > 0.5f ? tempoBpm : 120.0f);
    portEvent(kEffectiveDelay, vst.effect->getParameter(vst.effect, 2));
    portEvent(kEffectiveMaxDelay, vst.effect->getParameter(vst.effect, 7));
  }
  // Every step changes what the LV2 panel shows; once it has drawn the new
  // state, and the VST panel too, every compared area reads the same in both.
  void expectSamePanels(const std::string& state) {
    idleUntil([&] { return panelHash(parent) != shownBefore && samePanels(); });
    for (const Area& area : {kDelayKnob, kDelayText, kMaxText, kMaxKnob}) {
      EXPECT_EQ(user->areaHash(parent, area.x, area.y, area.width, area.height),
                user->areaHash(vstParent, area.x, area.y, area.width, area.height))
          << state << ": area at " << area.x << "," << area.y;
    }
  }

  UiHost uiHost;
  const LV2UI_Descriptor* ui = nullptr;
  LV2UI_Handle handle = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  VstEditor vst;
  xcb_window_t vstParent = XCB_NONE;
  std::uint64_t shownBefore = 0;  // the LV2 panel's compared areas before a step
};

TEST_F(PanelsSideBySide, ReadTheSameForTheSameStateSyncedOrNot) {
  setBoth({{2, 0.3f}, {7, 0.6f}}, 120.0f);
  expectSamePanels("unsynced");
  auto delayText = [&] {
    return user->areaHash(parent, kDelayText.x, kDelayText.y, kDelayText.width, kDelayText.height);
  };
  const std::uint64_t unsynced = delayText();
  // Sync on at 93 bpm, 1/8 T: both delays snap to whole eighth triplets.
  setBoth({{9, 12.0f / 21.0f}, {8, 1.0f}}, 93.0f);
  expectSamePanels("synced");
  EXPECT_NE(delayText(), unsynced);
  // Sync off again: the snapped values stay, shown in time units.
  setBoth({{8, 0.0f}, {7, 0.9f}}, 93.0f);
  expectSamePanels("unsynced after sync");
  // MIDI moves Delay inside the plug-in: only its report reaches the UI.
  vst.controlChange(1, 20);
  setBoth({}, 93.0f);
  expectSamePanels("delay set by MIDI");
  EXPECT_TRUE(uiHost.writes.empty()) << "the host's own changes are not written back";
}

// With Sync on, the plug-in re-reads the tempo only when Sync is set: a new
// tempo report means it did, and the panel counts divisions at that tempo
// too, although no control port changed.
TEST_F(PanelsSideBySide, ANewSyncTempoReportResnapsThePanel) {
  setBoth({{2, 0.3f}, {9, 12.0f / 21.0f}, {8, 1.0f}}, 120.0f);
  expectSamePanels("synced at 120 bpm");
  shownBefore = panelHash(parent);
  VstEditor::info.tempo = 93.0f;
  vst.effect->setParameter(vst.effect, 8, 0.0f);
  vst.processBlock();
  vst.effect->setParameter(vst.effect, 8, 1.0f);
  vst.processBlock();
  portEvent(kSyncTempo, 93.0f);
  portEvent(kEffectiveDelay, vst.effect->getParameter(vst.effect, 2));
  portEvent(kEffectiveMaxDelay, vst.effect->getParameter(vst.effect, 7));
  expectSamePanels("synced again at 93 bpm");
}

TEST_F(PanelsSideBySide, ADragIsOneTouchedRunOfPortWrites) {
  // The feedback knob, dragged up.
  const int x = kLv2X + 350 + 22, y = kTop + 80 + 22;
  std::thread hand([&] {
    XTestClient other(server.displayName());
    other.movePointer(x, y);
    other.pressButton(1);
    for (int step = 1; step <= 10; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      other.movePointer(x, y - 4 * step);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    other.releaseButton(1);
  });
  // The drag is over when the release has been touched off.
  idleUntil([&] { return uiHost.touches.size() >= 2; });
  hand.join();
  idleOnce();
  ASSERT_EQ(uiHost.touches.size(), 2u);
  EXPECT_EQ(uiHost.touches.front(), std::make_pair(0u, true));
  EXPECT_EQ(uiHost.touches.back(), std::make_pair(0u, false));
  ASSERT_FALSE(uiHost.writes.empty());
  for (const auto& [port, value] : uiHost.writes) EXPECT_EQ(port, 0u);
  EXPECT_GT(uiHost.writes.back().second, 0.1f);
  // The host's echo of the last write is no news to the UI: nothing more is written.
  const std::size_t written = uiHost.writes.size();
  portEvent(0, uiHost.writes.back().second);
  for (int i = 0; i < 3; ++i) idleOnce();
  EXPECT_EQ(uiHost.writes.size(), written);
}

// The host's idle calls all return while the user holds the Delay knob: the
// drag is state between them. Reports of the plug-in's delay from before it
// saw the drag, arriving during it or after it, do not pull the knob back;
// the plug-in's answer and later news still show.
TEST_F(PanelsSideBySide, ADelayDragLivesBetweenIdleCallsAndLateReportsDoNotPullItBack) {
  const float before = vst.effect->getParameter(vst.effect, 2);
  // Passes at the host's rate, for what must not change: no event tells
  // that a report was ignored.
  auto idlePasses = [&](int passes) {
    for (int pass = 0; pass < passes; ++pass) idleOnce();
  };
  auto readOut = [&] {
    return user->areaHash(parent, kDelayText.x, kDelayText.y, kDelayText.width, kDelayText.height);
  };
  user->movePointer(kLv2X + 249, kTop + 135);
  user->pressButton(1);
  user->sync();
  ASSERT_TRUE(idleUntil([&] { return !uiHost.touches.empty(); }));
  EXPECT_EQ(uiHost.touches.back(), std::make_pair(2u, true));
  user->movePointer(kLv2X + 249, kTop + 105);
  user->sync();
  ASSERT_TRUE(idleUntil([&] { return !uiHost.writes.empty(); }));
  idlePasses(6);
  const std::uint64_t dragged = readOut();
  portEvent(kEffectiveDelay, before);  // from before the drag
  idlePasses(6);
  EXPECT_EQ(readOut(), dragged) << "pulled back during the drag";
  EXPECT_EQ(uiHost.touches.size(), 1u);

  user->releaseButton(1);
  user->sync();
  ASSERT_TRUE(idleUntil([&] { return uiHost.touches.size() == 2; }));
  EXPECT_EQ(uiHost.touches.back(), std::make_pair(2u, false));
  idlePasses(3);
  const std::uint64_t released = readOut();
  portEvent(kEffectiveDelay, before + 0.01f);  // still from before the plug-in saw the drag
  idlePasses(6);
  EXPECT_EQ(readOut(), released) << "pulled back after the release";
  portEvent(kEffectiveDelay, uiHost.writes.back().second);  // the plug-in's answer
  idlePasses(3);
  EXPECT_EQ(readOut(), released);
  portEvent(kEffectiveDelay, 0.9f);  // news: MIDI moved it in the plug-in
  EXPECT_TRUE(idleUntil([&] { return readOut() != released; }));
}

// However long the user holds the knob still, what the plug-in reports
// meanwhile (here MIDI moving Delay inside it) is not taken while the knob
// is held: it does not move it, nor land on it at the release.
TEST_F(PanelsSideBySide, AKnobHeldStillKeepsTheUsersValueThroughReports) {
  auto readOut = [&] {
    return user->areaHash(parent, kDelayText.x, kDelayText.y, kDelayText.width, kDelayText.height);
  };
  user->movePointer(kLv2X + 249, kTop + 135);
  user->pressButton(1);
  user->movePointer(kLv2X + 249, kTop + 105);
  user->sync();
  ASSERT_TRUE(idleUntil([&] { return !uiHost.writes.empty(); }));
  for (int pass = 0; pass < 6; ++pass) idleOnce();
  const std::uint64_t dragged = readOut();
  for (int pass = 0; pass < 40; ++pass) idleOnce();  // longer than a report may lag
  portEvent(kEffectiveDelay, 0.9f);
  for (int pass = 0; pass < 6; ++pass) idleOnce();
  EXPECT_EQ(readOut(), dragged) << "moved while held";
  user->releaseButton(1);
  user->sync();
  ASSERT_TRUE(idleUntil([&] { return uiHost.touches.size() == 2; }));
  for (int pass = 0; pass < 6; ++pass) idleOnce();
  // The same report again is news now, and shows.
  const std::uint64_t released = readOut();
  portEvent(kEffectiveDelay, 0.9f);
  EXPECT_TRUE(idleUntil([&] { return readOut() != released; }))
      << "the report from the drag had landed at the release";
}

}  // namespace
