// Cost of processReplacing per stereo frame, by block size, delay mode and drive.
#include <benchmark/benchmark.h>

#include "effect_workload.h"

namespace {

// Frames processed before timing: fills the delay line so that the feedback
// loop is running.
constexpr int kWarmUpFrames = 200000;

void processBlocks(benchmark::State& state, bench::Mode mode, bench::Drive drive) {
  const int frames = static_cast<int>(state.range(0));
  bench::EffectWorkload workload(mode, drive, frames);
  for (int done = 0; done < kWarmUpFrames; done += frames) workload.processBlock();
  for (auto _ : state) {
    workload.processBlock();
    benchmark::DoNotOptimize(workload.lastOutput());
  }
  state.SetItemsProcessed(state.iterations() * frames);
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(frames),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Linear(benchmark::State& s) { processBlocks(s, bench::Mode::kLinear, bench::Drive::kTypical); }
void Analog(benchmark::State& s) { processBlocks(s, bench::Mode::kAnalog, bench::Drive::kTypical); }
void LinearDriven(benchmark::State& s) {
  processBlocks(s, bench::Mode::kLinear, bench::Drive::kDriven);
}
void AnalogDriven(benchmark::State& s) {
  processBlocks(s, bench::Mode::kAnalog, bench::Drive::kDriven);
}

BENCHMARK(Linear)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(Analog)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(LinearDriven)->Arg(512);
BENCHMARK(AnalogDriven)->Arg(512);

}  // namespace

BENCHMARK_MAIN();
