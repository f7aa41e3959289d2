// Our drawing's pixels on their way to a window: converted to the window's
// layout, and sent in PutImage requests no larger than the server takes.
#pragma once

#include <cairo.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "gui/core/crect.h"
#include "gui/platform/x11/x11_pixel_format.h"

// Writes the rows of `area` (inside the ARGB32 `image`) in `format`'s layout
// to `target`, each starting at the area's left edge, rows `targetStride` apart.
void convertImageArea(const X11PixelFormat& format, cairo_surface_t* image, const CRect& area,
                      std::uint8_t* target, std::uint32_t targetStride);

// Copies `area` of `image` to the same place in `drawable`, in bands of rows
// that each fit one request, converted through `scratch`. Returns the image
// bytes sent.
std::uint64_t putImageArea(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                           const X11PixelFormat& format, cairo_surface_t* image, const CRect& area,
                           std::vector<std::uint8_t>& scratch);
