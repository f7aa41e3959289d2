// What the image decoders share: the sanity check on a claimed size and the
// opaque surfaces they fill.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "gui/core/image_decoder.h"

namespace image_pixels {

inline bool sizeIsSane(long width, long height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

inline cairo_surface_t* newOpaqueSurface(long width, long height) {
  cairo_surface_t* surface = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  return surface;
}

inline std::uint32_t opaquePixel(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
  return 0xFF000000u | (red << 16) | (green << 8) | blue;
}

}  // namespace image_pixels
