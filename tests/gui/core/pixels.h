// Reading pixels back from image surfaces in tests.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "gui/core/ccolor.h"
#include "gui/core/crect.h"

// 0xAARRGGBB, premultiplied; 0 outside the surface.
inline std::uint32_t pixelAt(cairo_surface_t* surface, int x, int y) {
  cairo_surface_flush(surface);
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
      y >= cairo_image_surface_get_height(surface))
    return 0;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  return *reinterpret_cast<const std::uint32_t*>(
      data + y * cairo_image_surface_get_stride(surface) + x * 4);
}

inline constexpr std::uint32_t argb(const CColor& c) {
  return (std::uint32_t(c.alpha) << 24) | (std::uint32_t(c.red) << 16) | (c.green << 8) | c.blue;
}

// Number of pixels inside `area` equal to `value`.
inline int countPixels(cairo_surface_t* surface, const CRect& area, std::uint32_t value) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) count += pixelAt(surface, x, y) == value;
  return count;
}

// Bounding box of the pixels that differ from `background` (empty if none).
inline CRect inkBounds(cairo_surface_t* surface, std::uint32_t background) {
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  CRect box(width, height, 0, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (pixelAt(surface, x, y) != background) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  if (box.left >= box.right) return CRect();
  return box;
}

// An opaque image surface filled with `color`; the caller destroys it.
inline cairo_surface_t* filledSurface(int width, int height, const CColor& color) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, color.red / 255.0, color.green / 255.0, color.blue / 255.0,
                        color.alpha / 255.0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return surface;
}
