/*
 * Draws the focus mark with cairo. One rounded-rectangle path is stroked twice, both times centred
 * on the same line: first wide and dark as a halo, then narrow and light as the ring on top of it.
 */
#include "gui/core/focus_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gui/core/cdraw_context.h"

namespace {

constexpr double kHaloWidth = 3.0;
constexpr double kRingWidth = 1.5;
constexpr double kLargestCornerRadius = 6.0;
// A pale brass, lighter than any gold of the art, and the shadow beneath it.
constexpr double kRing[4] = {1.0, 0.84, 0.55, 0.95};
constexpr double kHalo[4] = {0.0, 0.0, 0.0, 0.45};

// Four clockwise quarter arcs from the top-right corner; cairo joins them with the straight edges.
// The radius must not exceed half the shorter side, which the caller's division by 3 ensures.
void roundedRectangle(cairo_t* cr, double left, double top, double width, double height,
                      double radius) {
  constexpr double kQuarter = std::numbers::pi / 2;
  const double right = left + width, bottom = top + height;
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -kQuarter, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, kQuarter);
  cairo_arc(cr, left + radius, bottom - radius, radius, kQuarter, 2 * kQuarter);
  cairo_arc(cr, left + radius, top + radius, radius, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

}  // namespace

void drawFocusRing(CDrawContext* context, const CRect& area) {
  // The 4-unit minimum leaves a positive size after the 1.5 inset on each side. For example, an
  // area of 40 by 20 gives a path of 37 by 17 with a radius of min(6, 17/3), about 5.67.
  if (!context || area.width() < 4 || area.height() < 4) return;
  cairo_t* cr = context->beginCairo();
  if (!cr) return;
  // The halo's outer edge meets the area's edge; the ring runs on its middle.
  const double inset = kHaloWidth / 2;
  // context->offset moves view coordinates onto the context's surface.
  const double left = area.left + context->offset.h + inset;
  const double top = area.top + context->offset.v + inset;
  const double width = area.width() - 2 * inset, height = area.height() - 2 * inset;
  const double radius = std::min(kLargestCornerRadius, std::min(width, height) / 3);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  roundedRectangle(cr, left, top, width, height, radius);
  cairo_set_source_rgba(cr, kHalo[0], kHalo[1], kHalo[2], kHalo[3]);
  cairo_set_line_width(cr, kHaloWidth);
  // The preserve variant keeps the path, so the ring is stroked along exactly the halo's line.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgba(cr, kRing[0], kRing[1], kRing[2], kRing[3]);
  cairo_set_line_width(cr, kRingWidth);
  cairo_stroke(cr);
  // Pairs with beginCairo; the early return above happens only when no cairo context was handed
  // out.
  context->releaseCairo(cr);
}
