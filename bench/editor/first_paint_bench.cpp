// What the art costs: the bundles' sizes on disk, and the editor's first
// paint (effEditOpen to the first complete draw, pictures loaded and decoded
// on the way) at each of its sizes, on a real X11 window (a private Xvfb).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gui/core/cframe.h"
#include "vorn_brassvelour.h"
#include "vorn_brassvelour_editor.h"
#include "x_test_server.h"

namespace {
namespace fs = std::filesystem;

VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

HostDisplay& session() {
  static HostDisplay shared(0, 0, 1000, 750);
  VornBrassvelourEditor::install();
  return shared;
}

double megabytes(const fs::path& folder) {
  std::uintmax_t bytes = 0;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) bytes += entry.file_size();
  return static_cast<double>(bytes) / 1e6;
}

void BM_BundleSizes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(megabytes(VST_BUNDLE));
  state.counters["vst_bundle_MB"] = megabytes(VST_BUNDLE);
  state.counters["lv2_bundle_MB"] = megabytes(LV2_BUNDLE);
}
BENCHMARK(BM_BundleSizes)->Iterations(1);

// Argument: the editor's size in per cent, saved as the user's choice.
void BM_FirstPaint(benchmark::State& state) {
  if (!session().ready()) return state.SkipWithError("no Xvfb");
  const fs::path config =
      fs::temp_directory_path() / ("brassvelour-bench-" + std::to_string(getpid()));
  fs::create_directories(config / "brassvelour");
  std::ofstream(config / "brassvelour" / "editor.conf")
      << "scale=" << static_cast<double>(state.range(0)) / 100.0 << "\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  auto* effect = new VornBrassvelour(&host);
  AEffect* record = effect->getAeffect();
  auto* editor = static_cast<AEffGUIEditor*>(effect->getEditor());
  for (auto _ : state) {
    record->dispatcher(record, effEditOpen, 0, 0,
                       reinterpret_cast<void*>(std::uintptr_t{session().parent}), 0.0f);
    editor->getFrame()->draw(static_cast<CDrawContext*>(nullptr));
    state.PauseTiming();
    record->dispatcher(record, effEditClose, 0, 0, nullptr, 0.0f);
    state.ResumeTiming();
  }
  record->dispatcher(record, effClose, 0, 0, nullptr, 0.0f);
  unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
}
BENCHMARK(BM_FirstPaint)
    ->Arg(100)
    ->Arg(150)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
