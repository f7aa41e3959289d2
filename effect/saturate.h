// Soft clipper: the identity below the threshold, a cubic knee above it that
// reaches full scale (and stays there) 1.5 * (1.0001 - threshold) further on.
#pragma once

#include <cmath>

// The clipper for one threshold, with the values that depend only on the
// threshold worked out once (a processing block reuses them per sample).
struct Saturator {
  explicit Saturator(float threshold)
      : threshold(threshold), range(1.0f - threshold), kneeWidth((range + 0.0001f) * 1.5f) {}

  // Returns x unchanged while |x| < threshold, else the knee value, never
  // beyond 1 in magnitude.
  float operator()(float x) const {
    if (threshold > std::fabs(x)) return x;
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

  float threshold;  // 1 - Saturation, in [0, 1]
  float range;      // 1 - threshold
  float kneeWidth;  // input span of the knee
};

// Soft-clips x at `threshold` (the effect passes 1 - Saturation).
inline float saturate(float x, float threshold) { return Saturator(threshold)(x); }
