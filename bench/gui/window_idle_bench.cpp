// The idle pass on a real X11 window (a private Xvfb): what it costs our
// process per pass and how many bytes of image it sends, with two small
// meter-sized views dirty and with nothing dirty; and opening a 500 x 375
// frame with a background bitmap.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/platform/x11/x11_frame_platform.h"
#include "gui/platform/x11_platform.h"
#include "x_test_server.h"

namespace {

// The host window, the frame and the background bitmap all use this size.
constexpr long kWidth = 500;
constexpr long kHeight = 375;

// The X server and the host window every benchmark here shares.
HostDisplay& display() {
  // A function-local static: the first call starts the server and window, which then live until
  // exit, so every benchmark here shares one.
  static HostDisplay shared(0, 0, kWidth, kHeight);
  installX11FramePlatform();
  return shared;
}

// Each draw raises the bar by 7 of 100 pixels and wraps, so every dirty pass paints a new level:
// 7, 14 and so on up to 98, then 5.
class Meter : public CView {
 public:
  explicit Meter(const CRect& size) : CView(size) {}
  void draw(CDrawContext* context) override {
    level = (level + 7) % 100;
    context->setFillColor(CColor{20, 20, 20, 255});
    context->fillRect(size);
    context->setFillColor(CColor{40, 220, 80, 255});
    // The bar rises from the bottom edge; the meters are 100 pixels tall and the level stays
    // between 0 and 99, so the bar stays inside.
    context->fillRect(CRect(size.left, size.bottom - level, size.right, size.bottom));
    // Drawing leaves the view clean, so only the benchmark's setDirty makes it paint again.
    setDirty(false);
  }
  int level = 0;
};

CBitmap* background(CFrame& frame) {
  // Each call makes a new bitmap the caller must release; openFrame does so after setBackground.
  auto* bitmap = new CBitmap(frame, kWidth, kHeight);
  cairo_t* cr = cairo_create(bitmap->getHandle());
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.15, 0.12, 0.1);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.4, 0.3, 0.2);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  return bitmap;
}

CFrame* openFrame() {
  void* parent = reinterpret_cast<void*>(std::uintptr_t{display().parent});
  auto* frame = new CFrame(CRect(0, 0, kWidth, kHeight), parent, nullptr);
  CBitmap* bitmap = background(*frame);
  frame->setBackground(bitmap);
  bitmap->forget();
  // A full paint before anything is measured, so passes start from a drawn window.
  frame->draw(static_cast<CDrawContext*>(nullptr));
  return frame;
}

// One pass as the editor bridge makes it on effEditIdle.
void idlePass(CFrame* frame) {
  frame->handleEvents();
  frame->idle();
}

void BM_WindowIdleTwoDirtyMeters(benchmark::State& state) {
  if (!display().ready()) return state.SkipWithError("no Xvfb");
  CFrame* frame = openFrame();
  // Two 10 by 100 meters near the right edge, 10 pixels apart.
  Meter* meters[2] = {new Meter(CRect(458, 65, 468, 165)), new Meter(CRect(478, 65, 488, 165))};
  for (Meter* meter : meters) frame->addView(meter);
  // Repaints after adding the meters, so their first paint falls outside the counted passes.
  frame->draw(static_cast<CDrawContext*>(nullptr));
  auto* platform = static_cast<X11FramePlatform*>(frame->getPlatform());
  // Presenter totals are read before the loop; each counter is the difference over the iterations.
  const auto pixelsBefore = platform->presenter()->presentedPixels();
  const auto socketBefore = platform->presenter()->socketImageBytes();
  for (auto _ : state) {
    // Both meters are marked dirty on each pass, so every idle pass repaints two 10 by 100 areas.
    for (Meter* meter : meters) meter->setDirty(true);
    idlePass(frame);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["pixels_per_pass"] =
      (platform->presenter()->presentedPixels() - pixelsBefore) / passes;
  state.counters["socket_bytes_per_pass"] =
      (platform->presenter()->socketImageBytes() - socketBefore) / passes;
  state.counters["shared_memory"] = platform->presenter()->usesSharedMemory();
  delete frame;
}
// Counts the CPU time of all threads in the process, not only the benchmark's.
BENCHMARK(BM_WindowIdleTwoDirtyMeters)->MeasureProcessCPUTime();

void BM_WindowIdleNothingDirty(benchmark::State& state) {
  if (!display().ready()) return state.SkipWithError("no Xvfb");
  CFrame* frame = openFrame();
  // With nothing dirty this is the floor of a pass: events and idle alone.
  for (auto _ : state) idlePass(frame);
  delete frame;
}
BENCHMARK(BM_WindowIdleNothingDirty)->MeasureProcessCPUTime();

void BM_OpenFrameWithBackground(benchmark::State& state) {
  if (!display().ready()) return state.SkipWithError("no Xvfb");
  // Each iteration opens a frame, paints it with its background and deletes it; the time is
  // wall-clock, in milliseconds.
  for (auto _ : state) delete openFrame();
}
BENCHMARK(BM_OpenFrameWithBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
