// How the read delay moves towards its target: a linear glide in equal steps,
// or an exponential approach. Both are worked out frame by frame in double
// precision; the line reads the value rounded to float.
#pragma once

#include <cmath>

namespace vorn {

struct DelayMotion {
  double current = 0.0;    // samples, in force for the next frame
  double target = 0.0;     // samples
  double glideStep = 0.0;  // samples per frame of a linear glide
  float lineDelay = 0.0f;  // the delay the line read last, in samples
  bool analog = false;     // exponential approach instead of the glide
  float pole = 0.0f;       // of the approach: the share of `current` kept per frame
};

// Frames of a block of `frames` that still glide; after them, less than one
// step is left and the glide ends with a jump to the target.
inline int glide_frames(const DelayMotion& m, int frames) {
  if (m.current == m.target) return 0;
  const double stepsLeft = std::fabs((m.target - m.current) / m.glideStep);
  return stepsLeft < frames ? static_cast<int>(stepsLeft) : frames;
}

// One frame of the exponential approach; keep and take are the pole and
// 1 - pole, both formed in single precision.
inline double approach_step(double current, double target, double keep, double take) {
  return keep * current + take * target;
}

// Ends an approach towards 0 once the line reads 0 anyway. Left alone, the
// delay would decay through the subnormal numbers and stick there (at about
// 4e-320 for the slowest approach), making every frame's arithmetic slow.
// From here on every further value would also read as 0, so nothing the line
// reads changes. Other targets are approached through normal numbers only.
inline void settle_approach(DelayMotion& m) {
  if (m.target == 0.0 && m.current != 0.0 && static_cast<float>(m.current) == 0.0f) {
    m.current = 0.0;
  }
}

}  // namespace vorn
