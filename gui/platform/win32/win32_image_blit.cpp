#include "gui/platform/win32/win32_image_blit.h"

#include <cstddef>

void blitImage(HDC dc, cairo_surface_t* image, const CRect& area) {
  if (!dc || !image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_surface_flush(image);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image);
  const CRect clipped = CRect(area).bound(CRect(0, 0, width, height));
  if (!pixels || clipped.isEmpty() || stride != width * 4) return;
  // Only the rows of the area are handed over, as a DIB of their own: with
  // the source at row 0 of exactly that many rows, where GDI counts rows
  // from (top or bottom) makes no difference.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -clipped.height();  // top-down, as cairo lays rows out
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, clipped.left, clipped.top, clipped.width(), clipped.height(), clipped.left,
                    0, 0, clipped.height(), pixels + std::ptrdiff_t(clipped.top) * stride, &info,
                    DIB_RGB_COLORS);
}
