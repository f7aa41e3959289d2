// Copies pixels of a cairo ARGB32 or RGB24 image surface to a device context
// (a window's): the surface's memory is a top-down 32-bit DIB as it stands.
#pragma once

#include <cairo.h>
#include <windows.h>

#include "gui/core/crect.h"

// `area` (surface pixels, clipped to the surface) to the same place on `dc`.
void blitImage(HDC dc, cairo_surface_t* image, const CRect& area);
