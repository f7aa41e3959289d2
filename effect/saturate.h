// Soft clipper: the identity below the threshold, a cubic knee above it that
// reaches full scale (and stays there) 1.5 * (1.0001 - threshold) further on.
#pragma once

#include <cmath>

// Returns x unchanged while |x| < threshold, else the knee value, never beyond
// 1 in magnitude. `threshold` is 1 - Saturation, so it lies in [0, 1].
inline float saturate(float x, float threshold) {
  if (threshold > std::fabs(x)) return x;
  const float range = 1.0f - threshold;
  const float kneeWidth = (range + 0.0001f) * 1.5f;
  const float over = (x > 0.0f) ? (x - threshold) : (-x - threshold);
  const float y = over / kneeWidth;
  float shaped;
  if (std::fabs(y) < 1.0f) {
    shaped = ((-0.5f * y) * y + 1.5f) * y;
  } else {
    shaped = (y > 0.0f) ? 1.0f : -1.0f;
  }
  const float magnitude = shaped * range + threshold;
  return (x > 0.0f) ? magnitude : -magnitude;
}
