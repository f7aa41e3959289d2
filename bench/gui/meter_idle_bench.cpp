// The editor's idle pass while music plays: what one pass costs the host's
// GUI thread and how many pixels it presents, with both meters moving and
// with a steady level (when a pass should present, and send, nothing). The
// argument is the editor's scale in percent, given to the editor as the
// screen's Xft.dpi.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "vorn_brassvelour.h"
#include "vorn_brassvelour_editor.h"
#include "x_test_server.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr int kFramesPerPass = kSampleRate / 60;  // the host idles at 60 Hz
constexpr int kPassesPerBeat = 26;                // about 140 beats a minute

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// Music enough for meters: a noise hit on every beat that dies away over a
// quiet bed, or one steady tone.
class Music {
 public:
  explicit Music(bool steady) : steady(steady) {}
  void fill(std::vector<float>& block) {
    for (float& sample : block) {
      if (steady) {
        sample = 0.5f * static_cast<float>(std::sin(phase));
        phase += 2 * M_PI * 441.0 / kSampleRate;
        continue;
      }
      seed = seed * 1664525u + 1013904223u;
      const float noise = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
      sample = noise * (0.02f + 0.9f * std::exp(-beatPosition / (kFramesPerPass * 5.0f)));
      if (++beatPosition >= kPassesPerBeat * kFramesPerPass) beatPosition = 0;
    }
  }

 private:
  bool steady;
  double phase = 0;
  std::uint32_t seed = 1;
  int beatPosition = 0;
};

// A Brassvelour with its editor open in a host window on a private X server
// whose screen asks for `percent` scaling.
struct ScaledEditor {
  explicit ScaledEditor(int percent)
      : display(0, 0, 500 * percent / 100, 375 * percent / 100),
        configHome(std::filesystem::temp_directory_path() /
                   ("meter-bench-" + std::to_string(getpid()))) {
    if (!display.ready()) return;
    // No stored choice of size: the screen's resolution decides.
    std::filesystem::create_directories(configHome);
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
    const std::string resources = "Xft.dpi:\t" + std::to_string(96 * percent / 100) + "\n";
    xcb_connection_t* user = display.user->connection();
    xcb_change_property(user, XCB_PROP_MODE_REPLACE, display.user->root(),
                        XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(resources.size()), resources.data());
    display.user->sync();

    VornBrassvelourEditor::install();
    effect = new VornBrassvelour(&host);
    record = effect->getAeffect();
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(kSampleRate));
    dispatch(effMainsChanged, 0, 1);
    ERect* rect = nullptr;
    dispatch(effEditGetRect, 0, 0, &rect);
    scaled = rect && rect->right == 500 * percent / 100;
    dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{display.parent}));
    frame = static_cast<AEffGUIEditor*>(effect->getEditor())->getFrame();
    frame->draw(static_cast<CDrawContext*>(nullptr));
    frame->setModalView(nullptr);  // the splash aside, as after its close click
    platform = static_cast<X11FramePlatform*>(frame->getPlatform());
  }
  ~ScaledEditor() {
    if (effect) {
      dispatch(effEditClose);
      dispatch(effClose);
    }
    std::filesystem::remove_all(configHome);
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return record->dispatcher(record, opcode, index, value, ptr, opt);
  }
  void play(Music& music) {
    in.resize(kFramesPerPass);
    out.resize(kFramesPerPass);
    music.fill(in);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    record->processReplacing(record, inputs, outputs, kFramesPerPass);
  }
  // Requests the editor's connection sent since the last call.
  std::uint64_t requestsSent() {
    xcb_connection_t* connection = platform->xcbConnection();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_discard_reply(connection, cookie.sequence);
    const std::uint64_t sent = lastSequence ? cookie.sequence - lastSequence - 1 : 0;
    lastSequence = cookie.sequence;
    return sent;
  }

  HostDisplay display;
  std::filesystem::path configHome;
  VornBrassvelour* effect = nullptr;
  AEffect* record = nullptr;
  CFrame* frame = nullptr;
  X11FramePlatform* platform = nullptr;
  bool scaled = false;
  std::vector<float> in, out;
  unsigned int lastSequence = 0;
};

void idleWithMusic(benchmark::State& state, bool steady) {
  const int percent = static_cast<int>(state.range(0));
  ScaledEditor editor(percent);
  if (!editor.display.ready()) return state.SkipWithError("no Xvfb");
  if (!editor.scaled) return state.SkipWithError("the editor does not scale to this size yet");
  Music music(steady);
  // Long enough for a steady level to settle on the meters.
  for (int pass = 0; pass < 120; ++pass) {
    editor.play(music);
    editor.dispatch(effEditIdle);
  }
  const X11BackBuffer& presenter = *editor.platform->presenter();
  const auto pixelsBefore = presenter.presentedPixels();
  editor.requestsSent();
  std::uint64_t requests = 0;
  for (auto _ : state) {
    state.PauseTiming();
    editor.play(music);
    requests += editor.requestsSent();
    state.ResumeTiming();
    editor.dispatch(effEditIdle);
  }
  requests += editor.requestsSent();
  const double passes = static_cast<double>(state.iterations());
  state.counters["pixels_per_pass"] = (presenter.presentedPixels() - pixelsBefore) / passes;
  state.counters["requests_per_pass"] = requests / passes;
  state.counters["scale_percent"] = percent;
}

void BM_IdlePassMetersMoving(benchmark::State& state) { idleWithMusic(state, false); }
void BM_IdlePassSteadyLevel(benchmark::State& state) { idleWithMusic(state, true); }

BENCHMARK(BM_IdlePassMetersMoving)->Arg(100)->Arg(150)->Arg(200)->Iterations(3000);
BENCHMARK(BM_IdlePassSteadyLevel)->Arg(100)->Arg(150)->Arg(200)->Iterations(3000);

}  // namespace
