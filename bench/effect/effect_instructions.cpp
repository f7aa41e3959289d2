// Processes 512-frame blocks after a warm-up, for counting the instructions
// of processReplacing per frame under callgrind (instructions-per-frame.sh).
// Arguments: linear|analog typical|driven|loud blocks
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "effect_workload.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s linear|analog typical|driven|loud blocks\n", argv[0]);
    return 2;
  }
  const bool analog = std::strcmp(argv[1], "analog") == 0;
  const int blocks = std::atoi(argv[3]);
  constexpr int kFrames = 512;
  bench::EffectWorkload workload(analog ? bench::Mode::kAnalog : bench::Mode::kLinear,
                                 bench::driveNamed(argv[2]), kFrames);
  for (int i = 0; i < blocks; ++i) workload.processBlock();
  std::printf("%d frames, last %g\n", blocks * kFrames, static_cast<double>(workload.lastOutput()));
  return 0;
}
