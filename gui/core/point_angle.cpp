#include "gui/core/point_angle.h"

#include <cmath>

std::int32_t convertPoint2Angle(CPoint& center, CPoint& target) {
  constexpr std::int32_t kQuarter = kFullTurn64ths / 4;
  constexpr std::int32_t kHalf = kFullTurn64ths / 2;
  // 11520 / pi to four decimals; the truncated literal is what makes an exact
  // 45 degrees come out as 2879.
  constexpr double kRadiansTo64ths = 3666.9298;

  if (target.h == center.h) return target.v < center.v ? kQuarter : 3 * kQuarter;
  if (target.v == center.v) return target.h >= center.h ? 0 : kHalf;

  const double slope = static_cast<double>(center.v - target.v) / (target.h - center.h);
  const auto a = static_cast<std::int32_t>(std::atan(slope) * kRadiansTo64ths);
  if (target.v < center.v) return target.h >= center.h ? a : a + kHalf;
  return target.h >= center.h ? a + kFullTurn64ths : a + kHalf;
}
