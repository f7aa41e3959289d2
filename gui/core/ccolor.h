// An 8-bit RGBA colour, red first in memory; alpha 255 is opaque.
#pragma once

#include <cstdint>

// Four bytes in red, green, blue, alpha order with no padding; a default-built colour is all zero,
// which is transparent black.
struct CColor {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;

  // The defaulted comparison checks all four channels, alpha included.
  constexpr bool operator==(const CColor&) const = default;
};
static_assert(sizeof(CColor) == 4, "a colour travels as one 32-bit word");

extern const CColor kTransparentCColor;
extern const CColor kBlackCColor;
extern const CColor kWhiteCColor;
extern const CColor kGreyCColor;
extern const CColor kRedCColor;
extern const CColor kGreenCColor;
extern const CColor kBlueCColor;
extern const CColor kYellowCColor;
extern const CColor kMagentaCColor;
extern const CColor kCyanCColor;
