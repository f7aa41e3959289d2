// A rectangle of pixels: it covers left <= x < right and top <= y < bottom.
// It is not kept normalised; code building one from user input must not
// assume left <= right.
#pragma once

#include <algorithm>
#include <cstdint>

#include "gui/core/cpoint.h"

struct CRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  constexpr CRect() = default;
  constexpr CRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
      : left(l), top(t), right(r), bottom(b) {}

  constexpr std::int32_t width() const { return right - left; }
  constexpr std::int32_t height() const { return bottom - top; }

  // Moves all four edges by (dh, dv).
  constexpr CRect& offset(std::int32_t dh, std::int32_t dv) {
    left += dh;
    right += dh;
    top += dv;
    bottom += dv;
    return *this;
  }

  // Moves the top-left corner to `p`, keeping the size.
  constexpr CRect& moveTo(const CPoint& p) {
    right = p.h + width();
    bottom = p.v + height();
    left = p.h;
    top = p.v;
    return *this;
  }

  constexpr CPoint topLeft() const { return {left, top}; }

  // Right and bottom edges are outside.
  constexpr bool pointInside(const CPoint& p) const {
    return p.h >= left && p.h < right && p.v >= top && p.v < bottom;
  }

  // Inverted rectangles count as empty too.
  constexpr bool isEmpty() const { return !(left < right && top < bottom); }

  // Clips this rectangle to `r` in place. A rectangle that does not meet `r`
  // collapses to zero width or height instead of turning inside out.
  constexpr CRect& bound(const CRect& r) {
    left = std::max(left, r.left);
    top = std::max(top, r.top);
    right = std::min(right, r.right);
    bottom = std::min(bottom, r.bottom);
    if (bottom < top) bottom = top;
    if (right < left) right = left;
    return *this;
  }

  constexpr bool operator==(const CRect&) const = default;
};

// The smallest rectangle holding both; an empty one adds nothing.
constexpr CRect enclosing(const CRect& a, const CRect& b) {
  if (b.isEmpty()) return a;
  if (a.isEmpty()) return b;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}
