/*
 * Tests the noise generator: jumping ahead n frames equals stepping n times, every value sits just
 * above 2^-67 in magnitude with both signs seen, and successive claims hand out consecutive
 * stretches of one sequence.
 */
#include "noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Noise, SkippingEqualsStepping) {
  std::uint32_t stepped = 12345u;
  for (std::uint32_t n = 0; n < 1000; ++n) {
    ASSERT_EQ(vorn::noise_skip_frames(12345u, n), stepped);
    // A frame is two single steps.
    stepped = (stepped * 1234567u + 890123u) * 1234567u + 890123u;
  }
}

TEST(Noise, ValuesLieNearMinus400Decibels) {
  std::uint32_t state = 1u;
  bool sawNegative = false, sawPositive = false;
  for (int i = 0; i < 10000; ++i) {
    state = vorn::noise_next_frame(state);
    const float v = vorn::noise_value(state);
    // The bounds span about -403 to -397 dB.
    ASSERT_GE(std::fabs(v), std::ldexp(1.0f, -67));
    ASSERT_LT(std::fabs(v), std::ldexp(1.0f, -66));
    (v < 0 ? sawNegative : sawPositive) = true;
  }
  EXPECT_TRUE(sawNegative && sawPositive);
}

TEST(Noise, ConsecutiveClaimsContinueOneSequence) {
  const std::uint32_t first = vorn::claim_noise_frames(100);
  // Claiming zero frames returns the current position without moving it, so the next claim starts
  // there too.
  const std::uint32_t second = vorn::claim_noise_frames(0);
  EXPECT_EQ(second, vorn::noise_skip_frames(first, 100));
  EXPECT_EQ(vorn::claim_noise_frames(7), second);
}

}  // namespace
