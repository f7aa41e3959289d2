// The bitmap file decoders on any bytes. Each decoder either refuses the data
// or answers a sane surface; none may take memory out of proportion to the
// data (the fuzzer's -malloc_limit_mb catches a single oversized allocation).
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gui/core/image_decoder.h"

namespace {

volatile unsigned gPixelSum;

void check(cairo_surface_t* surface, std::size_t size) {
  if (!surface) return;
  const long width = cairo_image_surface_get_width(surface);
  const long height = cairo_image_surface_get_height(surface);
  const bool sane = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && width > 0 &&
                    height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
                    width * height <= kMaxImagePixels;
  if (!sane) {
    std::fprintf(stderr, "image_decoders oracle: a %ld x %ld surface from %zu bytes\n", width,
                 height, size);
    std::abort();
  }
  // Touch every pixel: a surface with unwritten memory shows under the sanitizers.
  cairo_surface_flush(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned sum = 0;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width * 4; ++x) sum += pixels[y * stride + x];
  gPixelSum = gPixelSum + sum;
  cairo_surface_destroy(surface);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(decodePng(data, size), size);
  check(decodeBmp(data, size), size);
  check(decodeJpeg(data, size), size);
  return 0;
}
