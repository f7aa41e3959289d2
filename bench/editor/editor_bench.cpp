// The Brassvelour editor on a real X11 window (a private Xvfb): from
// effEditOpen to the first complete draw, and the idle pass that moving
// meters cause while audio runs on another thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "vorn_brassvelour.h"
#include "vorn_brassvelour_editor.h"
#include "x_test_server.h"

namespace {

// Reports 2400 for audioMasterVersion and 0 for every other host request.
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

// The X server and the host window every benchmark here shares.
HostDisplay& session() {
  // A function-local static, so the X server and the 500 x 375 parent window are made on the first
  // call and shared by every benchmark after it.
  static HostDisplay shared(0, 0, 500, 375);
  VornBrassvelourEditor::install();
  return shared;
}

struct Plugin {
  // effect is declared before record, so it is built first and record can be read from it.
  Plugin() : effect(new VornBrassvelour(&host)), record(effect->getAeffect()) {
    // The sample rate goes in the float argument: 48000.
    dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(effMainsChanged, 0, 1);
  }
  // The editor is closed before the effect itself.
  ~Plugin() {
    dispatch(effEditClose);
    dispatch(effClose);
  }
  VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f) {
    return record->dispatcher(record, opcode, index, value, ptr, opt);
  }
  void open() {
    // The X window id travels through the pointer argument, widened through uintptr_t.
    dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t{session().parent}));
  }
  VornBrassvelour* effect;
  AEffect* record;
};

void BM_EditorOpenToFirstCompleteDraw(benchmark::State& state) {
  if (!session().ready()) return state.SkipWithError("no Xvfb");
  Plugin plugin;
  for (auto _ : state) {
    plugin.open();
    // A null context makes the frame draw itself whole, so each timed pass covers opening plus the
    // first complete draw.
    static_cast<AEffGUIEditor*>(plugin.effect->getEditor())
        ->getFrame()
        ->draw(static_cast<CDrawContext*>(nullptr));
    // Closing is kept out of the timing so the next iteration can open again.
    state.PauseTiming();
    plugin.dispatch(effEditClose);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditorOpenToFirstCompleteDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorIdleWithMetersMovingAndAudioRunning(benchmark::State& state) {
  if (!session().ready()) return state.SkipWithError("no Xvfb");
  Plugin plugin;
  plugin.open();
  auto* editor = static_cast<AEffGUIEditor*>(plugin.effect->getEditor());
  editor->getFrame()->draw(static_cast<CDrawContext*>(nullptr));
  editor->getFrame()->setModalView(nullptr);  // the splash aside, as after its close click
  std::atomic<bool> running{true};
  std::thread audio([&] {
    std::vector<float> in(64), out(64);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out.data()};
    int block = 0;
    while (running) {
      // The level ramps over 40 blocks and wraps: block 0 gives 0.05, block 39 gives 0.05 + 0.9 *
      // 39 / 40 = 0.9275, so the meters keep moving.
      const float level = 0.05f + 0.9f * static_cast<float>(block++ % 40) / 40.0f;
      // A square wave of 8 samples per half: samples 0 to 7 get -level, 8 to 15 get +level.
      for (std::size_t i = 0; i < in.size(); ++i) in[i] = (i / 8) % 2 ? level : -level;
      plugin.record->processReplacing(plugin.record, inputs, outputs, 64);
      // 64 frames at 48 kHz last about 1333 microseconds, so audio runs near real time.
      std::this_thread::sleep_for(std::chrono::microseconds(1333));
    }
  });
  auto* platform = static_cast<X11FramePlatform*>(editor->getFrame()->getPlatform());
  // Taken after the first draw, so only idle passes are counted.
  const auto pixelsBefore = platform->presenter()->presentedPixels();
  const auto socketBefore = platform->presenter()->socketImageBytes();
  for (auto _ : state) {
    plugin.dispatch(effEditIdle);
    state.PauseTiming();
    // The untimed 2 ms lets the audio thread move the meters between passes.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
  }
  // The thread must stop and join before plugin is destroyed, because the lambda holds a reference
  // to it.
  running = false;
  audio.join();
  const double passes = static_cast<double>(state.iterations());
  state.counters["pixels_per_pass"] =
      (platform->presenter()->presentedPixels() - pixelsBefore) / passes;
  state.counters["socket_bytes_per_pass"] =
      (platform->presenter()->socketImageBytes() - socketBefore) / passes;
  state.counters["shared_memory"] = platform->presenter()->usesSharedMemory();
}
// CPU time is the GUI thread's own; the audio thread runs beside it.
BENCHMARK(BM_EditorIdleWithMetersMovingAndAudioRunning)->Iterations(2000);

}  // namespace
