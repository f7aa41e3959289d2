// How normalised parameter values map to the quantities the processing uses.
// Shared by the processing set-up and the parameter display texts.
#pragma once

#include <cmath>

namespace vorn {

inline constexpr float kCutoffLimitHz = 20000.0f;
inline constexpr float kLongestMaxDelaySeconds = 4.0f;
inline constexpr float kLongestGlideFrames = 16383.0f;  // plus one

// Corner frequency: sampleRate * 2^(7 * cutoff - 8), at most 20 kHz.
inline float cutoff_frequency_hz(float cutoff, float sampleRateHz) {
  const float frequencyHz = sampleRateHz * std::pow(2.0f, (cutoff - 1.0f) * 7.0f - 1.0f);
  return frequencyHz > kCutoffLimitHz ? kCutoffLimitHz : frequencyHz;
}

// Whether a corner is so close to half the sample rate that the low-pass is
// left transparent instead. There the filter's poles sit on the unit circle
// (exactly at half the rate) or, once the coefficients are rounded to float,
// can land outside it, and rounding residue grows until the wet signal is
// nothing but clipped noise. Transparency is the low-pass's own limit at half
// the rate. Only rates below about 40 kHz reach it: above, 20 kHz comes first.
inline constexpr float kTransparentCornerRatio = 0.499f;
inline bool corner_is_transparent(float frequencyHz, float sampleRateHz) {
  return frequencyHz >= kTransparentCornerRatio * sampleRateHz;
}

// Filter Q: 1 without resonance, up to about 10 at full resonance and cutoff 0.
inline float resonance_q(float cutoff, float resonance) {
  return 1.0f / (1.0f - (0.9f - 0.5f * cutoff) * resonance);
}

// Length of a delay-time glide, and time constant of the approach, in frames.
inline float smoothing_frames(float iTime) { return kLongestGlideFrames * iTime + 1.0f; }

// Pole of the exponential approach: exp(-1 / frames).
inline float smoothing_coefficient(float iTime) {
  return static_cast<float>(std::exp(-1.0 / static_cast<double>(smoothing_frames(iTime))));
}

}  // namespace vorn
