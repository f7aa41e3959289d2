// Cost of the idle pass that level meters cause 30 to 60 times a second: a
// 500 x 375 editor with a bitmap background and a few dozen controls, of
// which only the two small meters are dirty. The pass must redraw (and
// present) only the meters' rectangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/core/cbitmap.h"
#include "gui/core/cdraw_context.h"
#include "gui/core/cframe.h"
#include "gui/platform/headless/headless_platform.h"

namespace {

constexpr long kWidth = 500;
constexpr long kHeight = 375;

// A bitmap drawn with cairo: a vertical gradient, so drawing is not a flat fill.
CBitmap* gradientBitmap(CFrame& frame, long width, long height) {
  auto* bitmap = new CBitmap(frame, width, height);
  cairo_t* cr = cairo_create(bitmap->getHandle());
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, height);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.2, 0.1, 0.05);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.8, 0.6, 0.3);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  return bitmap;
}

// A control-like view: draws its part of a film strip and counts its draws.
class StripView : public CView {
 public:
  StripView(const CRect& size, CBitmap* strip) : CView(size) { setBackground(strip); }
  void draw(CDrawContext* context) override {
    ++draws;
    frame = (frame + 1) % 10;
    background->drawTransparent(context, size, CPoint(0, frame * size.height()));
    setDirty(false);
  }
  int draws = 0;
  int frame = 0;
};

struct Editor {
  Editor() {
    auto headless = std::make_unique<HeadlessPlatform>(kWidth, kHeight);
    platform = headless.get();
    frame = new CFrame(CRect(0, 0, kWidth, kHeight), std::move(headless), nullptr);
    CBitmap* background = gradientBitmap(*frame, kWidth, kHeight);
    frame->setBackground(background);
    background->forget();

    CBitmap* knobStrip = gradientBitmap(*frame, 40, 400);
    for (int row = 0; row < 4; ++row)
      for (int column = 0; column < 8; ++column) {
        auto* knob = new StripView(
            CRect(20 + 55 * column, 30 + 70 * row, 60 + 55 * column, 70 + 70 * row), knobStrip);
        frame->addView(knob);
        controls.push_back(knob);
      }
    knobStrip->forget();

    CBitmap* meterStrip = gradientBitmap(*frame, 10, 1000);
    for (int i = 0; i < 2; ++i) {
      auto* meter = new StripView(CRect(460 + 15 * i, 200, 470 + 15 * i, 300), meterStrip);
      frame->addView(meter);
      meters.push_back(meter);
    }
    meterStrip->forget();

    frame->draw(static_cast<CDrawContext*>(nullptr));  // the first draw, as on expose
  }
  ~Editor() { frame->forget(); }

  CFrame* frame;
  HeadlessPlatform* platform;
  std::vector<StripView*> controls;
  std::vector<StripView*> meters;
};

void BM_IdleUpdateTwoDirtyMeters(benchmark::State& state) {
  Editor editor;
  std::vector<int> controlDraws;
  for (StripView* control : editor.controls) controlDraws.push_back(control->draws);
  editor.platform->presented.clear();

  for (auto _ : state) {
    for (StripView* meter : editor.meters) meter->setDirty(true);
    editor.frame->idle();
  }

  // Only the meters were drawn, and only their rectangles were shown.
  for (std::size_t i = 0; i < editor.controls.size(); ++i)
    if (editor.controls[i]->draws != controlDraws[i])
      state.SkipWithError("a clean control was redrawn");
  const std::vector<CRect> expected = {CRect(460, 200, 470, 300), CRect(475, 200, 485, 300)};
  for (std::size_t i = 0; i < editor.platform->presented.size(); ++i)
    if (!(editor.platform->presented[i] == expected[i % 2]))
      state.SkipWithError("an area other than the meters was presented");
  if (editor.platform->presented.size() != 2 * static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("not exactly the two meter areas per update");
  state.counters["presented_px_per_update"] = 2 * 10 * 100;
}
BENCHMARK(BM_IdleUpdateTwoDirtyMeters);

// For scale: redrawing the whole editor.
void BM_FullRedraw(benchmark::State& state) {
  Editor editor;
  for (auto _ : state) {
    editor.frame->setDirty(true);
    editor.frame->idle();
  }
}
BENCHMARK(BM_FullRedraw);

}  // namespace
