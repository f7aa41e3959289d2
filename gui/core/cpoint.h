// A point in pixel coordinates: h grows to the right, v grows downward.
#pragma once

#include <cstdint>

struct CPoint {
  std::int32_t h = 0;
  std::int32_t v = 0;

  constexpr CPoint() = default;
  constexpr CPoint(std::int32_t horizontal, std::int32_t vertical) : h(horizontal), v(vertical) {}

  constexpr CPoint& offset(std::int32_t dh, std::int32_t dv) {
    h += dh;
    v += dv;
    return *this;
  }

  constexpr bool operator==(const CPoint&) const = default;
};
