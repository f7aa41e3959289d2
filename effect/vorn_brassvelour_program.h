// One stored program of the delay: the eleven parameter values and a name.
#pragma once

#include <atomic>

struct VornBrassvelourProgram {
  static constexpr int kNameLength = 24;  // characters including the terminating zero

  VornBrassvelourProgram();

  // Parameters 0 to 10 in index order. Atomic because the audio thread writes
  // the recomputed delay back while other threads edit the program.
  std::atomic<float> feedback{0.0f};
  std::atomic<float> mix{0.5f};
  std::atomic<float> delay{0.5f};
  std::atomic<float> cutoff{1.0f};
  std::atomic<float> resonance{0.0f};
  std::atomic<float> iTime{0.5f};
  std::atomic<float> saturation{0.0f};
  std::atomic<float> maxDelay{0.25f};
  std::atomic<float> sync{0.0f};
  std::atomic<float> resolution{0.0f};
  std::atomic<float> mode{0.0f};
  char name[kNameLength];

  // The field of parameter `index` (0 to 10).
  std::atomic<float>& value(int index);
};
