// Cost of processReplacing per stereo frame, by kernel, block size, delay
// mode and drive; and how many instances one core keeps in real time. Every
// benchmark runs once per kernel available here; its name says which
// (Linear/sse2/512).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "effect_workload.h"

namespace {

// Frames processed before timing: fills the delay line so that the feedback
// loop is running.
constexpr int kWarmUpFrames = 200000;

void processBlocks(benchmark::State& state, bench::Mode mode, bench::Drive drive,
                   vorn::Kernel kernel) {
  const int frames = static_cast<int>(state.range(0));
  bench::EffectWorkload workload(mode, drive, frames, kernel);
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

// A host running many instances at 48 kHz with 64-frame blocks: each round
// processes one block in every instance in turn (each with its own delay
// lines, so the memory traffic is that of a real session). The counter
// "instances" is how many such instances one core keeps in real time.
constexpr int kHostBlockFrames = 64;
constexpr double kHostSampleRateHz = 48000.0;

void Instances(benchmark::State& state, bench::Drive drive, vorn::Kernel kernel) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<bench::EffectWorkload>> instances;
  for (int i = 0; i < count; ++i) {
    const bench::Mode mode = i % 2 ? bench::Mode::kAnalog : bench::Mode::kLinear;
    instances.push_back(
        std::make_unique<bench::EffectWorkload>(mode, drive, kHostBlockFrames, kernel));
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

void registerFor(vorn::Kernel kernel) {
  const std::string k = vorn::kernel_name(kernel);
  using bench::Drive;
  using bench::Mode;
  struct Setting {
    const char* name;
    Mode mode;
    Drive drive;
    bool everyBlockSize;
  };
  for (const Setting& setting : {Setting{"Linear", Mode::kLinear, Drive::kTypical, true},
                                 Setting{"Analog", Mode::kAnalog, Drive::kTypical, true},
                                 Setting{"LinearDriven", Mode::kLinear, Drive::kDriven, true},
                                 Setting{"AnalogDriven", Mode::kAnalog, Drive::kDriven, true},
                                 Setting{"LinearLoud", Mode::kLinear, Drive::kLoud, false},
                                 Setting{"AnalogLoud", Mode::kAnalog, Drive::kLoud, false}}) {
    auto* b = benchmark::RegisterBenchmark((std::string(setting.name) + "/" + k).c_str(),
                                           processBlocks, setting.mode, setting.drive, kernel);
    if (setting.everyBlockSize) {
      b->Arg(32)->Arg(512)->Arg(4096);
    } else {
      b->Arg(512);
    }
  }
  benchmark::RegisterBenchmark(("InstancesTypical/" + k).c_str(), Instances, Drive::kTypical,
                               kernel)
      ->Arg(32);
  benchmark::RegisterBenchmark(("InstancesDriven/" + k).c_str(), Instances, Drive::kDriven, kernel)
      ->Arg(32);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const vorn::Kernel kernel : vorn::kAllKernels) {
    if (vorn::kernel_available(kernel)) registerFor(kernel);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
