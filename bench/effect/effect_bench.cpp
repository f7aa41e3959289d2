// Cost of processReplacing per stereo frame, by block size, delay mode and
// drive; and how many instances one core keeps in real time.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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
void LinearLoud(benchmark::State& s) {
  processBlocks(s, bench::Mode::kLinear, bench::Drive::kLoud);
}
void AnalogLoud(benchmark::State& s) {
  processBlocks(s, bench::Mode::kAnalog, bench::Drive::kLoud);
}

BENCHMARK(Linear)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(Analog)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(LinearDriven)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(AnalogDriven)->Arg(32)->Arg(512)->Arg(4096);
BENCHMARK(LinearLoud)->Arg(512);
BENCHMARK(AnalogLoud)->Arg(512);

// A host running many instances at 48 kHz with 64-frame blocks: each round
// processes one block in every instance in turn (each with its own delay
// lines, so the memory traffic is that of a real session). The counter
// "instances" is how many such instances one core keeps in real time.
constexpr int kHostBlockFrames = 64;
constexpr double kHostSampleRateHz = 48000.0;

void Instances(benchmark::State& state, bench::Drive drive) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<bench::EffectWorkload>> instances;
  for (int i = 0; i < count; ++i) {
    const bench::Mode mode = i % 2 ? bench::Mode::kAnalog : bench::Mode::kLinear;
    instances.push_back(std::make_unique<bench::EffectWorkload>(mode, drive, kHostBlockFrames));
    for (int done = 0; done < kWarmUpFrames; done += kHostBlockFrames) {
      instances.back()->processBlock();
    }
  }
  for (auto _ : state) {
    for (auto& instance : instances) instance->processBlock();
    benchmark::DoNotOptimize(instances.back()->lastOutput());
  }
  // Seconds of audio per round for all instances, over the seconds it took.
  state.counters["instances"] = benchmark::Counter(count * kHostBlockFrames / kHostSampleRateHz,
                                                   benchmark::Counter::kIsIterationInvariantRate);
}

void InstancesTypical(benchmark::State& s) { Instances(s, bench::Drive::kTypical); }
void InstancesDriven(benchmark::State& s) { Instances(s, bench::Drive::kDriven); }

BENCHMARK(InstancesTypical)->Arg(32);
BENCHMARK(InstancesDriven)->Arg(32);

}  // namespace

BENCHMARK_MAIN();
