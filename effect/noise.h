// The anti-denormal noise: a linear congruential sequence whose state shapes
// a float of about -400 dB. One sequence serves every effect instance of the
// process, so two instances never add identical noise in the same order.
#pragma once

#include <bit>
#include <cstdint>

namespace vorn {

// One step is state * 1234567 + 890123; a frame takes two steps.
inline constexpr std::uint32_t kNoiseMultiplier = 1234567u;
inline constexpr std::uint32_t kNoiseIncrement = 890123u;
inline constexpr std::uint32_t kNoiseFrameMultiplier = kNoiseMultiplier * kNoiseMultiplier;
inline constexpr std::uint32_t kNoiseFrameIncrement =
    kNoiseMultiplier * kNoiseIncrement + kNoiseIncrement;
static_assert(kNoiseFrameMultiplier == 0xDEC1FB31u && kNoiseFrameIncrement == 0xDC945FD8u);

// Advances the state by one frame (two steps).
inline std::uint32_t noise_next_frame(std::uint32_t state) {
  return state * kNoiseFrameMultiplier + kNoiseFrameIncrement;
}

// The noise value of a state: its sign bit and bits 16 to 22 as the top of
// the mantissa, exponent field 60, so the magnitude lies in [2^-67, 2^-66).
inline float noise_value(std::uint32_t state) {
  return std::bit_cast<float>((state & 0x807F0000u) | 0x1E000000u);
}

// The state after `frames` frames, computed in logarithmic time.
std::uint32_t noise_skip_frames(std::uint32_t state, std::uint32_t frames);

// Takes the next `frames` frames of the process-wide sequence for one block and
// returns the state they start from. Lock-free: concurrent blocks of several
// instances each get their own stretch of the sequence.
std::uint32_t claim_noise_frames(std::uint32_t frames);

}  // namespace vorn
