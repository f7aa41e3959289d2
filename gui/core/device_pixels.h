// Views count points; windows, the pointer and drawing surfaces count device
// pixels, `scale` of them per point. Every conversion between the two goes
// through here, so that each kind of quantity rounds the same way everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>

#include "gui/core/crect.h"

// The scales a frame is drawn at; art may come rendered for each one above 1.
inline constexpr double kDeviceScales[] = {1.0, 1.5, 2.0};

// A length (a window's or a surface's size): the nearest whole pixel.
inline long pointsToPixels(double points, double scale) { return std::lround(points * scale); }

// A pixel position (the pointer, a drop): the point it lies in.
inline long pixelToPoint(double pixel, double scale) {
  return static_cast<long>(std::floor(pixel / scale));
}

// An area drawn in points: the whole pixels it touches.
inline CRect pixelsCovering(const CRect& points, double scale) {
  return CRect(static_cast<std::int32_t>(std::floor(points.left * scale)),
               static_cast<std::int32_t>(std::floor(points.top * scale)),
               static_cast<std::int32_t>(std::ceil(points.right * scale)),
               static_cast<std::int32_t>(std::ceil(points.bottom * scale)));
}

// An area of pixels (exposed on the window): the whole points it touches.
inline CRect pointsCovering(const CRect& pixels, double scale) {
  return CRect(static_cast<std::int32_t>(std::floor(pixels.left / scale)),
               static_cast<std::int32_t>(std::floor(pixels.top / scale)),
               static_cast<std::int32_t>(std::ceil(pixels.right / scale)),
               static_cast<std::int32_t>(std::ceil(pixels.bottom / scale)));
}

// An area of pixels (a monitor): the points whose pixels all lie on it.
inline CRect pointsInside(const CRect& pixels, double scale) {
  return CRect(static_cast<std::int32_t>(std::ceil(pixels.left / scale)),
               static_cast<std::int32_t>(std::ceil(pixels.top / scale)),
               static_cast<std::int32_t>(pixelToPoint(pixels.right, scale)),
               static_cast<std::int32_t>(pixelToPoint(pixels.bottom, scale)));
}

// An area that tiles with its neighbours (a pop-up window): each edge to the
// nearest pixel, so that neighbouring areas share their edges.
inline CRect pixelsRounded(const CRect& points, double scale) {
  return CRect(static_cast<std::int32_t>(pointsToPixels(points.left, scale)),
               static_cast<std::int32_t>(pointsToPixels(points.top, scale)),
               static_cast<std::int32_t>(pointsToPixels(points.right, scale)),
               static_cast<std::int32_t>(pointsToPixels(points.bottom, scale)));
}
