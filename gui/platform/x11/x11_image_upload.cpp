/*
 * Converts rectangles of a cairo image surface, four bytes per pixel, into an X visual's pixel
 * layout and uploads them with PutImage, in bands that each fit in one request. convertImageArea
 * writes converted rows into a caller's buffer at a given stride. putImageArea sizes the reused
 * scratch buffer for one band, converts and sends each band in turn, and returns the image bytes
 * sent.
 */
#include "gui/platform/x11/x11_image_upload.h"

#include <algorithm>

void convertImageArea(const X11PixelFormat& format, cairo_surface_t* image, const CRect& area,
                      std::uint8_t* target, std::uint32_t targetStride) {
  const auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto width = static_cast<std::uint32_t>(area.width());
  // Rows run from top up to but not including bottom.
  for (std::int32_t row = area.top; row < area.bottom; ++row) {
    // The row's first pixel at area.left; ptrdiff_t keeps row times stride from overflowing int.
    const auto* source =
        reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride +
                                               static_cast<std::ptrdiff_t>(area.left) * 4);
    format.convertRow(source, target, width);
    target += targetStride;
  }
}

std::uint64_t putImageArea(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc,
                           const X11PixelFormat& format, cairo_surface_t* image, const CRect& area,
                           std::vector<std::uint8_t>& scratch) {
  // An empty area sends nothing and counts 0 bytes.
  if (area.isEmpty()) return 0;
  const auto width = static_cast<std::uint32_t>(area.width());
  const std::uint32_t rowBytes = format.rowBytes(width);
  constexpr std::uint32_t kRequestHeaderBytes = 64;
  // The server states its limit in 4-byte units, so this is bytes.
  const std::uint32_t maxRequestBytes = xcb_get_maximum_request_length(connection) * 4u;
  // The scratch holds one request's rows, and never more rows than the area
  // has: sized by the server's request limit alone (16 MB with BIG-REQUESTS)
  // it would clear megabytes for a small menu.
  const std::uint32_t rowsPerRequest =
      std::clamp<std::uint32_t>((maxRequestBytes - kRequestHeaderBytes) / rowBytes, 1,
                                static_cast<std::uint32_t>(area.height()));
  scratch.resize(static_cast<std::size_t>(rowBytes) * rowsPerRequest);
  std::uint64_t sent = 0;
  for (std::int32_t top = area.top; top < area.bottom;) {
    // The last band may be shorter than rowsPerRequest.
    const std::uint32_t rows = std::min<std::uint32_t>(rowsPerRequest, area.bottom - top);
    const CRect band(area.left, top, area.right, top + static_cast<std::int32_t>(rows));
    convertImageArea(format, image, band, scratch.data(), rowBytes);
    // Each band goes to its place in the drawable, at area.left and this band's top.
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc,
                  static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(rows),
                  static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(top), 0,
                  format.depth(), rows * rowBytes, scratch.data());
    // Counts image bytes only, not request headers.
    sent += static_cast<std::uint64_t>(rows) * rowBytes;
    top += static_cast<std::int32_t>(rows);
  }
  return sent;
}
