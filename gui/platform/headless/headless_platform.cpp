/*
 * Keeps the frame's drawing in an ARGB32 image surface and records what would reach a window, so
 * tests can read back the pixels, the presented areas and the position.
 */
#include "gui/platform/headless/headless_platform.h"

namespace {

cairo_surface_t* newSurface(long width, long height) {
  return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                    static_cast<int>(height));
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(long width, long height) : surface(newSurface(width, height)) {}

HeadlessPlatform::~HeadlessPlatform() { cairo_surface_destroy(surface); }

void HeadlessPlatform::presentDrawing(const std::vector<CRect>& areas) {
  presented.insert(presented.end(), areas.begin(), areas.end());
}

bool HeadlessPlatform::resize(long width, long height) {
  // The old surface is destroyed even when the new one fails. The failed surface is still kept and
  // destroyed later, and the result reports the failure.
  cairo_surface_destroy(surface);
  surface = newSurface(width, height);
  return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
}

bool HeadlessPlatform::position(long& x, long& y) {
  x = origin.h;
  y = origin.v;
  return true;
}

bool HeadlessPlatform::moveTo(long x, long y) {
  origin = CPoint(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return true;
}
