// Processes 512-frame blocks after a warm-up, for counting the instructions
// of processReplacing per frame under callgrind (instructions-per-frame.sh).
// Arguments: linear|analog typical|driven|loud blocks [scalar|sse2|avx|neon]
// Exits with 3 when the kernel named does not run here.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effect_workload.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s linear|analog typical|driven|loud blocks [kernel]\n", argv[0]);
    return 2;
  }
  vorn::Kernel kernel = vorn::fastest_kernel();
  if (argc == 5 && !bench::kernelNamed(argv[4], kernel)) {
    std::fprintf(stderr, "no kernel named %s\n", argv[4]);
    return 2;
  }
  if (!vorn::kernel_available(kernel)) return 3;
  const bool analog = std::strcmp(argv[1], "analog") == 0;
  const int blocks = std::atoi(argv[3]);
  constexpr int kFrames = 512;
  bench::EffectWorkload workload(analog ? bench::Mode::kAnalog : bench::Mode::kLinear,
                                 bench::driveNamed(argv[2]), kFrames, kernel);
  for (int i = 0; i < blocks; ++i) workload.processBlock();
  std::printf("%d frames, last %g\n", blocks * kFrames, static_cast<double>(workload.lastOutput()));
  return 0;
}
